// The certificate-dialog dismissal presses Esc only into a window that the caller accepts as its
// browser's; the ancestry of processes that this acceptance rests on.
#include "platform/processos.h"
#include "platform/teclado.h"
#include "teclado_falso.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

using namespace arbenta;
using namespace arbenta::plataforma;
using namespace std::chrono_literals;

TEST(Teclado, FecharJanelaCertificadoEsperaEPressionaSoNaJanelaAceita) {
    struct Caso {
        const char* nome;
        std::optional<long> janela;
        bool aceita;
        size_t toques;
    };
    const Caso casos[] = {
        {"janela do navegador", 4242, true, 1},
        {"janela de outro programa", 777, false, 0},
        {"sem como saber a janela", std::nullopt, true, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::TecladoFalso t;
        t.definir_janela_da_frente([&] { return c.janela; });
        std::optional<long> perguntado;
        const auto inicio = std::chrono::steady_clock::now();
        fechar_janela_certificado(t, [&](long pid) {
            perguntado = pid;
            return c.aceita;
        }, 120ms);
        ASSERT_EQ(t.consultas().size(), 1u);
        EXPECT_GE(t.consultas()[0] - inicio, 120ms) << "a janela é vista só depois da espera";
        EXPECT_EQ(t.toques().size(), c.toques);
        EXPECT_EQ(perguntado, c.janela);
    }
    // A key press that fails is ignored.
    teste::TecladoFalso t;
    t.definir_janela_da_frente([] { return 1; });
    t.definir_falha(true);
    EXPECT_NO_THROW(fechar_janela_certificado(t, [](long) { return true; }, 0ms));
    EXPECT_EQ(t.toques().size(), 1u);
}

#ifdef __linux__
TEST(Processos, DescendenciaPelaArvoreDeProcessos) {
    const long eu = static_cast<long>(getpid());
    const long pai = static_cast<long>(getppid());
    EXPECT_TRUE(descende_de(eu, eu));
    EXPECT_TRUE(descende_de(eu, pai));
    EXPECT_FALSE(descende_de(pai, eu));
    EXPECT_FALSE(descende_de(eu, 0));
    EXPECT_FALSE(descende_de(-1, eu));

    // A process this test starts is its child and a descendant of its parent too.
    char prog[] = "/bin/sleep";
    char arg[] = "30";
    char* argv[] = {prog, arg, nullptr};
    pid_t filho = 0;
    ASSERT_EQ(posix_spawn(&filho, prog, nullptr, nullptr, argv, environ), 0);
    EXPECT_TRUE(descende_de(filho, eu));
    EXPECT_TRUE(descende_de(filho, pai));
    const auto filhos = filhos_de(eu);
    EXPECT_NE(std::find(filhos.begin(), filhos.end(), static_cast<long>(filho)), filhos.end());
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    EXPECT_FALSE(descende_de(filho, eu)) << "um processo que terminou não descende de ninguém";
}
#endif

// Without a display (the tests run offscreen) the platform cannot tell the window in front, and
// nothing is pressed.
TEST(Teclado, SemTelaNaoHaJanelaDaFrente) {
#ifndef _WIN32
    const char* antes = std::getenv("DISPLAY");
    const std::string guardado = antes ? antes : "";
    unsetenv("DISPLAY");
    auto teclado = criar_simulador_teclado();
    EXPECT_EQ(teclado->processo_da_janela_da_frente(), std::nullopt);
    if (antes) setenv("DISPLAY", guardado.c_str(), 1);
#endif
}
