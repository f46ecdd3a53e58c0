// Windows: the Job Object that holds chromedriver and what it starts, and the process list
// (Toolhelp) that tells who started whom. This test program is its own helper: started with
// ARBENTA_AUXILIAR_GRUPO=filho it starts one more copy of itself (=neto) and waits, before any
// test runs, as chromedriver waits after starting the browser.
#ifdef _WIN32
#include "platform/processos.h"
#include "robots/webdriver/processo.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace arbenta;
using namespace std::chrono_literals;

namespace {

std::wstring este_programa() {
    std::wstring p(32768, L'\0');
    p.resize(GetModuleFileNameW(nullptr, p.data(), static_cast<DWORD>(p.size())));
    return p;
}

void iniciar_copia(const wchar_t* papel) {
    SetEnvironmentVariableW(L"ARBENTA_AUXILIAR_GRUPO", papel);
    const std::wstring programa = este_programa();
    std::wstring linha = L"\"" + programa + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(programa.c_str(), linha.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

// Runs before main: the helper never reaches the tests.
[[maybe_unused]] const bool auxiliar = [] {
    wchar_t papel[16] = {};
    if (GetEnvironmentVariableW(L"ARBENTA_AUXILIAR_GRUPO", papel, 16) == 0) return false;
    if (std::wstring(papel) == L"filho") iniciar_copia(L"neto");
    for (;;) Sleep(1000);
}();

bool vivo(long pid) {
    const auto todos = plataforma::listar_processos();
    return std::any_of(todos.begin(), todos.end(), [pid](const plataforma::ProcessoSistema& p) { return p.pid == pid; });
}

// The helper's child, once it has started one.
long neto_de(long pid) {
    long neto = 0;
    teste::esperar_ate([&] {
        const auto filhos = plataforma::filhos_de(pid);
        if (!filhos.empty()) neto = filhos.front();
        return neto != 0;
    }, 60s);
    return neto;
}

std::unique_ptr<robots::ProcessoGrupo> iniciar_auxiliar(bool manter_filhos) {
    SetEnvironmentVariableW(L"ARBENTA_AUXILIAR_GRUPO", L"filho");
    auto g = std::make_unique<robots::ProcessoGrupo>(std::filesystem::path(este_programa()), std::vector<std::string>{},
                                                     manter_filhos);
    SetEnvironmentVariableW(L"ARBENTA_AUXILIAR_GRUPO", nullptr);
    return g;
}

}  // namespace

TEST(GrupoProcessosWindows, ListaDeProcessosSabeQuemIniciouQuem) {
    const long eu = static_cast<long>(GetCurrentProcessId());
    EXPECT_TRUE(vivo(eu));
    EXPECT_TRUE(plataforma::descende_de(eu, eu));
    EXPECT_FALSE(plataforma::descende_de(eu, 0));

    const auto g = iniciar_auxiliar(false);
    const long filho = g->pid();
    const long neto = neto_de(filho);
    ASSERT_NE(neto, 0) << "o auxiliar não iniciou o seu filho";
    const auto meus = plataforma::filhos_de(eu);
    EXPECT_NE(std::find(meus.begin(), meus.end(), filho), meus.end());
    EXPECT_TRUE(plataforma::descende_de(neto, filho));
    EXPECT_TRUE(plataforma::descende_de(neto, eu));
    EXPECT_FALSE(plataforma::descende_de(eu, neto));
    g->encerrar_grupo();
}

TEST(GrupoProcessosWindows, EncerrarOGrupoLevaTudoQueOProgramaIniciou) {
    const auto g = iniciar_auxiliar(false);
    const long filho = g->pid();
    const long neto = neto_de(filho);
    ASSERT_NE(neto, 0);
    EXPECT_TRUE(g->em_execucao());
    g->encerrar_grupo();
    EXPECT_FALSE(g->em_execucao());
    EXPECT_TRUE(teste::esperar_ate([&] { return !vivo(filho) && !vivo(neto); }, 30s))
        << "o grupo deixou processos vivos";
}

// A browser left open for the user: ending the driver alone keeps what it started.
TEST(GrupoProcessosWindows, SoltarMantemOQueOProgramaIniciou) {
    const auto g = iniciar_auxiliar(true);
    const long filho = g->pid();
    const long neto = neto_de(filho);
    ASSERT_NE(neto, 0);
    g->soltar();
    EXPECT_TRUE(teste::esperar_ate([&] { return !vivo(filho); }, 30s));
    EXPECT_TRUE(vivo(neto)) << "a janela deixada para o usuário foi fechada";
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(neto))) {
        TerminateProcess(h, 1);
        WaitForSingleObject(h, 10000);
        CloseHandle(h);
    }
    EXPECT_TRUE(teste::esperar_ate([&] { return !vivo(neto); }, 30s));
}
#endif
