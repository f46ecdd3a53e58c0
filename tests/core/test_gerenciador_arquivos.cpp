// The Linux file manager through xdg-open: its exit code decides whether the folder opened, and an
// opener that keeps running (a file manager in the foreground) is left to the user.
#ifndef _WIN32
#include "platform/gerenciador_arquivos.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using namespace arbenta;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// An opener that records its arguments, then runs the given shell lines.
fs::path abridor(const teste::PastaTemporaria& tmp, const std::string& corpo) {
    const fs::path script = tmp / "abridor";
    teste::escrever_arquivo(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + (tmp / "argumentos").string() + "\"\n" +
                                        corpo + "\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// Waits, without a time of its own, until the file exists (the test's own time-out bounds it).
void esperar_arquivo(const fs::path& arquivo) {
    while (!fs::exists(arquivo)) std::this_thread::sleep_for(10ms);
}

}  // namespace

TEST(GerenciadorXdg, CodigoDeSaidaDecide) {
    struct Caso {
        std::string corpo;
        bool abre;
        std::string trecho;  // in the reason, when it does not open
    };
    const Caso casos[] = {
        {"exit 0", true, ""},
        {"exit 2", false, "a pasta não foi encontrada (xdg-open: código 2)"},
        {"exit 3", false, "nenhum gerenciador de arquivos foi encontrado neste sistema (xdg-open: código 3)"},
        {"exit 4", false, "o gerenciador de arquivos não conseguiu abrir a pasta (xdg-open: código 4)"},
        {"exit 9", false, "terminou com erro (xdg-open: código 9)"},
        {"kill -KILL $$", false, "interrompido (xdg-open: sinal 9)"},
    };
    for (const Caso& c : casos) {
        teste::PastaTemporaria tmp;
        const fs::path pasta = tmp / "Destinatário -x com espaço";
        fs::create_directories(pasta);
        // A generous limit: these openers end at once, however busy the machine is.
        auto g = plataforma::criar_gerenciador_xdg(abridor(tmp, c.corpo), 120s);
        const auto falha = g->abrir_pasta(pasta);
        EXPECT_EQ(!falha.has_value(), c.abre) << c.corpo;
        if (falha) {
            EXPECT_NE(falha->find(c.trecho), std::string::npos) << c.corpo << ": " << *falha;
        }
        // One argument, the folder's absolute path, blanks and a leading dash included.
        EXPECT_EQ(teste::ler_arquivo(tmp / "argumentos"), "1\n" + fs::absolute(pasta).string() + "\n") << c.corpo;
    }
}

TEST(GerenciadorXdg, AbridorAusente) {
    teste::PastaTemporaria tmp;
    auto g = plataforma::criar_gerenciador_xdg(tmp / "nao_existe", 120s);
    const auto falha = g->abrir_pasta(tmp.caminho());
    ASSERT_TRUE(falha.has_value());
    EXPECT_NE(falha->find("xdg-open"), std::string::npos) << *falha;
}

// A desktop without its own opener: xdg-open runs the file manager itself and stays until the user
// closes it. After the wait it counts as opened, and it is neither killed nor left a zombie.
TEST(GerenciadorXdg, AbridorQueContinuaRodandoContaComoAberto) {
    teste::PastaTemporaria tmp;
    const fs::path fim = tmp / "fim", terminou = tmp / "terminou";
    const std::string corpo = "while [ ! -e \"" + fim.string() + "\" ]; do sleep 0.02; done\ntouch \"" +
                              terminou.string() + "\"";
    auto g = plataforma::criar_gerenciador_xdg(abridor(tmp, corpo), 50ms);
    EXPECT_FALSE(g->abrir_pasta(tmp.caminho()).has_value());
    EXPECT_FALSE(fs::exists(terminou)) << "o abridor continua com o usuário";
    teste::escrever_arquivo(fim, "");
    esperar_arquivo(terminou);
}

// Selecting a file without the desktop's FileManager1 service falls back to opening its folder.
TEST(GerenciadorXdg, MostrarArquivoSemServicoAbreAPasta) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "uma sessão de desktop abriria o gerenciador de verdade";
    teste::PastaTemporaria tmp;
    const fs::path arquivo = tmp / "MDF-e_1_05-2024.txt";
    teste::escrever_arquivo(arquivo, "x");
    auto g = plataforma::criar_gerenciador_xdg(abridor(tmp, "exit 3"), 120s);
    // No session bus here: dbus-send fails (or is missing), and the folder is asked for.
    const auto falha = g->mostrar_arquivo(arquivo);
    ASSERT_TRUE(falha.has_value());
    EXPECT_NE(falha->find("código 3"), std::string::npos) << *falha;
    EXPECT_EQ(teste::ler_arquivo(tmp / "argumentos"), "1\n" + fs::absolute(tmp.caminho()).string() + "\n");
}
#endif
