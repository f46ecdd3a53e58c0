// The stop button during a page load that hangs: the UI thread is never held up, and within a
// few seconds no process of that run is left.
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
    const auto perfil = pasta.caminho() / "perfil-parada";
    NavegadorGuardado guardado;
    guardado.definir(criar_driver(teste::para_teste(opcoes_nfe(pasta.caminho()), perfil)));
    const long pid_driver = guardado.obter()->pid_driver();
    ASSERT_FALSE(teste::processos_com(perfil.string()).empty());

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
    ASSERT_FALSE(terminou.load()) << "a página deveria estar carregando";

    const auto antes = relogio::now();
    EXPECT_TRUE(guardado.fechar_sem_bloquear());
    EXPECT_LT(relogio::now() - antes, 100ms) << "o botão de parar não pode esperar pelo navegador";
    EXPECT_FALSE(guardado.fechar_sem_bloquear()) << "fechar de novo não faz nada";

    const auto limite = relogio::now() + 6s;
    while (relogio::now() < limite &&
           (!terminou.load() || !teste::processos_com(perfil.string()).empty() ||
            std::filesystem::exists("/proc/" + std::to_string(pid_driver)))) {
        std::this_thread::sleep_for(100ms);
    }
    trabalhador.join();
    EXPECT_FALSE(erro.empty()) << "a chamada do trabalhador falha no navegador fechado";
    EXPECT_TRUE(teste::processos_com(perfil.string()).empty());
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid_driver)));
}

}  // namespace
}  // namespace arbenta::robots
