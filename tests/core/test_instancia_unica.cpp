/*
 * Competes for one lock file, first from two objects in the same process and then after a child
 * process has ended while holding it, and checks whether adquirir reports the lock as taken, in
 * use or failed.
 */
#include "core/instancia_unica.h"

#include "utilitarios_teste.h"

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
