// The register's template and spreadsheet import.
#include "core/cadastro/planilha_cadastro.h"
#include "core/caminhos.h"
#include "core/xlsx/xlsx_leitor.h"
#include "planilhas_teste.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

using namespace arbenta;
using namespace arbenta::cadastro;
using arbenta::teste::PastaTemporaria;

namespace {

using Linhas = std::vector<std::vector<std::string>>;

// A workbook whose first sheet holds the rows as text ("" leaves the cell out) and whose
// second sheet holds something else.
void escrever_pasta(const std::filesystem::path& arquivo, const Linhas& linhas) {
    // ASSERT_TRUE needs a void function, and on failure it leaves only this helper, not the test
    // that called it.
    ASSERT_TRUE(teste::escrever_planilha_texto(arquivo, linhas, true));
}

// Returns the raw bytes of one entry, or an empty string when the archive or the entry cannot be
// opened, so a later search in it finds nothing and the test fails there.
std::string entrada_zip(const std::filesystem::path& arquivo, const char* nome) {
    int erro = 0;
    // libzip expects UTF-8 names, which matters for the accented file name used below.
    zip_t* z = zip_open(utf8_caminho(arquivo).c_str(), ZIP_RDONLY, &erro);
    if (z == nullptr) return {};
    std::string dados;
    if (zip_file_t* f = zip_fopen(z, nome, 0)) {
        char bloco[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, bloco, sizeof bloco)) > 0) dados.append(bloco, static_cast<std::size_t>(n));
        zip_fclose(f);
    }
    // Closes the archive and frees it without trying to write anything back.
    zip_discard(z);
    return dados;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t contar(const std::string& texto, const std::string& parte) {
    std::size_t n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// Import with a scripted answer, counting the questions and the writes.
struct Importacao {
    bool resposta = true;
    int perguntas = 0;
    std::size_t existentes_perguntados = 0;
    int gravacoes = 0;
    bool gravacao_ok = true;

    // Both callbacks write to this object and the counters are never reset, so a test uses a new
    // Importacao for each import whose counts it checks.
    ResultadoImportacao operator()(ListaEmpresas& lista, const std::filesystem::path& arquivo) {
        return importar_planilha(
            lista, arquivo,
            [this](std::size_t n) {
                ++perguntas;
                existentes_perguntados = n;
                return resposta;
            },
            [this] {
                ++gravacoes;
                return gravacao_ok;
            });
    }
};

}  // namespace

TEST(Modelo, ExatamenteA1E2ComoTexto) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "Modelo Empresas ção.xlsx";
    // The target already exists with other content, so the template has to replace it completely.
    teste::escrever_arquivo(arquivo, "conteúdo antigo");
    escrever_modelo(arquivo);

    const auto planilhas = xlsx::ler_planilhas(arquivo);
    ASSERT_EQ(planilhas.size(), 1u);
    EXPECT_EQ(planilhas[0].como_grade(), (Linhas{{"Nome", "CNPJ", "IE", "Usuario", "Senha"},
                                                 {"Ex. Ltda", "12345678000100", "123", "login", "senha"}}));
    const std::string xml = entrada_zip(arquivo, "xl/worksheets/sheet1.xml");
    EXPECT_NE(xml.find(R"(<dimension ref="A1:E2"/>)"), std::string::npos);
    // Two rows of five columns make 10 cells. The space after "<c" keeps longer tag names such as
    // "<cols" out of the count.
    EXPECT_EQ(contar(xml, "<c "), 10u);
    EXPECT_EQ(contar(xml, R"( t="inlineStr")"), 10u);  // every cell a text, none a number

    // The template imports as its one sample company.
    ListaEmpresas lista;
    Importacao importar;
    const auto r = importar(lista, arquivo);
    EXPECT_EQ(r.adicionadas, 1u);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].dump(), R"({"nome":"Ex. Ltda","cnpj":"12345678000100","ie":"123","usuario":"login","senha":"senha"})");
}

TEST(Modelo, FalhaDeGravacaoLevantaErroComTexto) {
    PastaTemporaria tmp;
    try {
        // The parent folder does not exist and is not created for the caller, so the write fails.
        escrever_modelo(tmp / "pasta_que_nao_existe/modelo.xlsx");
        FAIL() << "devia falhar";
    } catch (const ErroPlanilhaCadastro& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
}

TEST(Importar, ContaAdicionadasAtualizadasEIgnoradas) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "lote.xlsx";
    // The blank first row is skipped and the header is found in the second. Of the two name
    // columns the first is used, so "ignorada" never appears. "Sem Login" has no login and the u4
    // row no name, which makes 2 ignored rows; the note fills only a column that is not imported,
    // so it is not counted.
    escrever_pasta(arquivo, {
        {},
        {"Obs", "  SENHA ", "nome", "CNPJ", "usuario", "Nome"},  // header in another case and order
        {"a", "s1", "  Nova Ltda ", "11.111.111/0001-11", " u1 ", "ignorada"},
        {"", "s2", "ACME", "22", "u2", ""},
        {"", "s3", "Sem Login", "33", "", ""},
        {"só uma nota"},
        {},
        {"", "s4", "", "", "u4", ""},
        {"", "s5", "Nova Ltda", "55", "u5", ""},
        {"", "s6", "Beta", "", "u6", ""},
    });
    const ListaEmpresas inicial = {nova_empresa("ACME", "0", "ie0", "u0", "s0"), nova_empresa("Zeta", "9", "", "u", "s")};

    struct Caso {
        bool resposta;
        std::size_t adicionadas, atualizadas, ignoradas;
        std::vector<std::string> nomes;
        std::string cnpj_acme;
    };
    // With a yes, "Nova Ltda" and "Beta" are added, while "ACME" and the second "Nova Ltda" row
    // are updates: 2, 2 and 2. With a no, the "ACME" row moves from updated to ignored, giving 2,
    // 1 and 3; the repeated new name still counts as an update.
    for (const Caso& c : {Caso{true, 2, 2, 2, {"ACME", "Beta", "Nova Ltda", "Zeta"}, "22"},
                          Caso{false, 2, 1, 3, {"ACME", "Beta", "Nova Ltda", "Zeta"}, "0"}}) {
        ListaEmpresas lista = inicial;
        Importacao importar;
        importar.resposta = c.resposta;
        const auto r = importar(lista, arquivo);
        EXPECT_EQ(importar.perguntas, 1);
        // Only "ACME" was registered before the import. The repeated "Nova Ltda" is new to the
        // register, so it is not part of the question.
        EXPECT_EQ(importar.existentes_perguntados, 1u);
        EXPECT_EQ(importar.gravacoes, 1);
        EXPECT_TRUE(r.gravou);
        EXPECT_EQ(r.adicionadas, c.adicionadas);
        EXPECT_EQ(r.atualizadas, c.atualizadas);
        EXPECT_EQ(r.ignoradas, c.ignoradas);
        std::vector<std::string> nomes;
        for (const auto& e : lista) nomes.push_back(campo(e, "nome"));
        EXPECT_EQ(nomes, c.nomes);
        // The import leaves the list sorted by name, which is why fixed positions can be used here
        // and below.
        EXPECT_EQ(campo(lista[0], "cnpj"), c.cnpj_acme);
        // The repeated name: the later row wins; values trimmed; IE column absent gives "".
        EXPECT_EQ(lista[2].dump(), R"({"nome":"Nova Ltda","cnpj":"55","ie":"","usuario":"u5","senha":"s5"})");
    }
    EXPECT_EQ(resumo_importacao({2, 1, 4, true}), "Empresas adicionadas: 2\nEmpresas atualizadas: 1\nLinhas ignoradas: 4");
    EXPECT_EQ(pergunta_atualizar_importacao(1), "1 empresa da planilha já está cadastrada. Deseja atualizá-la?");
    EXPECT_EQ(pergunta_atualizar_importacao(3), "3 empresas da planilha já estão cadastradas. Deseja atualizá-las?");
}

TEST(Importar, SemPerguntaSemGravacaoEGravacaoQueFalha) {
    PastaTemporaria tmp;
    const auto so_novas = tmp / "novas.xlsx";
    escrever_pasta(so_novas, {{"Nome", "Usuario", "Senha"}, {"B", "u", "s"}, {"A", "u", "s"}});
    const auto nada_valido = tmp / "nada.xlsx";
    escrever_pasta(nada_valido, {{"Nome", "Usuario", "Senha"}, {"B", "", "s"}});

    ListaEmpresas lista;
    Importacao importar;
    // The save callback will report failure, which must show up in gravou without undoing the
    // import in memory.
    importar.gravacao_ok = false;
    const auto r = importar(lista, so_novas);
    EXPECT_EQ(importar.perguntas, 0);
    EXPECT_EQ(importar.gravacoes, 1);
    EXPECT_FALSE(r.gravou);
    ASSERT_EQ(lista.size(), 2u);  // the list keeps the change for the next save
    // "B" comes first in the sheet, so finding "A" here shows that the list was sorted even though
    // the save failed.
    EXPECT_EQ(campo(lista[0], "nome"), "A");

    Importacao outra;
    const auto r2 = outra(lista, nada_valido);
    EXPECT_EQ(r2.ignoradas, 1u);
    // With no usable row there is nothing to save, so the callback is not called at all; gravou is
    // false for that reason and not because of a failed write.
    EXPECT_EQ(outra.gravacoes, 0);
    EXPECT_FALSE(r2.gravou);
    EXPECT_EQ(lista.size(), 2u);
}

TEST(Importar, PlanilhaInvalidaNaoMudaNada) {
    PastaTemporaria tmp;
    struct Caso {
        const char* nome;
        Linhas linhas;
        bool planilha = true;  // false: a CSV text under the .xlsx name
    };
    // Name, login and password columns are required. Header matching ignores case and outer
    // spaces, but an accent makes a different name.
    const std::vector<Caso> casos = {
        {"sem coluna Senha", {{"Nome", "Usuario", "CNPJ"}, {"A", "u", "1"}}},
        {"Usuário com acento não é Usuario", {{"Nome", "Usuário", "Senha"}, {"A", "u", "s"}}},
        {"primeira aba vazia", {}},
        {"não é planilha", {}, false},
    };
    for (const auto& c : casos) {
        const auto arquivo = tmp / "caso.xlsx";
        if (!c.planilha)
            teste::escrever_arquivo(arquivo, "Nome;Usuario;Senha\nA;u;s\n");
        else
            escrever_pasta(arquivo, c.linhas);
        ListaEmpresas lista = {nova_empresa("Z", "", "", "u", "s")};
        Importacao importar;
        EXPECT_THROW(importar(lista, arquivo), ErroPlanilhaCadastro) << c.nome;
        EXPECT_EQ(lista.size(), 1u) << c.nome;
        // Neither counter can go below zero, so a sum of 0 proves that nothing was asked and
        // nothing was saved.
        EXPECT_EQ(importar.perguntas + importar.gravacoes, 0) << c.nome;
    }
}

#ifndef _WIN32
// A small workbook whose 20,000 company rows each hold a stray cell in column XFD once asked for
// a dense grid of gigabytes. Rows are read sparsely: the companies are imported in little memory
// (measured in a forked child whose address space is capped at 1.5 GB).
TEST(Importar, CelulaNaColunaXfdEmCadaLinhaNaoEsgotaAMemoria) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "xfd.xlsx";
    auto entradas = teste::pasta_manual(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Nome</t></is></c>)"
                                        R"(<c r="B1" t="inlineStr"><is><t>Usuario</t></is></c>)"
                                        R"(<c r="C1" t="inlineStr"><is><t>Senha</t></is></c></row>)");
    // Rows 2 to 20001 hold the 20,000 companies. Login and password are numeric cells, so the
    // reader also has to turn numbers into text. XFD is column 16,384, so a dense grid would need
    // about 328 million cells.
    for (int r = 2; r <= 20001; ++r) {
        const std::string n = std::to_string(r);
        entradas[2].inicio += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Empresa " + n +
                              "</t></is></c><c r=\"B" + n + "\"><v>7</v></c><c r=\"C" + n + "\"><v>8</v></c><c r=\"XFD" + n +
                              "\"><v>1</v></c></row>";
    }
    ASSERT_TRUE(teste::gravar_zip(arquivo, entradas));
    // The repeated XML compresses so well that the file stays under 1 MiB; its size gives no hint
    // of the grid it describes.
    ASSERT_LT(std::filesystem::file_size(arquivo), 1024 * 1024u);

    const long long pico = teste::pico_de_memoria_em_filho(
        [&] {
            ListaEmpresas lista;
            Importacao importar;
            const auto r = importar(lista, arquivo);
            return r.adicionadas == 20000 && lista.size() == 20000 && importar.gravacoes == 1 ? 0 : 1;
        },
        std::size_t{1536} * 1024 * 1024);
    // A run that fails or returns 1 gives no positive peak, so this also checks the import's
    // result.
    ASSERT_GT(pico, 0) << "a importação devia terminar com 20.000 empresas adicionadas";
    // Sanitizers use a lot of memory of their own, so the 200 MiB bound applies only to plain
    // builds.
    if (!teste::sob_sanitizador()) {
        EXPECT_LT(pico, 200LL * 1024 * 1024);
    }
}
#endif

// A workbook past the reader's cap of 500,000 cells with text is refused before anything changes.
TEST(Importar, LimiteDeCelulasDaImportacao) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "grande.xlsx";
    auto entradas = teste::pasta_manual(R"(<row r="1"><c t="inlineStr"><is><t>Nome</t></is></c>)"
                                        R"(<c t="inlineStr"><is><t>Usuario</t></is></c><c t="inlineStr"><is><t>Senha</t></is></c></row>)");
    // Four cells in each of 125,000 rows make 500,000, and the three header cells bring the total
    // to 500,003, just past the cap.
    entradas[2].repetido = "<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c></row>";
    entradas[2].vezes = 125'000;
    ASSERT_TRUE(teste::gravar_zip(arquivo, entradas));
    ListaEmpresas lista = {nova_empresa("Z", "", "", "u", "s")};
    Importacao importar;
    try {
        importar(lista, arquivo);
        // Records the failure without leaving the test, so the checks on the list and the counters
        // still run.
        ADD_FAILURE() << "devia recusar";
    } catch (const ErroPlanilhaCadastro& e) {
        // The message has to name the limit, written with a point as the thousands separator.
        EXPECT_NE(std::string(e.what()).find("500.000"), std::string::npos) << e.what();
    }
    EXPECT_EQ(lista.size(), 1u);
    EXPECT_EQ(importar.perguntas + importar.gravacoes, 0);
}
