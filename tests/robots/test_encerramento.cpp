// Ending the program (the tray's close, which exits right after the end actions): the browsers
// that the program started and holds are gone by the time the actions return; a detached
// browser, left open for the user, stays while its driver ends; a closed browser leaves no
// action behind.
#include "core/configuracoes.h"
#include "mock_portal/portal_falso.h"
#include "navegador_teste.h"
#include "platform/encerramento.h"

#include <chrono>
#include <thread>

namespace arbenta::robots {
namespace {

using namespace std::chrono_literals;

bool existe(long pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

// The browser's processes may take a moment to leave /proc after the kill.
bool sem_processos(const std::string& perfil) {
    return teste::esperar_ate([&] { return teste::processos_com(perfil).empty(); }, 2min);
}

TEST(Encerramento, EndingTheProgramEndsHeldBrowsersButLeavesDetachedWindowsOpen) {
    ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
    teste::PastaTemporaria pasta;
    const auto perfil_nfe = (pasta.caminho() / "perfil-nfe").string();
    const auto perfil_fechado = (pasta.caminho() / "perfil-fechado").string();
    const auto perfil_detach = (pasta.caminho() / "perfil-detach").string();

    NavegadorGuardado nfe;  // held by a tab, as during a run
    nfe.definir(criar_driver(teste::para_teste(opcoes_nfe(pasta.caminho()), perfil_nfe), *configuracoes()));
    auto detach = criar_driver(teste::para_teste(opcoes_efiscalizacao(), perfil_detach), *configuracoes());
    auto fechado = criar_driver(teste::para_teste(opcoes_consulta_mdfe_cte(), perfil_fechado), *configuracoes());
    fechado->fechar();
    ASSERT_TRUE(sem_processos(perfil_fechado));
    const long driver_nfe = nfe.obter()->pid_driver();
    const long driver_detach = detach->pid_driver();
    ASSERT_FALSE(teste::processos_com(perfil_nfe).empty());
    ASSERT_FALSE(teste::processos_com(perfil_detach).empty());

    plataforma::executar_encerramento();

    // Synchronous: the drivers are already reaped when the actions return.
    EXPECT_FALSE(existe(driver_nfe));
    EXPECT_FALSE(existe(driver_detach));
    EXPECT_TRUE(nfe.obter()->fechado());
    EXPECT_TRUE(sem_processos(perfil_nfe)) << "o navegador do programa ficou aberto";
    EXPECT_TRUE(sem_processos(perfil_fechado));
    const auto janela = teste::processos_com(perfil_detach);
    EXPECT_FALSE(janela.empty()) << "a janela deixada para o usuário foi fechada";

    teste::encerrar_processos_com(perfil_detach);  // this test's own window
    EXPECT_TRUE(sem_processos(perfil_detach));
}

// The stop button's close runs in the background and waits behind a hanging page load; the
// program ending meanwhile must not return before that browser is gone.
TEST(Encerramento, EndingDuringTheStopButtonsCloseWaitsForIt) {
    ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
    teste::PastaTemporaria pasta;
    teste::PortalFalso portal;
    const auto perfil = (pasta.caminho() / "perfil-parando").string();
    NavegadorGuardado guardado;
    guardado.definir(criar_driver(teste::para_teste(opcoes_nfe(pasta.caminho()), perfil), *configuracoes()));
    auto n = guardado.obter();
    const long pid_driver = n->pid_driver();
    std::thread trabalhador([n, url = portal.url(teste::CAMINHO_PAGINA_LENTA)] {
        try {
            n->sessao().abrir(url);
        } catch (const std::exception&) {
        }
    });
    ASSERT_TRUE(teste::esperar_ate([&] { return portal.servidor().recebeu(teste::CAMINHO_PAGINA_LENTA); }));
    ASSERT_TRUE(guardado.fechar_sem_bloquear());
    // The close sends its delete, which waits behind the hanging page before the driver is ended.
    ASSERT_TRUE(existe(pid_driver));

    plataforma::executar_encerramento();

    EXPECT_FALSE(existe(pid_driver)) << "o programa terminaria com o navegador aberto";
    EXPECT_TRUE(sem_processos(perfil));
    trabalhador.join();
}

}  // namespace
}  // namespace arbenta::robots
