// The MDF-e rows of an NF-e detail page, from fixture pages.
#include "core/consulta/leitura_mdfe.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arbenta::consulta {
namespace {

struct Leitura {
    std::vector<EventoMdfe> eventos;
    std::vector<std::string> linhas;
};

Leitura ler(const std::string& fonte) {
    Leitura r;
    r.eventos = ler_eventos_mdfe(fonte, [&](const std::string& l) { r.linhas.push_back(l); });
    return r;
}

std::vector<std::string> campos(const std::vector<EventoMdfe>& eventos) {
    std::vector<std::string> r;
    for (const auto& e : eventos) r.push_back(e.evento + " | " + e.protocolo + " | " + e.data);
    return r;
}

TEST(LeituraMdfe, EventosDaPaginaEmOrdemComSuasLinhasDeLog) {
    const Leitura r = ler(teste::ler_dados_teste("consulta/nfe_eventos_mdfe.html"));
    // Header cells are no data cells; a row with two cells has no date; the inner table's row
    // comes once, in its place; a script's text does not make a row an MDF-e row.
    EXPECT_EQ(campos(r.eventos), (std::vector<std::string>{
                                     "MDF-e Autorizado com CT-e | 929240000000002 | 05/03/2024 às 14:22:10-03:00",
                                     "MDF-e Cancelado | 929240000000003 | 04/03/2024 09:15",
                                     "MDF-e Autorizado com CT-e - Rodoviário | 929240000000004 | 02/03/2024",
                                     "Manifesto Eletrônico de Documentos Fiscais |  | ",
                                     "Encerramento do mdfe | 929240000000005 | ",
                                     "MDF-e Autorizado com CT-e | 929240000000006 | 03/03/2024 08:00:00",
                                     "mdf-e autorizado com ct-e | 929240000000008 | 31/02/2024",
                                 }));
    ASSERT_EQ(r.linhas.size(), 9u);
    EXPECT_EQ(r.linhas.front(), "📄 Tabelas encontradas: 3");
    EXPECT_EQ(r.linhas[1], "✅ MDF-e localizado: MDF-e Autorizado com CT-e");
    EXPECT_EQ(r.linhas[4], "✅ MDF-e localizado: Manifesto Eletrônico de Documentos Fiscais");
    EXPECT_EQ(r.linhas.back(), "✅ Total de MDF-e encontrados: 7");
}

TEST(LeituraMdfe, PaginasSemEventos) {
    for (const std::string fonte : {"<html><body><p>MDF-e Autorizado com CT-e</p></body></html>", "",
                                    "<table><tr><td>Autorização de Uso</td><td>1</td></tr></table>"}) {
        SCOPED_TRACE(fonte);
        const Leitura r = ler(fonte);
        EXPECT_TRUE(r.eventos.empty());
        ASSERT_EQ(r.linhas.size(), 2u);
        EXPECT_EQ(r.linhas[1], "ℹ️ Nenhum MDF-e localizado na página.");
    }
    EXPECT_EQ(ler("<p>MDF</p>").linhas.front(), "📄 Tabelas encontradas: 0");
}

TEST(LeituraMdfe, LinhaDeTabelaExternaComTabelaInternaUmaVezCadaUma) {
    // The outer row names a manifesto itself and holds an inner table with one MDF-e row: each
    // row gives its own event from its own cells, in page order.
    const Leitura r = ler(
        "<table><tr><td>Manifesto</td><td><table><tr><td>MDF-e Encerrado</td><td>2</td><td>01/01/2024</td></tr>"
        "<tr><td>Outro</td></tr></table></td><td>10/01/2024</td></tr>"
        "<tr><td>MDFE</td><td>3</td></tr></table>");
    EXPECT_EQ(campos(r.eventos), (std::vector<std::string>{"Manifesto |  | 10/01/2024", "MDF-e Encerrado | 2 | 01/01/2024",
                                                           "MDFE | 3 | "}));
}

}  // namespace
}  // namespace arbenta::consulta
