// The stop button during a page load that hangs: the UI thread is never held up, and within a
// few seconds no process of that run is left, whether or not the browser was to be left open.
#include "core/configuracoes.h"
#include "mock_portal/portal_falso.h"
#include "navegador_teste.h"

#include <chrono>
#include <thread>

namespace arbenta::robots {
namespace {

using namespace std::chrono_literals;
using relogio = std::chrono::steady_clock;

TEST(Parada, StopDuringAHangingLoadEndsDriverAndBrowserWithoutBlocking) {
    ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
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
        guardado.definir(criar_driver(teste::para_teste(c.opcoes, perfil), *configuracoes()));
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
        // The page has been asked for, and never finishes.
        ASSERT_TRUE(teste::esperar_ate([&] { return portal.servidor().recebeu(teste::CAMINHO_PAGINA_LENTA); })) << c.nome;
        ASSERT_FALSE(terminou.load()) << c.nome << ": a página deveria estar carregando";

        EXPECT_TRUE(guardado.fechar_sem_bloquear());
        // A close that waited would have waited behind the hanging page (the session delete's
        // time-out) before ending the driver: on return the driver still runs.
        EXPECT_TRUE(std::filesystem::exists("/proc/" + std::to_string(pid_driver)))
            << c.nome << ": o botão de parar não pode esperar pelo navegador";
        EXPECT_FALSE(guardado.fechar_sem_bloquear()) << c.nome << ": fechar de novo não faz nada";

        teste::esperar_ate([&] {
            return terminou.load() && teste::processos_com(perfil.string()).empty() &&
                   !std::filesystem::exists("/proc/" + std::to_string(pid_driver));
        });
        trabalhador.join();
        EXPECT_FALSE(erro.empty()) << c.nome << ": a chamada do trabalhador falha no navegador fechado";
        EXPECT_TRUE(teste::processos_com(perfil.string()).empty()) << c.nome;
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid_driver))) << c.nome;
    }
}

}  // namespace
}  // namespace arbenta::robots
