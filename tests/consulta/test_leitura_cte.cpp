// The CT-e side of a consultation, from page sources: the protocol on the NF-e page, the XPath
// of its link, and the fields of the CT-e page.
#include "core/consulta/leitura_cte.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace arbenta::consulta {
namespace {

std::string tabela(const std::string& linhas) { return "<html><body><table>" + linhas + "</table></body></html>"; }

TEST(LeituraCte, ProtocoloDaLinhaDoCteAutorizado) {
    // The fixture: a nine-digit link passed over, an MDF-e row under another code, the first
    // CT-e row with a ten-or-more-digit link (blanks around the digits) wins over a later one.
    EXPECT_EQ(localizar_protocolo_cte(teste::ler_dados_teste("consulta/nfe_eventos_cte.html")), "3524000000001");

    struct Caso {
        std::string fonte;
        std::optional<std::string> esperado;
    };
    const Caso casos[] = {
        {tabela("<tr><td>ct-e autorizado 610600</td><td><a>1234567890</a></td></tr>"), "1234567890"},
        {tabela("<tr><td>CT-e Autorizado</td><td><a>1234567890</a></td></tr>"), std::nullopt},
        {tabela("<tr><td>CT-e Cancelado 610600</td><td><a>1234567890</a></td></tr>"), std::nullopt},
        {tabela("<tr><td>CT-e Autorizado 610600</td><td><a>12345 67890</a></td></tr>"), std::nullopt},
        {tabela("<tr><td>CT-e Autorizado 610600</td><td><a>１２３４５６７８９０</a></td></tr>"), std::nullopt},
        {tabela("<tr><td>CT-e Autorizado 610600</td><td><a>1234567890a</a><a>0987654321</a></td></tr>"), "0987654321"},
        {tabela("<tr><td>CT-e Autorizado 610600</td><td><a><span>12345</span> <b>67890</b></a></td></tr>"),
         "1234567890"},
        // Everything beneath the row counts, inner tables included: the words in an inner table
        // and the link in the outer row, or the words in the outer row and the link inside.
        {tabela("<tr><td><table><tr><td>CT-e Autorizado 610600</td></tr>"
                "<tr><td>Outro</td><td><a>1111111111</a></td></tr></table></td></tr>"),
         "1111111111"},
        {tabela("<tr><td><table><tr><td>CT-e</td></tr><tr><td>Autorizado</td></tr></table></td><td>610600</td>"
                "<td><a>2222222222</a></td></tr>"),
         "2222222222"},
        {tabela("<tr><td>CT-e Autorizado 610600</td><td><table><tr><td><div><a>3333333333</a></div></td></tr></table>"
                "</td></tr>"),
         "3333333333"},
        // Rows in document order, each once: the outer row comes first and its first link wins,
        // though the inner row passes the test on its own too.
        {tabela("<tr><td><a>4444444444</a></td><td><table><tr><td>CT-e Autorizado 610600</td>"
                "<td><a>5555555555</a></td></tr></table></td></tr>"),
         "4444444444"},
        // A passing outer row whose only protocol link lies after it: the later row gives it.
        {tabela("<tr><td>CT-e Autorizado 610600</td><td><a>123</a></td></tr>"
                "<tr><td>CT-e Autorizado 610600</td><td><a>6666666666</a></td></tr>"),
         "6666666666"},
        // The words are tested in the row's text, its pieces joined by a blank.
        {tabela("<tr><td>CT-</td><td>e Autorizado 610600</td><td><a>7777777777</a></td></tr>"), std::nullopt},
        {tabela("<tr><td>ct-e autor\u0131zado 610600</td><td><a>8888888888</a></td></tr>"), "8888888888"},
        {"<p>CT-e Autorizado 610600 <a>1234567890</a></p>", std::nullopt},
        {"<script>'<tr><td>CT-e Autorizado 610600<a>1234567890</a>'</script>", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fonte);
        EXPECT_EQ(localizar_protocolo_cte(c.fonte), c.esperado);
    }
}

TEST(LeituraCte, XPathSoDeProtocoloDeDigitos) {
    EXPECT_EQ(xpath_link_protocolo("3524000000001", true), "//a[text()='3524000000001']");
    EXPECT_EQ(xpath_link_protocolo("3524000000001", false), "//a[contains(text(),'3524000000001')]");
    for (const std::string ruim : {"", "123456789", "1234567890' or '1'='1", "12345 67890", "１２３４５６７８９０"}) {
        SCOPED_TRACE(ruim);
        EXPECT_FALSE(protocolo_valido(ruim));
        EXPECT_THROW(xpath_link_protocolo(ruim, true), std::invalid_argument);
    }
}

TEST(LeituraCte, CamposDaPaginaDoCtePelosRotulos) {
    const InfoCte info = extrair_chave_cte_do_html(teste::ler_dados_teste("consulta/cte_detalhe.html"));
    // The later "Chave de Acesso CT-e" replaces the first "Chave de Acesso", separators kept;
    // "Data da autorização" replaces what "Data Evento" filled, its value found further on; the
    // CNPJ and IE of the issuer's row only.
    EXPECT_EQ(info.chave_cte, "3524 0312 3456 7800 0190 5700 1000 0001 2310 0001 2345");
    EXPECT_EQ(info.data, "05/03/2024 14:22:10");
    EXPECT_EQ(info.emitente, "TRANSPORTES EXEMPLO LTDA");
    EXPECT_EQ(info.cnpj_emitente, "12.345.678/0001-90");
    EXPECT_EQ(info.ie_emitente, "123456789");
    EXPECT_EQ(info.modal, "Rodoviário");
}

TEST(LeituraCte, RegrasDosRotulos) {
    struct Caso {
        std::string fonte;
        InfoCte esperado;
    };
    const auto v = [](const std::string& rotulo, const std::string& valor) {
        return "<label>" + rotulo + "</label><p class=linha>" + valor + "</p>";
    };
    const Caso casos[] = {
        // Only "Chave de Acesso" labels: the first one's value.
        {v("Chave de Acesso", "A") + v("Chave de Acesso", "B"), {"A", "", "", "", "", ""}},
        // An empty value leaves the field open to later labels.
        {v("Chave de Acesso", " ") + v("Chave de Acesso", "B") + v("Data Evento", "") + v("Data Evento", "D"),
         {"B", "D", "", "", "", ""}},
        // Overwriting labels: the last one wins.
        {v("Nome do Emitente", "X") + v("Modal", "Aéreo") + v("Nome do Emitente", "Y"), {"", "", "Y", "", "", "Aéreo"}},
        // Letter case counts; a label without a value after it is skipped.
        {v("chave de acesso", "Z") + v("Data da Autorização", "W") + "<label>Modal</label>", {"", "", "", "", "", ""}},
        // CNPJ and IE: exactly those, in a row naming "CT-e" or "Emitente".
        {"<table><tr><td>Dados do CT-e</td><td>" + v("CNPJ", "1") + v("IE", "2") + "</td></tr></table>" + v("CNPJ ", "3"),
         {"", "", "", "1", "2", ""}},
        {"<table><tr><td>Remetente</td><td>" + v("CNPJ", "1") + "</td></tr></table>" + v("CNPJ", "2") +
             v("CNPJ do Emitente", "3"),
         {"", "", "", "", "", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fonte);
        const InfoCte i = extrair_chave_cte_do_html(c.fonte);
        EXPECT_EQ(i.chave_cte, c.esperado.chave_cte);
        EXPECT_EQ(i.data, c.esperado.data);
        EXPECT_EQ(i.emitente, c.esperado.emitente);
        EXPECT_EQ(i.cnpj_emitente, c.esperado.cnpj_emitente);
        EXPECT_EQ(i.ie_emitente, c.esperado.ie_emitente);
        EXPECT_EQ(i.modal, c.esperado.modal);
    }
}

TEST(LeituraCte, ChaveDe44DigitosNoTextoDaPagina) {
    // A 44-digit number inside a script, a 45-digit run and a run touching a letter are passed
    // over; the key standing alone in the text is taken.
    EXPECT_EQ(extrair_chave_cte_do_html(teste::ler_dados_teste("consulta/cte_sem_rotulos.html")).chave_cte,
              "35240312345678000190570010000001231000012345");
    const std::string k = "35240312345678000190570010000001231000012345";
    struct Caso {
        std::string fonte;
        std::string esperado;
    };
    const Caso casos[] = {
        {"<p>" + k + "</p>", k},
        {"<p>" + k + "_</p>", ""},
        {"<p>é" + k + "</p>", ""},
        {"<p>" + k.substr(0, 43) + "</p>\n<p>" + k + "</p>", k},
        {"<p>" + k.substr(0, 22) + "<b>" + k.substr(22) + "</b></p>", k},  // page text joins the pieces
        {"<p>-" + k + "-</p>", k},
        {"<!-- " + k + " --><style>/*" + k + "*/</style>", ""},
        {"", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fonte);
        EXPECT_EQ(extrair_chave_cte_do_html(c.fonte).chave_cte, c.esperado);
    }
}

// Thousands of labels in one row made the page reader quadratic (each label walked up to its row
// and joined the row's whole text again); rows inside rows, each read with all it holds, must not
// make the protocol search so. Not a speed check: a reader quadratic in the first page takes
// over twenty minutes, so a bound this generous tells the two apart on the busiest machine.
TEST(LeituraCte, PaginasHostisEmTempoLinear) {
    const auto inicio = std::chrono::steady_clock::now();
    {
        constexpr int rotulos = 200000;
        std::string fonte = "<table><tr><td>Emitente</td><td>";
        for (int i = 0; i < rotulos; ++i) {
            fonte += "<label>CNPJ</label><p class=linha>" + std::to_string(10000000 + i) + "</p>";
        }
        fonte += "</td></tr></table>";
        EXPECT_EQ(extrair_chave_cte_do_html(fonte).cnpj_emitente, std::to_string(10000000 + rotulos - 1));
    }
    {
        // The outermost row passes the test, and its first protocol link is the innermost one.
        constexpr int niveis = 2000;
        constexpr int links_por_linha = 20;
        std::string fonte;
        for (int i = 0; i < niveis; ++i) {
            fonte += "<table><tr><td>CT-e Autorizado 610600 texto da linha " + std::to_string(i) + "</td><td>";
            for (int k = 0; k < links_por_linha; ++k) fonte += "<a>12345</a>";
        }
        fonte += "<a>1234567890</a>";
        EXPECT_EQ(localizar_protocolo_cte(fonte), "1234567890");
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(), 300.0);
}

}  // namespace
}  // namespace arbenta::consulta
