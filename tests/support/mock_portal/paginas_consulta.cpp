/*
 * Builds the HTML of a mock NF-e portal's consultation by access key: the key form, the result,
 * the detailed note and the CT-e page. The functions keep no state; what a page shows depends only
 * on the key and the NotaPortal or CteDaNota passed in. The key form posts to its own path, and
 * from the result onwards the key travels as "?chave=" in each address. The event table, with its
 * link to the CT-e, is on the result page or one step later on the detail page, depending on the
 * note.
 */
#include "paginas_consulta.h"

#include "servidor_http.h"

namespace arbenta::teste {

namespace {

// Only the title is escaped here. The body goes in as markup, so callers must escape the values
// they put in it.
std::string documento(const std::string& titulo, const std::string& corpo) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapar_html(titulo) + "</title></head><body>" +
           "<div class=\"menu\"><a href=\"/\">Início</a> | <a href=\"/servicos/NFENC/SSL/ASLibrary/Login\">Login</a></div>" +
           corpo + "</body></html>";
}

// For plain text only: markup would be escaped and shown as text, which is why the cell with the
// CT-e link is written by hand.
std::string celula(const std::string& t) { return "<td>" + escapar_html(t) + "</td>"; }

// The authorisation row is fixed, so a note without events still gives a table with one data row.
// MDF-e events follow in the order of the vector, and the CT-e comes last.
std::string tabela_eventos(const std::string& chave, const NotaPortal& nota) {
    std::string t = "<h3>Eventos e Serviços</h3><table class=\"eventos\"><tr><th>Evento</th><th>Protocolo</th>"
                    "<th>Data/Hora</th></tr>"
                    "<tr><td>Autorização de Uso</td><td>129240000000001</td><td>01/03/2024 10:00:00</td></tr>";
    for (const auto& e : nota.eventos_mdfe) t += "<tr>" + celula(e.evento) + celula(e.protocolo) + celula(e.data) + "</tr>";
    if (nota.cte) {
        // The protocol number is the link text. With nova_janela the CT-e opens in another window
        // and the result stays open; without it the CT-e replaces the current page.
        t += "<tr><td>CT-e Autorizado (610600)</td><td><a href=\"" + escapar_html(caminho_cte(chave)) + "\"" +
             (nota.cte->nova_janela ? " target=\"_blank\"" : "") + ">" + escapar_html(nota.cte->protocolo) + "</a></td>" +
             celula(nota.cte->data) + "</tr>";
    }
    return t + "</table>";
}

std::string dados_nfe(const std::string& chave) {
    return "<h2>Dados da NF-e</h2><table class=\"dados\"><tr><td>Chave de Acesso</td>" + celula(chave) +
           "</tr><tr><td>Situação Atual</td><td>Autorizada</td></tr></table>";
}

}  // namespace

NotaPortal nota_com_documentos() {
    NotaPortal n;
    // An authorisation followed by a cancellation, with dates in two forms: one with "às" and an
    // offset, the other with neither.
    n.eventos_mdfe = {{"MDF-e Autorizado com CT-e (310620)", "929240000000002", "02/03/2024 às 11:00:00-03:00"},
                      {"MDF-e Cancelado (110111)", "929240000000003", "03/03/2024 12:00:00"}};
    n.cte = CteDaNota{};
    return n;
}

// These three join the key without URL encoding, which suits a key made of digits.
std::string caminho_resultado(const std::string& chave) { return std::string(CAMINHO_RESULTADO_CHAVE) + "?chave=" + chave; }
std::string caminho_detalhe(const std::string& chave) { return std::string(CAMINHO_DETALHE_NFE) + "?chave=" + chave; }
std::string caminho_cte(const std::string& chave) { return std::string(CAMINHO_CTE) + "?chave=" + chave; }

// atraso matters only when automatico is true; otherwise the form waits for its button.
std::string html_pagina_chave(bool automatico, std::chrono::milliseconds atraso) {
    std::string corpo =
        "<h1>Consulta da NF-e por chave de acesso</h1>"
        "<p>Informe a chave de acesso de 44 dígitos. A consulta mostra os dados do Emitente e do Destinatário "
        "e os eventos da nota (MDF-e, CT-e / CTE).</p>"
        "<form id=\"form_consulta\" method=\"post\" action=\"" + std::string(CAMINHO_CONSULTA_CHAVE) + "\">"
        "<p><input type=\"text\" id=\"txt_chave_acesso\" name=\"txt_chave_acesso\" size=\"50\"></p>"
        "<p><label><input type=\"checkbox\" id=\"captcha_consulta\" name=\"captcha\" value=\"ok\"> Não sou um robô"
        "</label></p><p><input type=\"submit\" id=\"btnConsultar\" value=\"Consultar\"></p></form>";
    // The script looks at the field every 100 ms and counts digits only, so spaces in the key do
    // no harm. enviado is set before the delay starts, otherwise later polls would submit again.
    // With atraso at 1500 the form goes about 1.5 to 1.6 s after the 44th digit.
    if (automatico) {
        // Plays the user: solves the captcha and presses "Consultar" a moment after the key is in.
        corpo += "<script>(function(){var enviado=false;setInterval(function(){"
                 "var v=document.getElementById('txt_chave_acesso').value.replace(/[^0-9]/g,'');"
                 "if(v.length===44&&!enviado){enviado=true;setTimeout(function(){"
                 "document.getElementById('captcha_consulta').checked=true;"
                 "document.getElementById('form_consulta').submit();}," +
                 std::to_string(atraso.count()) + ");}},100);})();</script>";
    }
    return documento("NFENC - Consulta por Chave de Acesso", corpo);
}

std::string html_resultado(const std::string& chave, const NotaPortal& nota) {
    std::string corpo = dados_nfe(chave);
    if (nota.sem_botao_detalhada) {
        corpo += tabela_eventos(chave, nota);
    } else {
        // A GET form with the hidden key leads to the same address as caminho_detalhe(chave). The
        // button has no name, so it adds nothing to the query.
        corpo += "<form method=\"get\" action=\"" + std::string(CAMINHO_DETALHE_NFE) +
                 "\"><input type=\"hidden\" name=\"chave\" value=\"" + escapar_html(chave) +
                 "\"><input type=\"submit\" id=\"btnNFEDetalhada\" value=\"NF-e Detalhada\"></form>";
    }
    return documento("NFENC - Resultado da Consulta", corpo);
}

std::string html_detalhe(const std::string& chave, const NotaPortal& nota) {
    return documento("NF-e Detalhada", dados_nfe(chave) + tabela_eventos(chave, nota));
}

// Written without documento(), so this page has no menu. The labels are not escaped because they
// are fixed texts; the values are.
std::string html_cte(const CteDaNota& cte) {
    auto campo = [](const std::string& rotulo, const std::string& valor) {
        return "<div class=\"campo\"><label>" + rotulo + "</label><p class=\"linha\">" + escapar_html(valor) + "</p></div>";
    };
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>CT-e Detalhado</title></head><body>"
           "<h2>Conhecimento de Transporte Eletrônico</h2>" +
           campo("Chave de Acesso CT-e", cte.chave) + campo("Data da autorização", cte.data) +
           campo("Nome do Emitente", cte.emitente) + "</body></html>";
}

}  // namespace arbenta::teste
