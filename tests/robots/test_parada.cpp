// The stop button during a page load that hangs: the UI thread is never held up, and within a
// few seconds no process of that run is left, whether or not the browser was to be left open.
#include "mock_portal/portal_falso.h"
#include "navegador_teste.h"

#include <chrono>
#include <thread>

namespace arbenta::robots {
namespace {

using namespace std::chrono_literals;
using relogio = std::chrono::steady_clock;

TEST(Parada, StopDuringAHangingLoadEndsDriverAndBrowserWithoutBlocking) {
    teste::exigir_navegador();
    teste::PastaTemporaria pasta;
    teste::PortalFalso portal;
    struct Caso {
        std::string nome;
        OpcoesNavegador opcoes;
    };
    // A detached browser (e-Fiscalização) starts outside the driver's process group.
    for (const auto& c : std::vector<Caso>{{"nfe", opcoes_nfe(pasta.caminho())}, {"detach", opcoes_efiscalizacao()}}) {
        const auto perfil = pasta.caminho() / ("perfil-parada-" + c.nome);
        NavegadorGuardado guardado;
        guardado.definir(criar_driver(teste::para_teste(c.opcoes, perfil)));
        const long pid_driver = guardado.obter()->pid_driver();
        ASSERT_FALSE(teste::processos_com(perfil.string()).empty()) << c.nome;

        std::atomic<bool> terminou{false};
        std::string erro;
        std::thread trabalhador([&, n = guardado.obter()] {
            try {
                n->sessao().abrir(portal.url(teste::CAMINHO_PAGINA_LENTA));
            } catch (const std::exception& e) {
                erro = e.what();
            }
            terminou = true;
        });
        std::this_thread::sleep_for(1500ms);
        ASSERT_FALSE(terminou.load()) << c.nome << ": a página deveria estar carregando";

        const auto antes = relogio::now();
        EXPECT_TRUE(guardado.fechar_sem_bloquear());
        EXPECT_LT(relogio::now() - antes, 100ms) << c.nome << ": o botão de parar não pode esperar pelo navegador";
        EXPECT_FALSE(guardado.fechar_sem_bloquear()) << c.nome << ": fechar de novo não faz nada";

        const auto limite = relogio::now() + 6s;
        while (relogio::now() < limite &&
               (!terminou.load() || !teste::processos_com(perfil.string()).empty() ||
                std::filesystem::exists("/proc/" + std::to_string(pid_driver)))) {
            std::this_thread::sleep_for(100ms);
        }
        trabalhador.join();
        EXPECT_FALSE(erro.empty()) << c.nome << ": a chamada do trabalhador falha no navegador fechado";
        EXPECT_TRUE(teste::processos_com(perfil.string()).empty()) << c.nome;
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid_driver))) << c.nome;
    }
}

}  // namespace
}  // namespace arbenta::robots
