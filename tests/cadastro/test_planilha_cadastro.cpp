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
    ASSERT_TRUE(teste::escrever_planilha_texto(arquivo, linhas, true));
}

std::string entrada_zip(const std::filesystem::path& arquivo, const char* nome) {
    int erro = 0;
    zip_t* z = zip_open(utf8_caminho(arquivo).c_str(), ZIP_RDONLY, &erro);
    if (z == nullptr) return {};
    std::string dados;
    if (zip_file_t* f = zip_fopen(z, nome, 0)) {
        char bloco[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, bloco, sizeof bloco)) > 0) dados.append(bloco, static_cast<std::size_t>(n));
        zip_fclose(f);
    }
    zip_discard(z);
    return dados;
}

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
    teste::escrever_arquivo(arquivo, "conteúdo antigo");
    escrever_modelo(arquivo);

    const auto planilhas = xlsx::ler_planilhas(arquivo);
    ASSERT_EQ(planilhas.size(), 1u);
    EXPECT_EQ(planilhas[0].como_grade(), (Linhas{{"Nome", "CNPJ", "IE", "Usuario", "Senha"},
                                                 {"Ex. Ltda", "12345678000100", "123", "login", "senha"}}));
    const std::string xml = entrada_zip(arquivo, "xl/worksheets/sheet1.xml");
    EXPECT_NE(xml.find(R"(<dimension ref="A1:E2"/>)"), std::string::npos);
    EXPECT_EQ(contar(xml, "<c "), 10u);
    EXPECT_EQ(contar(xml, R"( t="s")"), 10u);  // every cell a shared string, none a number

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
        escrever_modelo(tmp / "pasta_que_nao_existe/modelo.xlsx");
        FAIL() << "devia falhar";
    } catch (const ErroPlanilhaCadastro& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
}

TEST(Importar, ContaAdicionadasAtualizadasEIgnoradas) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "lote.xlsx";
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
    for (const Caso& c : {Caso{true, 2, 2, 2, {"ACME", "Beta", "Nova Ltda", "Zeta"}, "22"},
                          Caso{false, 2, 1, 3, {"ACME", "Beta", "Nova Ltda", "Zeta"}, "0"}}) {
        ListaEmpresas lista = inicial;
        Importacao importar;
        importar.resposta = c.resposta;
        const auto r = importar(lista, arquivo);
        EXPECT_EQ(importar.perguntas, 1);
        EXPECT_EQ(importar.existentes_perguntados, 1u);
        EXPECT_EQ(importar.gravacoes, 1);
        EXPECT_TRUE(r.gravou);
        EXPECT_EQ(r.adicionadas, c.adicionadas);
        EXPECT_EQ(r.atualizadas, c.atualizadas);
        EXPECT_EQ(r.ignoradas, c.ignoradas);
        std::vector<std::string> nomes;
        for (const auto& e : lista) nomes.push_back(campo(e, "nome"));
        EXPECT_EQ(nomes, c.nomes);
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
    importar.gravacao_ok = false;
    const auto r = importar(lista, so_novas);
    EXPECT_EQ(importar.perguntas, 0);
    EXPECT_EQ(importar.gravacoes, 1);
    EXPECT_FALSE(r.gravou);
    ASSERT_EQ(lista.size(), 2u);  // the list keeps the change for the next save
    EXPECT_EQ(campo(lista[0], "nome"), "A");

    Importacao outra;
    const auto r2 = outra(lista, nada_valido);
    EXPECT_EQ(r2.ignoradas, 1u);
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
        EXPECT_EQ(importar.perguntas + importar.gravacoes, 0) << c.nome;
    }
}
