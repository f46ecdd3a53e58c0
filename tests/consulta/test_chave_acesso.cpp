// Access keys: cleaning, state, competence, document number, and the batch's base key and mixed
// competences, over both profiles.
#include "chaves_teste.h"
#include "core/consulta/chave_acesso.h"
#include "core/consulta/competencias_lote.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace arbenta::consulta;
using arbenta::consulta::teste::chave;
using arbenta::consulta::teste::em_grupos;
using arbenta::consulta::teste::nome_perfil;
using arbenta::consulta::teste::PERFIS;

namespace {

// Keys go in as given and in order, with no filter, so a test can place empty or short keys in a
// batch.
std::vector<ItemLote> lote_de(const std::vector<std::string>& chaves, const PerfilConsulta& perfil) {
    std::vector<ItemLote> lote;
    for (const auto& c : chaves) lote.push_back(novo_item_lote(c, perfil));
    return lote;
}


}  // namespace

// Cleaning drops whatever is not an ASCII digit and does nothing else. It doesn't check the
// length: 43 digits stay 43 and 45 stay 45, so callers that need a whole key must test for 44
// themselves.
TEST(ChaveAcesso, LimpezaDeixaSoOsDigitosAscii) {
    // The number 1234 is padded to 000001234, giving 6+14+2+3+9+1+8+1 = 44 digits.
    const std::string k = chave("352407", 1234);
    struct Caso {
        std::string entrada;
        std::string esperado;
    };
    // In the row with other scripts the literal is cut in pieces on purpose: a hex escape takes
    // every hex digit that follows, so "\x93" directly before "2" would be read as one longer
    // escape.
    const Caso casos[] = {
        {k, k},
        {em_grupos(k, " "), k},
        {em_grupos(k, "."), k},
        {em_grupos(k, "-"), k},
        {em_grupos(k, "/"), k},
        {" " + em_grupos(k, " . ") + "\r\n", k},
        {"NFe" + k + "\n", k},
        {"", ""},
        {"abc", ""},
        // Digits of other scripts (full-width three, Arabic-Indic three) are not digits here.
        {"1\xEF\xBC\x93" "2\xD9\xA3" "3", "123"},
        {k.substr(0, 43), k.substr(0, 43)},
        {k + "7", k + "7"},
    };
    for (const Caso& c : casos) EXPECT_EQ(limpar_chave(c.entrada), c.esperado) << c.entrada;
    // A default string_view has a null data pointer, unlike "", so it gets a check of its own.
    EXPECT_EQ(limpar_chave(std::string_view{}), "");
}

// Two functions read the state and treat a bad key differently: chave_eh_bahia answers false,
// while obter_uf_chave throws ErroChave.
TEST(ChaveAcesso, BahiaEEstado) {
    const std::string ba = chave("292404");
    struct Caso {
        std::string_view entrada;
        bool bahia;
    };
    // The cases hold string_view, so the texts need names that outlive the table. A temporary
    // written inside the table would be gone before the loop reads it.
    const std::string ba_grupos = em_grupos(ba, " ");
    const std::string ba_43 = ba.substr(0, 43);
    const std::string ba_45 = ba + "1";
    const std::string sp = chave("352404");
    const Caso casos[] = {
        {ba, true}, {ba_grupos, true}, {std::string_view{}, false}, {"", false},
        {ba_43, false}, {ba_45, false}, {sp, false}, {"29", false},
    };
    // The grouped key counts as Bahia, so separators are removed before the test. "29" alone does
    // not, nor do 43 or 45 digits that start with 29: the full length is required too.
    for (const Caso& c : casos) EXPECT_EQ(chave_eh_bahia(c.entrada), c.bahia) << c.entrada;

    // Dotted groups still give "35", so this function also cleans its argument first.
    EXPECT_EQ(obter_uf_chave(em_grupos(sp, ".")), "35");
    EXPECT_THROW(obter_uf_chave(ba_43), ErroChave);
    EXPECT_THROW(obter_uf_chave(""), ErroChave);
}

// The first six digits give state, two-digit year and month: 352407 becomes 35, 2024, 07. The
// century is always 20, so year 99 becomes 2099. Only MDF-e checks that the month is 01-12; CT-e
// passes 00 and 13 through.
TEST(ChaveAcesso, CompetenciaPorPerfil) {
    struct Caso {
        std::string entrada;
        const PerfilConsulta* perfil;
        std::optional<DadosCompetencia> esperado;  // nullopt: fails with `erro`
        std::string erro;
    };
    const std::string k07 = chave("352407");
    // Grouped, this key starts "3524 1312", so the month 13 is found only after the blanks are
    // removed, while the error text must still show them.
    const std::string k13 = em_grupos(chave("352413"), " ");
    const std::string k00 = chave("352400");
    const std::string k99 = chave("299912");
    const std::string k43 = k07.substr(0, 43);
    const std::string k45 = k07 + "0";
    const Caso casos[] = {
        {k07, &PERFIL_MDFE, DadosCompetencia{"35", "2024", "07", "07-2024"}, ""},
        {k07, &PERFIL_CTE, DadosCompetencia{"35", "2024", "07", "07-2024"}, ""},
        {em_grupos(k07, "-") + "\n", &PERFIL_MDFE, DadosCompetencia{"35", "2024", "07", "07-2024"}, ""},
        {k99, &PERFIL_MDFE, DadosCompetencia{"29", "2099", "12", "12-2099"}, ""},
        {k99, &PERFIL_CTE, DadosCompetencia{"29", "2099", "12", "12-2099"}, ""},
        // The message quotes the argument as given, separators included.
        {k13, &PERFIL_MDFE, std::nullopt, "Mês inválido na chave: " + k13},
        {k13, &PERFIL_CTE, DadosCompetencia{"35", "2024", "13", "13-2024"}, ""},
        {k00, &PERFIL_MDFE, std::nullopt, "Mês inválido na chave: " + k00},
        {k00, &PERFIL_CTE, DadosCompetencia{"35", "2024", "00", "00-2024"}, ""},
        {k43, &PERFIL_MDFE, std::nullopt, "Chave inválida para extrair competência: " + k43},
        {k43, &PERFIL_CTE, std::nullopt, "Chave inválida: " + k43},
        {k45, &PERFIL_MDFE, std::nullopt, "Chave inválida para extrair competência: " + k45},
        {k45, &PERFIL_CTE, std::nullopt, "Chave inválida: " + k45},
        {"", &PERFIL_CTE, std::nullopt, "Chave inválida: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(nome_perfil(*c.perfil)) + " " + c.entrada);
        if (c.esperado) {
            EXPECT_EQ(obter_competencia_por_chave(c.entrada, *c.perfil), *c.esperado);
        } else {
            try {
                obter_competencia_por_chave(c.entrada, *c.perfil);
                // Reached only when the call returns without throwing. An exception of another
                // type isn't caught here and fails the test through googletest.
                ADD_FAILURE() << "no failure";
            } catch (const ErroChave& e) {
                EXPECT_EQ(std::string(e.what()), c.erro);
            }
        }
    }
}

// The number sits at a fixed place, digits 26-34, after 6+14+2+3 = 25 others. The argument must
// already be a clean 44-digit key; anything else gives an empty string, not an exception.
TEST(ChaveAcesso, NumeroDoDocumentoSemLimpeza) {
    const std::string k = chave("352407", 1234);
    // One blank after the 20th digit makes 45 characters. Cleaned, this would be a valid key, so
    // the empty result expected below shows that the extractors don't clean.
    const std::string com_separador = k.substr(0, 20) + " " + k.substr(20);
    // Both extractors must give the same results, so one loop runs over pointers to them. They
    // need the same signature for that.
    for (auto* extrair : {&extrair_numero_nfe, &extrair_numero_cte}) {
        EXPECT_EQ(extrair(k), "000001234");
        // Nine digits fill the field, so chave() adds no zeros and the number comes back
        // unchanged.
        EXPECT_EQ(extrair(chave("352407", 987654321)), "987654321");
        EXPECT_EQ(extrair(com_separador), "");
        EXPECT_EQ(extrair(k.substr(0, 43)), "");
        EXPECT_EQ(extrair(""), "");
    }
}

// The base key is the first item that has 44 digits once cleaned. Here "" and "123" are passed
// over, the dotted third key is returned without its dots, and the valid fourth is not chosen.
TEST(ChaveAcesso, ChaveBaseDoLote) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const std::string primeira = chave("352412", 5);
        const auto lote = lote_de({"", "123", em_grupos(primeira, "."), chave("352501", 6)}, *perfil);
        EXPECT_EQ(obter_chave_base_relatorio(lote, *perfil), primeira);

        // The base key's month is not tested here.
        const std::string mes_13 = chave("352413");
        // Month 13 comes first and wins for both profiles. Under MDF-e,
        // obter_competencia_por_chave then rejects that same key, so a caller has to handle
        // failure at both steps.
        EXPECT_EQ(obter_chave_base_relatorio(lote_de({mes_13, primeira}, *perfil), *perfil), mes_13);

        const std::string esperado = perfil->perfil == Perfil::Mdfe
                                         ? "Nenhuma chave válida encontrada no lote para definir ano e mês."
                                         : "Nenhuma chave válida no lote.";
        // Two ways to have no key: an empty batch, and one whose items are all unusable. substr(1)
        // drops the first digit and leaves 43.
        for (const auto& sem_chave : {lote_de({}, *perfil), lote_de({"", primeira.substr(1)}, *perfil)}) {
            try {
                obter_chave_base_relatorio(sem_chave, *perfil);
                ADD_FAILURE() << "no failure";
            } catch (const ErroChave& e) {
                EXPECT_EQ(std::string(e.what()), esperado);
            }
        }
    }
}

// The function returns the set of competences and reports through the callback. The warning takes
// two things: more than one competence in the set and the MDF-e profile.
TEST(ChaveAcesso, CompetenciasMisturadasNoLote) {
    struct Caso {
        std::vector<std::string> chaves;
        const PerfilConsulta* perfil;
        std::set<std::string> competencias;
        std::vector<std::string> linhas;
    };
    // The competences are listed in the set's text order, not by date, which puts 01-2025 before
    // 12-2024.
    const std::vector<std::string> aviso = {
        "⚠️ Atenção: existem chaves de meses/anos diferentes no lote.",
        "📌 Competências encontradas: 01-2025, 12-2024",
        "📁 O relatório será salvo usando a competência da primeira chave válida.",
    };
    // Four items give two competences: December 2024 occurs twice and counts once, and "123" is
    // skipped without an error.
    const std::vector<std::string> mistas = {chave("352412", 1), chave("352501", 2), chave("352412", 3), "123"};
    // Three keys from 2024 with months 12, 13 and 00. MDF-e keeps just the first, so it sees one
    // competence and has nothing to warn about.
    const std::vector<std::string> uma_valida = {chave("352412", 1), chave("352413", 2), chave("352400", 3)};
    const Caso casos[] = {
        {mistas, &PERFIL_MDFE, {"01-2025", "12-2024"}, aviso},
        {mistas, &PERFIL_CTE, {"01-2025", "12-2024"}, {}},
        // Months outside 01-12 are skipped by the MDF-e tab, taken by the CT-e tab (which never warns).
        {uma_valida, &PERFIL_MDFE, {"12-2024"}, {}},
        {uma_valida, &PERFIL_CTE, {"00-2024", "12-2024", "13-2024"}, {}},
        {{chave("352412", 1), chave("352412", 2)}, &PERFIL_MDFE, {"12-2024"}, {}},
        {{}, &PERFIL_MDFE, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(nome_perfil(*c.perfil));
        // A fresh list for each case, so lines from one case can't satisfy or spoil the next.
        std::vector<std::string> linhas;
        const auto competencias = verificar_competencias_do_lote(
            lote_de(c.chaves, *c.perfil), *c.perfil, [&](const std::string& l) { linhas.push_back(l); });
        EXPECT_EQ(competencias, c.competencias);
        EXPECT_EQ(linhas, c.linhas);
    }
}
