// A file written in pieces under a temporary name and renamed over its target when complete.
#include "core/arquivo_em_gravacao.h"
#include "core/caminhos.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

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

namespace {

// A file of that name last written that many hours ago.
fs::path arquivo_com_idade(const fs::path& pasta, const std::string& nome, int horas) {
    const fs::path p = pasta / fs::u8path(nome);
    arbenta::teste::escrever_arquivo(p, "parte");
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(horas));
    return p;
}

}  // namespace

// Only this writer's own temporary names, older than a day, are swept; a write of the last
// day (perhaps under way), other names, folders and links stay.
TEST(ArquivoEmGravacao, TemporariosAntigosSaoRemovidosSoOsNossos) {
    arbenta::teste::PastaTemporaria pasta;
    arbenta::teste::PastaTemporaria fora;
    // The names the writer really makes are recognised.
    {
        ArquivoEmGravacao a(pasta / "relatório.pdf");
        const std::string nome = arbenta::nome_arquivo_utf8(a.temporario());
        EXPECT_TRUE(arbenta::e_nome_temporario_de_gravacao(nome)) << nome;
    }
    const std::vector<std::string> antigos = {".relatório.pdf.0123ABCD.tmp", ".empresas.enc.FFFFFFFF.tmp",
                                              "..x.00000000.tmp"};
    for (const auto& n : antigos) arquivo_com_idade(pasta.caminho(), n, 48);
    const std::vector<std::string> ficam = {
        ".recente.pdf.0123ABCD.tmp",   // of the last day
        ".minusculas.0123abcd.tmp",    // not our digits
        "sem_ponto.0123ABCD.tmp",      // not hidden
        ".curto.0123ABC.tmp",          // seven digits
        "..0123ABCD.tmp",              // no name before the digits
        ".x.0123ABCD.tmp.bak",
        "dados.tmp",
    };
    arquivo_com_idade(pasta.caminho(), ficam[0], 2);
    for (std::size_t i = 1; i < ficam.size(); ++i) arquivo_com_idade(pasta.caminho(), ficam[i], 48);
    fs::create_directory(pasta / ".pasta.0123ABCD.tmp");
    const fs::path alvo = arquivo_com_idade(fora.caminho(), ".alvo.0123ABCD.tmp", 48);
    fs::create_symlink(alvo, pasta / ".link.0123ABCD.tmp");

    EXPECT_EQ(arbenta::remover_temporarios_antigos(pasta.caminho()), antigos.size());
    std::vector<std::string> esperado = ficam;
    esperado.push_back(".pasta.0123ABCD.tmp");
    esperado.push_back(".link.0123ABCD.tmp");
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(arbenta::teste::nomes_na_pasta(pasta.caminho()), esperado);
    EXPECT_TRUE(fs::exists(alvo)) << "o que um link aponta nunca é removido";
    EXPECT_EQ(arbenta::remover_temporarios_antigos(pasta / "não existe"), 0u);
}
