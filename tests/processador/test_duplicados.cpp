/*
 * Checks how limpar_duplicados groups a folder's spreadsheets by the CNPJ and period in their
 * names, keeps the member modified last and moves the others into PASTA_DUPLICADOS. The tests fill
 * a temporary folder, run the cleaning and compare the returned lists with what is on disk.
 * Modification times decide the outcome, so they are set explicitly after a file is written
 * wherever they matter. The last test also passes a failed move through logic, to see that the
 * file left behind is reported and not processed.
 */
#include "auxiliares.h"
#include "core/processador/duplicados.h"
#include "interacao_falsa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace arbenta;
using namespace arbenta::processador;
namespace fs = std::filesystem;

namespace {

// The same CNPJ and period make these one group. The last number rises from A1 to A3, so a test
// that gives A1 the newest time shows that the time on disk decides and not the name.
const char* const A1 = "NFe_11111111000111_202404_080000.csv";
const char* const A2 = "NFe_11111111000111_202404_090000.csv";
const char* const A3 = "NFe_11111111000111_202404_100000.csv";

// The time is set after writing, because writing would reset it. More minutes mean an older file.
void criar(const teste::PastaTemporaria& s, const std::string& nome, int minutos_atras) {
    teste::escrever_arquivo(s / nome, "a;b\n" + nome + ";1\n");
    fs::last_write_time(s / nome, fs::file_time_type::clock::now() - std::chrono::minutes(minutos_atras));
}

std::vector<std::string> nomes(const std::vector<fs::path>& caminhos) {
    std::vector<std::string> r;
    for (const auto& c : caminhos) r.push_back(nome_arquivo_utf8(c));
    return r;
}

// Takes a copy and sorts it, so that expectations do not depend on the order of the directory
// listing.
std::vector<std::string> ordenados(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(Duplicados, GruposPorCnpjEPeriodo) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::string, int>> arquivos;  // name, minutes since modification
        // Only the results are sorted, so these lists must be written in byte order, where "N"
        // comes before "n".
        std::vector<std::string> mantidos;                  // sorted
        std::vector<std::string> removidos;                 // sorted
    };
    const Caso casos[] = {
        {"três do grupo: fica o mais novo",
         {{A1, 5}, {A3, 30}, {A2, 10}},
         {A1},
         {A2, A3}},
        {"outro período e outro CNPJ são outros grupos",
         {{A1, 5}, {"NFe_11111111000111_202405_080000.csv", 9}, {"NFe_22222222000122_202404_080000.csv", 9}},
         {A1, "NFe_11111111000111_202405_080000.csv", "NFe_22222222000122_202404_080000.csv"},
         {}},
        {"13 dígitos e .xlsx ficam de fora",
         {{A1, 5}, {"NFe_1111111100011_202404_070000.csv", 1}, {"NFe_11111111000111_202404_070000.xlsx", 1}},
         {A1},
         {}},
        {"minúsculas e .CSV entram no grupo",
         {{A1, 50}, {"nfe_11111111000111_202404_070000.CSV", 1}},
         {"nfe_11111111000111_202404_070000.CSV"},
         {A1}},
    };
    for (const auto& c : casos) {
        teste::PastaTemporaria s;
        for (const auto& [nome, min] : c.arquivos) criar(s, nome, min);
        const ResultadoLimpeza r = limpar_duplicados(s.caminho());
        EXPECT_EQ(ordenados(nomes(r.mantidos)), c.mantidos) << c.nome;
        EXPECT_EQ(ordenados(r.removidos), c.removidos) << c.nome;
        for (const auto& nome : c.removidos) {
            EXPECT_FALSE(fs::exists(s / nome)) << c.nome;
            EXPECT_TRUE(fs::exists(s.caminho() / PASTA_DUPLICADOS / nome)) << c.nome << ": movido, não apagado";
        }
        // This pass also covers files that belong to no group. The 13-digit name and the .xlsx are
        // in neither list, must stay in place, and do not displace A1 although they are newer.
        for (const auto& [nome, min] : c.arquivos) {
            const bool removido = std::find(c.removidos.begin(), c.removidos.end(), nome) != c.removidos.end();
            EXPECT_EQ(fs::exists(s / nome), !removido) << c.nome << ": " << nome;
        }
    }
}

TEST(Duplicados, TemposIguaisMantemAOrdemDaListagem) {
    teste::PastaTemporaria s;
    // One reading of the clock serves all three files; separate readings could differ and break
    // the tie.
    const auto agora = fs::file_time_type::clock::now();
    for (const char* n : {A1, A2, A3}) {
        teste::escrever_arquivo(s / n, "x");
        fs::last_write_time(s / n, agora);
    }
    // The order of a directory listing is unspecified, so the expected survivor is read from the
    // listing itself instead of being fixed to A1.
    std::string primeiro;
    for (const auto& e : fs::directory_iterator(s.caminho())) {
        primeiro = nome_arquivo_utf8(e.path());
        break;
    }
    const ResultadoLimpeza r = limpar_duplicados(s.caminho());
    ASSERT_EQ(r.mantidos.size(), 1u);
    EXPECT_EQ(nome_arquivo_utf8(r.mantidos[0]), primeiro);
    EXPECT_EQ(r.removidos.size(), 2u);
}

TEST(Duplicados, SubpastasNaoContamENomeRepetidoGanhaSufixo) {
    teste::PastaTemporaria s;
    fs::create_directories(s / "sub");
    criar(s, A1, 5);
    criar(s, A2, 10);
    // Just written, this file is newer than A1 and would win the group if subfolders were
    // searched.
    teste::escrever_arquivo(s / "sub" / A3, "mais novo, mas numa subpasta");
    fs::create_directories(s.caminho() / PASTA_DUPLICADOS);
    // Takes the name that A2 would get when moved, so the move has to add " (1)" before the
    // extension and leave this content alone.
    teste::escrever_arquivo(s.caminho() / PASTA_DUPLICADOS / A2, "de uma execução anterior");

    const ResultadoLimpeza r = limpar_duplicados(s.caminho());
    EXPECT_EQ(nomes(r.mantidos), std::vector<std::string>{A1});
    EXPECT_EQ(r.removidos, std::vector<std::string>{A2});
    EXPECT_TRUE(fs::exists(s / "sub" / A3));
    EXPECT_EQ(teste::ler_arquivo(s.caminho() / PASTA_DUPLICADOS / A2), "de uma execução anterior");
    EXPECT_TRUE(fs::exists(s.caminho() / PASTA_DUPLICADOS / "NFe_11111111000111_202404_090000 (1).csv"));

    // A later run does not see what was moved aside.
    const ResultadoLimpeza de_novo = limpar_duplicados(s.caminho());
    EXPECT_TRUE(de_novo.removidos.empty());
}

TEST(Duplicados, PastaQueNaoExisteFalha) {
    teste::PastaTemporaria s;
    // A missing folder throws; it is not treated as an empty one with nothing to clean.
    EXPECT_THROW(limpar_duplicados(s / "nao_existe"), fs::filesystem_error);
}

TEST(Duplicados, DuplicadoQueNaoSeMoveEDito) {
    // "Duplicados" taken by a file: the older member cannot be moved there.
    teste::PastaTemporaria s;
    criar(s, A1, 5);
    criar(s, A2, 10);
    teste::escrever_arquivo(s.caminho() / PASTA_DUPLICADOS, "um arquivo, não uma pasta");
    const ResultadoLimpeza r = limpar_duplicados(s.caminho());
    EXPECT_EQ(nomes(r.mantidos), std::vector<std::string>{A1});
    EXPECT_TRUE(r.removidos.empty());
    // A failed move does not throw: the file stays where it was and is listed here, not in
    // removidos.
    EXPECT_EQ(r.nao_movidos, std::vector<std::string>{A2});
    EXPECT_TRUE(fs::exists(s / A2));

    teste::AbaFalsa aba;
    aba.selecao = {"pasta", s.caminho(), {}};
    teste::InteracaoFalsa ui;
    // The first call left both files in place, so this run meets the same failed move. It must
    // warn once, must not claim that there were no duplicates, and must leave A2 out of the
    // processing.
    logic(aba, ui);
    const auto l = ui.linhas();
    EXPECT_EQ(std::count(l.begin(), l.end(), "\n✅ Nenhum duplicado encontrado."), 0);
    EXPECT_EQ(std::count(l.begin(), l.end(), std::string("⚠️ Não foi possível mover o duplicado ") + A2 +
                                                 " para \"Duplicados\"; ele não será processado."),
              1);
    EXPECT_EQ(std::count(l.begin(), l.end(), std::string("\n📄 Processando: ") + A2), 0);
}
