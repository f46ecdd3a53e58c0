// The register's rules: search, sort, save and remove.
#include "core/cadastro/pesquisa.h"
#include "core/cadastro/regras.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace arbenta;
using namespace arbenta::cadastro;

namespace {

// Names in list order, so a comparison checks order as well as content. A record without a name,
// or an entry that is not an object, gives "".
std::vector<std::string> nomes(const ListaEmpresas& lista) {
    std::vector<std::string> n;
    for (const auto& e : lista) n.push_back(campo(e, "nome"));
    return n;
}

// Login and password are filled in because saving requires them; these tests look at the name and
// the CNPJ.
Empresa empresa(const std::string& nome, const std::string& cnpj = "") {
    return nova_empresa(nome, cnpj, "", "u", "s");
}

}  // namespace

TEST(Pesquisa, TabelaDeTermos) {
    // The last three entries are irregular on purpose: no CNPJ, not an object, and no name. The
    // search has to get past them without throwing.
    ListaEmpresas lista = {empresa("ACME Ltda", "12.345.678/0001-00"), empresa("Padaria Água Viva", "12345678000100"),
                           Empresa::object({{"nome", "Sem CNPJ"}}), Empresa("não é objeto"),
                           Empresa::object({{"cnpj", "99"}})};
    struct Caso {
        std::string termo;
        std::vector<std::string> esperado;
        // The message shown in place of results; it stays empty when something was found.
        std::string texto_vazio;
    };
    // A blank term returns the whole list in its own order. Matching ignores case, accented
    // letters included, and compares the CNPJ as typed: "12.3" finds the punctuated one and
    // "12345678" the plain one. "cnpj" finds a company by its name, not the record that merely has
    // that key.
    const std::vector<Caso> casos = {
        {"", {"ACME Ltda", "Padaria Água Viva", "Sem CNPJ", "", ""}, ""},
        {"   ", {"ACME Ltda", "Padaria Água Viva", "Sem CNPJ", "", ""}, ""},
        {"acme", {"ACME Ltda"}, ""},
        {"  ÁGUA  ", {"Padaria Água Viva"}, ""},
        {"12.3", {"ACME Ltda"}, ""},
        {"12345678", {"Padaria Água Viva"}, ""},
        {"99", {""}, ""},
        {"cnpj", {"Sem CNPJ"}, ""},
        {"xyz", {}, TEXTO_NENHUMA_ENCONTRADA},
    };
    for (const auto& c : casos) {
        const auto r = pesquisar_empresas(lista, c.termo);
        EXPECT_EQ(nomes(r.empresas), c.esperado) << "'" << c.termo << "'";
        EXPECT_EQ(r.texto_vazio, c.texto_vazio) << "'" << c.termo << "'";
    }
}

TEST(Pesquisa, RegistroVazioECorteEmCinquenta) {
    // On an empty register a blank term gives the prompt to type, while a real term gives the
    // "none found" text.
    EXPECT_EQ(pesquisar_empresas({}, "").texto_vazio, TEXTO_DIGITE_PARA_PESQUISAR);
    EXPECT_EQ(pesquisar_empresas({}, "  ").texto_vazio, TEXTO_DIGITE_PARA_PESQUISAR);
    EXPECT_EQ(pesquisar_empresas({}, "a").texto_vazio, TEXTO_NENHUMA_ENCONTRADA);

    ListaEmpresas sessenta;
    // Names run from 59 down to 0, so a search that sorted its results would show up: the first 50
    // in list order end at 59 - 49 = 10.
    for (int i = 0; i < 60; ++i) sessenta.push_back(empresa("Empresa " + std::to_string(59 - i)));
    const auto r = pesquisar_empresas(sessenta, "");
    ASSERT_EQ(r.empresas.size(), 50u);
    EXPECT_EQ(campo(r.empresas.front(), "nome"), "Empresa 59");
    EXPECT_EQ(campo(r.empresas.back(), "nome"), "Empresa 10");
    // Matches further down the list still count against the cap in list order.
    EXPECT_EQ(pesquisar_empresas(sessenta, "empresa 1").empresas.size(), 11u);
}

TEST(Ordenacao, PontosDeCodigoEmMaiusculasEEstavel) {
    struct Caso {
        std::vector<std::string> entrada, esperado;
    };
    // Names compare by code point after upper-casing, not by language rules: the digit comes
    // before the letters, and "Á" (U+00C1) comes after "Z".
    const std::vector<Caso> casos = {
        {{"Zeta", "Água", "alfa", "1ª Loja"}, {"1ª Loja", "alfa", "Zeta", "Água"}},
        // Equal upper-cased names keep their order.
        {{"acme", "ACME", "Beta", "Acme"}, {"acme", "ACME", "Acme", "Beta"}},
        // U+FF5A (full-width z) before U+1D400: in UTF-16 the surrogate pair would come first.
        {{"\xF0\x9D\x90\x80x", "\xEF\xBD\x9A"}, {"\xEF\xBD\x9A", "\xF0\x9D\x90\x80x"}},
        // A missing name counts as empty text and comes first.
        {{"B", "", "a"}, {"", "a", "B"}},
    };
    for (const auto& c : casos) {
        ListaEmpresas lista;
        // An empty string in the table stands for a record with no name key at all, not for one
        // whose name is empty.
        for (const auto& n : c.entrada) lista.push_back(n.empty() ? Empresa::object({{"cnpj", "1"}}) : empresa(n));
        ordenar_empresas(lista);
        EXPECT_EQ(nomes(lista), c.esperado);
    }
}

TEST(Salvar, TabelaDoFormulario) {
    const Empresa velha = Empresa::object({{"nome", "ACME"}, {"cnpj", "1"}, {"extra", "x"}, {"usuario", "u0"}, {"senha", "s0"}});
    struct Caso {
        const char* nome;
        CamposEmpresa campos;
        bool resposta;
        ResultadoSalvar esperado;
        bool perguntou;
        std::vector<std::string> nomes_depois;
    };
    // Name, login and password must have text left after trimming; CNPJ and IE may be empty. An
    // existing company is matched by exact name, so "acme" is added beside "ACME" without a
    // question, and lands after it because the sort sees equal names and keeps their order.
    const std::vector<Caso> casos = {
        {"nome aparado, CNPJ vazio", {"  Zeta  ", "", " 9 ", " u ", " s "}, true, ResultadoSalvar::Adicionada, false, {"ACME", "Zeta"}},
        {"login vazio", {"Zeta", "1", "2", "", "s"}, true, ResultadoSalvar::CamposObrigatorios, false, {"ACME"}},
        {"senha só com brancos", {"Zeta", "", "", "u", "   "}, true, ResultadoSalvar::CamposObrigatorios, false, {"ACME"}},
        {"nome só com brancos", {" \t ", "", "", "u", "s"}, true, ResultadoSalvar::CamposObrigatorios, false, {"ACME"}},
        {"acme depois de ACME, sem pergunta", {"acme", "", "", "u", "s"}, true, ResultadoSalvar::Adicionada, false, {"ACME", "acme"}},
        {"nome existente, resposta não", {"ACME", "2", "", "u", "s"}, false, ResultadoSalvar::Recusada, true, {"ACME"}},
        {"nome existente, resposta sim", {" ACME ", "2", "", "u", "s"}, true, ResultadoSalvar::Atualizada, true, {"ACME"}},
        {"nome antes na ordem", {"1ª Loja", "", "", "u", "s"}, true, ResultadoSalvar::Adicionada, false, {"1ª Loja", "ACME"}},
    };
    for (const auto& c : casos) {
        // Each case starts again from the one old record, as saving changes the list in place.
        ListaEmpresas lista = {velha};
        bool perguntou = false;
        const auto r = salvar_empresa(lista, c.campos, [&] {
            perguntou = true;
            return c.resposta;
        });
        EXPECT_EQ(r, c.esperado) << c.nome;
        EXPECT_EQ(perguntou, c.perguntou) << c.nome;
        EXPECT_EQ(nomes(lista), c.nomes_depois) << c.nome;
        // The whole record is compared, not just its name, so a partial change before a refusal
        // would be noticed.
        if (r == ResultadoSalvar::CamposObrigatorios || r == ResultadoSalvar::Recusada) {
            EXPECT_EQ(lista[0], velha) << c.nome;
        }
    }

    // The stored record: five keys in order, trimmed; an update replaces the old record whole.
    ListaEmpresas lista = {velha};
    // Trimming touches the ends alone: the space inside "se nha" and the punctuation of the CNPJ
    // are kept.
    salvar_empresa(lista, {" ACME ", " 12.345.678/0001-00 ", "", " login ", " se nha "}, [] { return true; });
    EXPECT_EQ(lista[0].dump(), R"({"nome":"ACME","cnpj":"12.345.678/0001-00","ie":"","usuario":"login","senha":"se nha"})");
}

TEST(Salvar, AtualizaSomenteAPrimeiraDoMesmoNome) {
    // The register can hold the same name twice. Saving replaces the first match, and the stable
    // sort keeps it ahead of the second, so the indices below still identify them.
    ListaEmpresas lista = {nova_empresa("X", "1", "", "u", "s"), nova_empresa("X", "2", "", "u", "s")};
    EXPECT_EQ(salvar_empresa(lista, {"X", "3", "", "u", "s"}, [] { return true; }), ResultadoSalvar::Atualizada);
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(campo(lista[0], "cnpj"), "3");
    EXPECT_EQ(campo(lista[1], "cnpj"), "2");
}

TEST(Remover, TodasComONomeEONomeDoCartao) {
    ListaEmpresas lista = {empresa("A"), empresa("X", "1"), Empresa::object({{"cnpj", "sem nome"}}), empresa("X", "2"),
                           empresa("x"), empresa("")};
    // Removal, unlike saving, takes out all records with the name. The match is exact, so "x"
    // stays.
    EXPECT_EQ(remover_empresas_por_nome(lista, "X"), 2u);
    EXPECT_EQ(nomes(lista), (std::vector<std::string>{"A", "", "x", ""}));
    // An unknown name is not an error: it removes nothing and returns 0.
    EXPECT_EQ(remover_empresas_por_nome(lista, "ninguém"), 0u);
    EXPECT_EQ(lista.size(), 4u);

    // A card passes its own record's name, even an empty one: the form's name is used only when
    // no name is given, so a nameless card never removes the company typed in the form.
    struct Caso {
        // No value and an empty value mean different things here, which is why this is an optional
        // and not a plain string.
        std::optional<std::string> dado;
        std::string cad_nome, esperado;
    };
    // The form's name is trimmed before use: "  A  " becomes "A".
    for (const auto& c : std::vector<Caso>{{std::nullopt, "  A  ", "A"}, {"", "A", ""}, {"x", "A", "x"}})
        EXPECT_EQ(nome_a_remover(c.dado, c.cad_nome), c.esperado);
    // The empty name matches both the record without a name key and the one whose name is "", so
    // two go.
    EXPECT_EQ(remover_empresas_por_nome(lista, nome_a_remover(std::string(), "A")), 2u);
    EXPECT_EQ(nomes(lista), (std::vector<std::string>{"A", "x"}));
    EXPECT_EQ(pergunta_remover("ACME"), "Remover 'ACME'?");
}

TEST(Editar, CamposDoRegistroComChavesAusentes) {
    // A null value reads as empty text, just like a missing key.
    const auto c = campos_da_empresa(Empresa::object({{"nome", "A"}, {"senha", "p"}, {"ie", nullptr}}));
    EXPECT_EQ(c.nome, "A");
    EXPECT_EQ(c.cnpj, "");
    EXPECT_EQ(c.ie, "");
    EXPECT_EQ(c.usuario, "");
    EXPECT_EQ(c.senha, "p");
    // A value that is not an object gives empty fields instead of throwing.
    EXPECT_EQ(campos_da_empresa(Empresa::array()).nome, "");
}
