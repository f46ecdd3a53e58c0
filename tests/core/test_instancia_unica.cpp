#include "core/instancia_unica.h"

#include "utilitarios_teste.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace arbenta;
using R = InstanciaUnica::Resultado;

TEST(InstanciaUnica, UmaTravaPorPasta) {
    teste::PastaTemporaria tmp;
    const auto arquivo = tmp / "arbenta.lock";
    InstanciaUnica primeira(arquivo);
    InstanciaUnica segunda(arquivo);
    ASSERT_EQ(primeira.adquirir(), R::Adquirida);
    const std::string conteudo = teste::ler_arquivo(arquivo);
    // Two objects exclude each other even inside one process.
    EXPECT_EQ(segunda.adquirir(), R::EmUso);
    EXPECT_EQ(teste::ler_arquivo(arquivo), conteudo) << "a tentativa não mexe na trava";
    primeira.liberar();
    EXPECT_EQ(segunda.adquirir(), R::Adquirida);

    // A lock that cannot be created is told apart from one that is in use.
    EXPECT_EQ(InstanciaUnica(tmp / "não existe" / "arbenta.lock").adquirir(), R::Falhou);
}

#ifndef _WIN32
// A program killed while it held the lock leaves the file behind; the next start takes it over.
TEST(InstanciaUnica, TravaDeProgramaEncerradoERecuperada) {
    teste::PastaTemporaria tmp;
    const auto arquivo = tmp / "arbenta.lock";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        InstanciaUnica filho(arquivo);
        // _exit runs no destructors, so filho never releases the lock; the exit status tells the
        // parent whether it was held.
        _exit(filho.adquirir() == R::Adquirida ? 0 : 1);  // ends without releasing
    }
    int estado = 0;
    // Waiting also reaps the child; until then its process number would still exist.
    ASSERT_EQ(waitpid(pid, &estado, 0), pid);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    InstanciaUnica proxima(arquivo);
    EXPECT_EQ(proxima.adquirir(), R::Adquirida);
}
#endif

namespace {

std::string host_local() { return QSysInfo::machineHostName().toStdString(); }

std::string linha_trava(long long pid, const std::string& host) {
    return std::to_string(pid) + "\n" + QCoreApplication::applicationName().toStdString() + "\n" + host + "\n";
}

}  // namespace

// What a power cut, another program or another computer leaves in the lock's place: every lock
// that names no live process of this computer is taken over (and then names this process); a
// lock of another computer is named and left as it is.
TEST(InstanciaUnica, TravaIlegivelOuSemProcessoVivoETomada) {
    teste::PastaTemporaria tmp;
    const auto arquivo = tmp / "arbenta.lock";
    const long long meu_pid = QCoreApplication::applicationPid();
    struct Caso {
        const char* nome;
        std::string conteudo;
        R esperado;
    };
    const std::vector<Caso> casos = {
        {"vazia", "", R::Adquirida},
        {"lixo", std::string("\x00\xff\xfe lixo sem linhas", 19), R::Adquirida},
        {"cortada no número", "12", R::Adquirida},
        {"cortada antes do computador", "1\napp\n", R::Adquirida},
        {"número negativo", "-5\napp\n" + host_local() + "\n", R::Adquirida},
        {"este mesmo processo", linha_trava(meu_pid, host_local()), R::Adquirida},
        {"outro computador", linha_trava(meu_pid, "outro-pc"), R::OutroComputador},
    };
    for (const auto& c : casos) {
        teste::escrever_arquivo(arquivo, c.conteudo);
        InstanciaUnica instancia(arquivo);
        EXPECT_EQ(instancia.adquirir(), c.esperado) << c.nome;
        if (c.esperado == R::Adquirida) {
            EXPECT_EQ(teste::ler_arquivo(arquivo).rfind(std::to_string(meu_pid) + "\n", 0), 0u) << c.nome;
            instancia.liberar();
            EXPECT_FALSE(std::filesystem::exists(arquivo)) << c.nome;
        } else {
            EXPECT_EQ(instancia.host_da_trava(), "outro-pc") << c.nome;
            EXPECT_EQ(teste::ler_arquivo(arquivo), c.conteudo) << c.nome << ": a trava do outro fica como está";
        }
    }
}

// The lock of another computer is taken over only when asked to (the user's answer); while a
// program of this computer holds the lock, not even then.
TEST(InstanciaUnica, TravaDeOutroComputadorSoComResposta) {
    teste::PastaTemporaria tmp;
    const auto arquivo = tmp / "arbenta.lock";
    teste::escrever_arquivo(arquivo, linha_trava(4242, "servidor-escritorio"));
    InstanciaUnica instancia(arquivo);
    ASSERT_EQ(instancia.adquirir(), R::OutroComputador);
    EXPECT_EQ(instancia.host_da_trava(), "servidor-escritorio");
    EXPECT_NE(texto_trava_outro_computador("servidor-escritorio").find("em uso por outro computador: servidor-escritorio"),
              std::string::npos);
    EXPECT_EQ(texto_trava_outro_computador("x").rfind(TEXTO_JA_EM_EXECUCAO, 0), 0u);
    ASSERT_EQ(instancia.assumir(), R::Adquirida);
    EXPECT_EQ(InstanciaUnica(arquivo).adquirir(), R::EmUso) << "agora a trava é deste programa";
    instancia.liberar();

    InstanciaUnica dona(arquivo);
    ASSERT_EQ(dona.adquirir(), R::Adquirida);
    InstanciaUnica outra(arquivo);
    EXPECT_EQ(outra.assumir(), R::EmUso) << "uma trava em uso neste computador nunca é tomada";
    EXPECT_EQ(outra.adquirir(), R::EmUso);
}
