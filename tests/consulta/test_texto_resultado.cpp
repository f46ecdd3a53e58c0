// What one consulted key becomes: the result of a page reading, the batch's rule for MDF-e events,
// and the single-key result box of each tab.
#include "chaves_teste.h"
#include "core/consulta/resultado_chave.h"
#include "core/consulta/texto_resultado.h"

#include <gtest/gtest.h>

namespace arbenta::consulta {
namespace {

using teste::chave;

const std::string REGUA(50, '=');
const std::string TRACO(50, '-');

ResultadoChave com_mdfe(const std::vector<EventoMdfe>& eventos) {
    return resultado_da_extracao(PERFIL_MDFE, chave("352407"), ExtracaoMdfe::com_eventos(eventos));
}

// The reading's three ends for each tab: events (found, with the count), none (not found), a
// page that could not be read ("ERRO" with the reason, never "not found").
TEST(ResultadoChave, DaLeituraDaPagina) {
    const std::string k = chave("352407");
    auto r = com_mdfe({{"MDF-e Autorizado com CT-e", "1", "01/03/2024"}, {"MDF-e Cancelado", "2", ""}});
    EXPECT_EQ(r.chave, k);
    EXPECT_EQ(r.status, "COM MDF-E");
    EXPECT_EQ(r.mensagem, "2 MDF-e encontrado(s).");
    EXPECT_EQ(quantidade_eventos(r.eventos), 2u);

    r = resultado_da_extracao(PERFIL_MDFE, k, ExtracaoMdfe::com_eventos({}));
    EXPECT_EQ(r.status, "SEM MDF-E");
    EXPECT_EQ(r.mensagem, "Nenhum MDF-e vinculado à esta NF-e.");

    r = resultado_da_extracao(PERFIL_MDFE, k, ExtracaoMdfe::com_erro("navegador fechado"));
    EXPECT_EQ(r.status, "ERRO");
    EXPECT_EQ(r.mensagem, "navegador fechado");

    EventoCte cte = montar_evento_cte("135240000000001", InfoCte{"chave-cte", "", "", "", "", ""});
    r = resultado_da_extracao(PERFIL_CTE, k, ExtracaoCte::com_eventos({cte}));
    EXPECT_EQ(r.status, "COM CT-e");
    EXPECT_EQ(r.mensagem, "1 CT-e(s)");
    EXPECT_EQ(eventos_cte(r.eventos).size(), 1u);
    r = resultado_da_extracao(PERFIL_CTE, k, ExtracaoCte::com_eventos({}));
    EXPECT_EQ(r.status, "SEM CT-e");
    EXPECT_EQ(r.mensagem, "Nenhum CT-e Autorizado");
    r = resultado_da_extracao(PERFIL_CTE, k, ExtracaoCte::com_erro("sem link"));
    EXPECT_EQ(r.status, "ERRO");
    EXPECT_TRUE(eventos_cte(r.eventos).empty());
}

// A batch entry of the MDF-e tab keeps only "MDF-e Autorizado com CT-e"; none left is not found.
// The CT-e tab keeps what was found; results that are not finds stay as they are.
TEST(ResultadoChave, RegraDoLote) {
    auto r = resultado_para_lote(PERFIL_MDFE, com_mdfe({{"MDF-e Cancelado", "2", ""},
                                                        {"MDF-e Autorizado com CT-e (310620)", "1", "01/03/2024"}}));
    EXPECT_EQ(r.status, "COM MDF-E");
    EXPECT_EQ(r.mensagem, "1 MDF-e Autorizado com CT-e");
    ASSERT_EQ(eventos_mdfe(r.eventos).size(), 1u);
    EXPECT_EQ(eventos_mdfe(r.eventos)[0].protocolo, "1");

    r = resultado_para_lote(PERFIL_MDFE, com_mdfe({{"MDF-e Cancelado", "2", ""}, {"mdf-e autorizado com ct-e", "3", ""}}));
    EXPECT_EQ(r.status, "SEM MDF-E");
    EXPECT_EQ(r.mensagem, "Nenhum MDF-e Autorizado com CT-e");
    EXPECT_EQ(quantidade_eventos(r.eventos), 0u);

    ResultadoChave erro = resultado_inicial(PERFIL_MDFE, chave("352407"));
    erro.mensagem = "Tempo esgotado aguardando CAPTCHA/consulta.";
    EXPECT_EQ(resultado_para_lote(PERFIL_MDFE, erro).mensagem, erro.mensagem);

    const ResultadoChave cte = resultado_da_extracao(
        PERFIL_CTE, chave("352407"), ExtracaoCte::com_eventos({montar_evento_cte("1", InfoCte{"k", "", "", "", "", ""})}));
    EXPECT_EQ(resultado_para_lote(PERFIL_CTE, cte).mensagem, "1 CT-e(s)");
}

// The result boxes that are not the plain find: MDF-e rows of other kinds only, the not-found and
// failure texts of each tab, a CT-e without issuer name or with a key that is not 44 characters.
TEST(TextoResultado, CasosDaCaixaDeResultado) {
    const std::string k = chave("352407");
    EXPECT_EQ(texto_resultado_individual(PERFIL_MDFE, com_mdfe({{"MDF-e Cancelado", "2", ""}})),
              "=== MDF-e(s) ENCONTRADO(S) ===\nCHAVE: " + k + "\n" + REGUA + "\n\nNenhum evento 'MDF-e Autorizado com CT-e' encontrado.");

    // Oldest first; the one whose date cannot be read comes last and its reading is logged.
    std::vector<std::string> log;
    const std::string dois = texto_resultado_individual(
        PERFIL_MDFE,
        com_mdfe({{"MDF-e Autorizado com CT-e B", "2", "31/02/2024"}, {"MDF-e Autorizado com CT-e A", "1", "05/03/2024  às 10:00"}}),
        [&](const std::string& l) { log.push_back(l); });
    EXPECT_EQ(dois, "=== MDF-e(s) ENCONTRADO(S) ===\nCHAVE: " + k + "\n" + REGUA +
                        "\n\n📌 EVENTO....: MDF-e Autorizado com CT-e A\n📄 PROTOCOLO.: 1\n📅 DATA AUT..: 05/03/2024 10:00\n" +
                        TRACO + "\n📌 EVENTO....: MDF-e Autorizado com CT-e B\n📄 PROTOCOLO.: 2\n📅 DATA AUT..: 31/02/2024\n" +
                        TRACO + "\n\n⭐ MDF-e MAIS ANTIGO:\n   Evento: MDF-e Autorizado com CT-e A\n   Data: 05/03/2024 10:00\n"
                                "   Protocolo: 1");
    EXPECT_FALSE(log.empty());

    ResultadoChave sem = resultado_da_extracao(PERFIL_MDFE, k, ExtracaoMdfe::com_eventos({}));
    EXPECT_EQ(texto_resultado_individual(PERFIL_MDFE, sem), "CHAVE: " + k + "\n\nNenhum MDF-e vinculado encontrado para esta NF-e.");
    ResultadoChave erro = resultado_inicial(PERFIL_MDFE, k);
    erro.mensagem = "falhou <b>aqui</b>";
    EXPECT_EQ(texto_resultado_individual(PERFIL_MDFE, erro), "CHAVE: " + k + "\n\nErro na consulta:\nfalhou <b>aqui</b>");
    EXPECT_EQ(texto_resultado_individual(PERFIL_CTE, erro), "Erro: falhou <b>aqui</b>");
    EXPECT_EQ(texto_resultado_individual(PERFIL_CTE, resultado_da_extracao(PERFIL_CTE, k, ExtracaoCte::com_eventos({}))),
              "CHAVE NF-e: " + k + "\n\nNenhum CT-e Autorizado encontrado.");

    const EventoCte curto = montar_evento_cte("135240000000001", InfoCte{"3524 0312", "", "", "", "", ""});
    EXPECT_EQ(texto_resultado_individual(PERFIL_CTE, resultado_da_extracao(PERFIL_CTE, k, ExtracaoCte::com_eventos({curto}))),
              "=== CT-e AUTORIZADO ENCONTRADO ===\n\n🏷️ CT-e: 000000000\n🔑 Chave: 3524 0312\n📄 Protocolo: 135240000000001\n"
              "📅 Data: \n" + TRACO);
}

}  // namespace
}  // namespace arbenta::consulta
