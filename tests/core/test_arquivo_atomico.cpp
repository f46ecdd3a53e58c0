// The one-step file writer: a link at the target is replaced, never written through; a failure
// leaves the folder as it was.
#include "core/arquivo_atomico.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace arbenta {
namespace {

namespace fs = std::filesystem;

TEST(ArquivoAtomico, SubstituiUmLinkSemEscreverNoAlvoDele) {
#ifdef _WIN32
    GTEST_SKIP() << "links simbólicos pedem privilégio no Windows";
#else
    teste::PastaTemporaria pasta;
    teste::escrever_arquivo(pasta / "alheio.txt", "não mexer");
    fs::create_symlink(pasta / "alheio.txt", pasta / "debug_mdfe.html");
    // This link points at a file that does not exist, so writing through it would create that file
    // instead of failing.
    fs::create_symlink(pasta / "nao_existe.txt", pasta / "pendente.html");

    escrever_arquivo_atomico(pasta / "debug_mdfe.html", "<html>novo</html>");
    escrever_arquivo_atomico(pasta / "pendente.html", "outro");

    // A write that followed the link would have put the page in here.
    EXPECT_EQ(teste::ler_arquivo(pasta / "alheio.txt"), "não mexer");
    EXPECT_FALSE(fs::is_symlink(pasta / "debug_mdfe.html"));
    EXPECT_EQ(teste::ler_arquivo(pasta / "debug_mdfe.html"), "<html>novo</html>");
    EXPECT_FALSE(fs::is_symlink(pasta / "pendente.html"));
    // The full list shows two things at once: nao_existe.txt was not created through the dangling
    // link, and no temporary file stayed behind.
    EXPECT_EQ(teste::nomes_na_pasta(pasta.caminho()), (std::vector<std::string>{"alheio.txt", "debug_mdfe.html", "pendente.html"}));
#endif
}

TEST(ArquivoAtomico, FalhaDeixaAPastaComoEstava) {
    teste::PastaTemporaria pasta;
    teste::escrever_arquivo(pasta / "a.txt", "antigo");
    // The callback fails after half of the content is out, and its own exception reaches the
    // caller unchanged.
    EXPECT_THROW(escrever_arquivo_atomico(pasta / "a.txt", [](std::ostream& out) {
                     out << "metade";
                     throw std::runtime_error("parou");
                 }),
                 std::runtime_error);
    // A missing parent folder is an error and is not created, as the list of names below confirms.
    EXPECT_THROW(escrever_arquivo_atomico(pasta / "falta" / "b.txt", "x"), ErroGravacao);
    EXPECT_EQ(teste::ler_arquivo(pasta / "a.txt"), "antigo");
    EXPECT_EQ(teste::nomes_na_pasta(pasta.caminho()), std::vector<std::string>{"a.txt"});

    std::string grande(300000, 'x');
    // After both failures the same target can still be replaced, here with 300,000 bytes.
    escrever_arquivo_atomico(pasta / "a.txt", grande);
    EXPECT_EQ(teste::ler_arquivo(pasta / "a.txt"), grande);
}

}  // namespace
}  // namespace arbenta
