// The XLSX writer and its ZIP layer, read back with the project's reader and with libzip.
#include "core/arquivo_em_gravacao.h"
#include "core/caminhos.h"
#include "core/tarefas.h"
#include "core/xlsx/escritor_xlsx.h"
#include "core/xlsx/escritor_zip.h"
#include "core/xlsx/xlsx_leitor.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using arbenta::teste::PastaTemporaria;
using namespace arbenta::xlsx;

namespace {

// Every entry of an archive, read whole by libzip (which checks each entry's CRC).
std::vector<std::pair<std::string, std::string>> entradas_zip(const std::filesystem::path& caminho) {
    // ZIP_CHECKCONS adds libzip's stricter consistency checks on opening, so an archive with
    // contradictory headers is refused here.
    int erro = 0;
    zip_t* z = zip_open(arbenta::utf8_caminho(caminho).c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &erro);
    if (!z) throw std::runtime_error("zip_open falhou: " + std::to_string(erro));
    std::vector<std::pair<std::string, std::string>> r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string dados(static_cast<size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        // An entry that cannot be opened counts as -1 bytes, which differs from any real size,
        // including the 0 of an empty entry.
        const zip_int64_t n = f ? zip_fread(f, dados.data(), dados.size()) : -1;
        const bool fim_ok = f && zip_fclose(f) == 0;
        if (n != static_cast<zip_int64_t>(dados.size()) || !fim_ok) {
            zip_discard(z);
            throw std::runtime_error(std::string("entrada ilegível: ") + st.name);
        }
        r.emplace_back(st.name, std::move(dados));
    }
    zip_close(z);
    return r;
}

// A pool of that many workers; none for 0.
std::unique_ptr<arbenta::PoolTarefas> pool_de(unsigned threads) {
    return threads ? std::make_unique<arbenta::PoolTarefas>(threads) : nullptr;
}

}  // namespace

TEST(EscritorXlsx, CelulasVoltamComoForamEscritas) {
    PastaTemporaria pasta;
    const auto arquivo = pasta / "saída.xlsx";
    // Each text strains something in XML or in a spreadsheet: markup characters, spaces at the
    // ends, control characters XML 1.0 does not allow raw, a carriage return that a parser would
    // turn into a line feed, and a formula look-alike that has to stay text.
    const std::vector<std::string> textos = {
        "Chave", "a&b<c>d", " começa com espaço", "termina com espaço ", "con\x01trole\x1F", "tab\tlinha\nfim",
        "cr\rcr", "=SOMA(A1)", "Ação São João", "'29240412345678",
    };
    {
        // Announces 3 rows and as many columns as there are texts; the three nova_linha calls
        // below use up the rows.
        EscritorXlsx livro(arquivo, "Fora BA", 3, textos.size(), 1000);
        livro.nova_linha();
        for (size_t c = 0; c < textos.size(); ++c) livro.texto(static_cast<uint32_t>(c), textos[c]);
        livro.nova_linha();
        livro.texto(0, "só a primeira");
        // Column 1 is skipped: the grid is expected to show it as "", and the number 0.0 as "0".
        livro.numero(2, 0.0);
        livro.nova_linha();
        arbenta::teste::escrever_arquivo(arquivo, "anterior");  // replaced only at the end
        livro.confirmar();
    }
    const auto planilhas = ler_planilhas(arquivo);
    ASSERT_EQ(planilhas.size(), 1u);
    EXPECT_EQ(planilhas[0].nome, "Fora BA");
    const auto grade = planilhas[0].como_grade();
    ASSERT_EQ(grade.size(), 2u);  // the third row is empty
    EXPECT_EQ(grade[0], textos);
    EXPECT_EQ(grade[1], (std::vector<std::string>{"só a primeira", "", "0"}));
    // Exactly one entry in the folder: the finished workbook, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.caminho()), std::filesystem::directory_iterator()), 1);
    // A second reading by libzip, independent of the project's reader; entradas_zip throws if an
    // entry cannot be read.
    for (const auto& [nome, dados] : entradas_zip(arquivo)) EXPECT_FALSE(dados.empty()) << nome;
}

TEST(EscritorXlsx, LimitesEFalhaNaoDeixamArquivo) {
    PastaTemporaria pasta;
    // One row and then one column above the limit, and after that a missing parent folder: each
    // has to fail in the constructor.
    EXPECT_THROW(EscritorXlsx(pasta / "a.xlsx", "F", EscritorXlsx::kMaximoLinhas + 1, 1, 0), arbenta::ErroArquivo);
    EXPECT_THROW(EscritorXlsx(pasta / "a.xlsx", "F", 1, EscritorXlsx::kMaximoColunas + 1, 0), arbenta::ErroArquivo);
    EXPECT_THROW(EscritorXlsx(pasta / "nao_existe" / "a.xlsx", "F", 1, 1, 0), arbenta::ErroArquivo);
    {
        EscritorXlsx livro(pasta / "a.xlsx", "F", 1, 2, 0);
        livro.nova_linha();
        // With 2 columns announced the valid indexes are 0 and 1, so 2 is the first one refused.
        EXPECT_THROW(livro.texto(2, "coluna demais"), arbenta::ErroArquivo);
        EXPECT_THROW(livro.nova_linha(), arbenta::ErroArquivo);  // one row was announced
    }  // never confirmed
    // Covers every attempt above: neither the failed constructors nor the writer destroyed without
    // confirmar may leave a file behind.
    EXPECT_TRUE(std::filesystem::is_empty(pasta.caminho()));
}

// Entries larger than a block, compressed on a pool's workers, with and without ZIP64 sizes:
// libzip reads every byte back and finds every CRC right.
TEST(EscritorZip, EntradasEmBlocosEZip64) {
    std::mt19937 gerador(7);
    std::string grande;
    while (grande.size() < (size_t{5} << 20) + 123) {
        grande += "<c r=\"A" + std::to_string(gerador() % 100000) + "\"><v>" + std::to_string(gerador()) + "</v></c>";
    }
    for (unsigned threads : {0u, 4u}) {
        SCOPED_TRACE(threads);
        PastaTemporaria pasta;
        const auto arquivo = pasta / "a.zip";
        const auto pool = pool_de(threads);
        {
            arbenta::ArquivoEmGravacao saida(arquivo);
            EscritorZip zip(saida, pool.get());
            zip.adicionar("pequena.txt", "olá");
            zip.adicionar("vazia.txt", "");
            for (const bool zip64 : {false, true}) {
                zip.abrir(zip64 ? "grande64.xml" : "grande.xml", zip64);
                for (size_t i = 0; i < grande.size(); i += 100000) zip.escrever(std::string_view(grande).substr(i, 100000));
                zip.fechar();
            }
            zip.terminar();
            saida.confirmar();
        }
        const auto entradas = entradas_zip(arquivo);
        ASSERT_EQ(entradas.size(), 4u);
        EXPECT_EQ(entradas[0], (std::pair<std::string, std::string>{"pequena.txt", "olá"}));
        EXPECT_EQ(entradas[1], (std::pair<std::string, std::string>{"vazia.txt", ""}));
        EXPECT_EQ(entradas[2].first, "grande.xml");
        EXPECT_TRUE(entradas[2].second == grande);
        EXPECT_EQ(entradas[3].first, "grande64.xml");
        EXPECT_TRUE(entradas[3].second == grande);
        EXPECT_LT(std::filesystem::file_size(arquivo), grande.size());  // compressed
    }
}

// Pieces made on the workers (of every size, an empty one too) between bytes written in order,
// many more than the blocks in flight, compressors used again: libzip reads the entry back whole.
TEST(EscritorZip, PecasGeradasEntreBytesEscritos) {
    for (unsigned threads : {0u, 3u}) {
        SCOPED_TRACE(threads);
        PastaTemporaria pasta;
        const auto arquivo = pasta / "a.zip";
        const auto pool = pool_de(threads);
        std::string esperado;
        {
            arbenta::ArquivoEmGravacao saida(arquivo);
            EscritorZip zip(saida, pool.get());
            zip.abrir("folha.xml", false);
            for (int k = 0; k < 300; ++k) {
                const std::string antes = "<antes " + std::to_string(k) + "/>";
                zip.escrever(antes);
                esperado += antes;
                std::string peca;
                for (int i = 0; i < (k * 37) % 3000; ++i) peca += "<c r=\"B" + std::to_string(k * 10000 + i) + "\"/>";
                esperado += peca;
                zip.escrever_gerado([peca](std::string& bytes) { bytes += peca; });
            }
            zip.escrever("<fim/>");
            esperado += "<fim/>";
            zip.terminar();
            saida.confirmar();
        }
        const auto entradas = entradas_zip(arquivo);
        ASSERT_EQ(entradas.size(), 1u);
        EXPECT_TRUE(entradas[0].second == esperado);
    }
}

// A sheet larger than a few runs of rows is made in runs on the workers, a small one here; rows
// written one by one before and after either: the project's reader finds every cell in its place.
TEST(EscritorXlsx, LinhasFeitasEmPartesNoLugarCerto) {
    arbenta::PoolTarefas pool(4);
    for (const std::uint64_t quantas : {std::uint64_t{10}, std::uint64_t{5000}}) {
        SCOPED_TRACE(quantas);
        PastaTemporaria pasta;
        const auto arquivo = pasta / "a.xlsx";
        {
            EscritorXlsx livro(arquivo, "F", quantas + 2, 3, quantas * 40, &pool);
            livro.nova_linha();
            livro.texto(0, "cabeça");
            livro.escrever_linhas(quantas, [](LinhasXlsx& linhas, std::uint64_t de, std::uint64_t ate) {
                for (std::uint64_t i = de; i < ate; ++i) {
                    linhas.nova_linha();
                    linhas.texto(0, "linha " + std::to_string(i));
                    if (i % 3) linhas.texto(2, std::to_string(i * 7));
                    if (i % 5 == 0) linhas.numero(1, 0.0);
                }
            });
            livro.nova_linha();
            livro.texto(1, "depois");
            EXPECT_THROW(livro.nova_linha(), arbenta::ErroArquivo);  // every announced row is written
            livro.confirmar();
        }
        // The reader's rows end at their last cell.
        const auto aparada = [](std::vector<std::string> l) {
            while (!l.empty() && l.back().empty()) l.pop_back();
            return l;
        };
        const auto grade = ler_planilhas(arquivo).at(0).como_grade();
        ASSERT_EQ(grade.size(), quantas + 2);
        EXPECT_EQ(aparada(grade.front()), (std::vector<std::string>{"cabeça"}));
        for (std::uint64_t i = 0; i < quantas; ++i) {
            const std::vector<std::string> linha = {"linha " + std::to_string(i), i % 5 == 0 ? "0" : "",
                                                    i % 3 ? std::to_string(i * 7) : ""};
            ASSERT_EQ(aparada(grade[i + 1]), aparada(linha)) << i;
        }
        EXPECT_EQ(aparada(grade.back()), (std::vector<std::string>{"", "depois"}));
    }
}
