// A file written in pieces under a temporary name and renamed over its target when complete.
#include "core/arquivo_em_gravacao.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using arbenta::ArquivoEmGravacao;
using arbenta::ErroArquivo;
namespace fs = std::filesystem;

namespace {

// Counts what lies directly in the folder, temporary files included, so a leftover shows up
// whatever its name.
size_t entradas(const fs::path& pasta) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()));
}

}  // namespace

TEST(ArquivoEmGravacao, PedacosEReescritaSoAparecemAoConfirmar) {
    arbenta::teste::PastaTemporaria pasta;
    const fs::path destino = pasta / "saída.bin";
    arbenta::teste::escrever_arquivo(destino, "anterior");
    {
        ArquivoEmGravacao a(destino);
        a.escrever("cabeçalho?");
        a.escrever(std::string(100000, 'x'));
        // The size is in bytes: the ten characters of the first piece take 11, because "ç" has two
        // in UTF-8.
        EXPECT_EQ(a.tamanho(), 11u + 100000u);
        a.reescrever(0, "CAB");
        // Only bytes already written can be rewritten. Twelve bytes starting at the last one would
        // pass the end, which is refused instead of making the file longer.
        EXPECT_THROW(a.reescrever(a.tamanho() - 1, "passa do fim"), ErroArquivo);
    }  // a failure gave it up: nothing left
    EXPECT_EQ(arbenta::teste::ler_arquivo(destino), "anterior");
    EXPECT_EQ(entradas(pasta.caminho()), 1u);

    {
        ArquivoEmGravacao a(destino);
        a.escrever("cabeçalho?");
        a.escrever("fim");
        // The three bytes are replaced in place and the rest keeps its position, which gives
        // "CABeçalho?fim".
        a.reescrever(0, "CAB");
        EXPECT_EQ(arbenta::teste::ler_arquivo(destino), "anterior");  // the target only at the end
        // The old target and the temporary file stand side by side until confirmar.
        EXPECT_EQ(entradas(pasta.caminho()), 2u);
        a.confirmar();
    }
    EXPECT_EQ(arbenta::teste::ler_arquivo(destino), "CABeçalho?fim");
    EXPECT_EQ(entradas(pasta.caminho()), 1u);

    try {
        ArquivoEmGravacao a(pasta / "falta" / "x.bin");
        ADD_FAILURE() << "criou numa pasta que não existe";
    } catch (const ErroArquivo& e) {
        // The message must name the file that could not be created, so EXPECT_THROW would not be
        // enough here.
        EXPECT_NE(std::string(e.what()).find("x.bin"), std::string::npos) << e.what();
        EXPECT_FALSE(e.detalhes().empty());
    }
}
