/*
 * Plays the NF-e portal for the tests: login, the recipient and issuer queries with their
 * spreadsheet, and the public key query with its result, detail and CT-e pages. Handlers copy the
 * settings under the mutex, record what arrived and answer from the copy; the detail page alone
 * changes a setting, its count of forced logins. The key query runs from the key page by redirect
 * to the result, then to the detail page, which may send the browser through the login and back by
 * ReturnUrl. Tests can add pages and downloads of their own as further routes.
 */
#include "portal_falso.h"

#include "paginas_portal.h"

#include "core/empresa.h"

#include <cctype>

namespace arbenta::teste {

namespace {

// For bodies that are already whole documents, as the html_ functions give; resposta_html() is
// used where there is only a title and a body.
RespostaHttp bruto(std::string corpo) {
    RespostaHttp r;
    r.corpo = std::move(corpo);
    return r;
}

// A query value: every character but letters and digits as %XX ("/" as %2F).
std::string codificar_url(const std::string& s) {
    // Used for a path placed inside another address: its own "?", "=" or "&" would otherwise be
    // read as part of the outer query.
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    // unsigned char matters twice: std::isalnum is undefined for negative values, and the shift
    // below must give an index from 0 to 15.
    for (unsigned char c : s) {
        if (std::isalnum(c)) {
            r += static_cast<char>(c);
        } else {
            r += '%';
            // High half first, then low half: "=" is 0x3D, so it becomes "%3D".
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    return r;
}

}  // namespace

// Handlers capture this, so the portal must stay at its address while its server runs.
PortalFalso::PortalFalso(int porta) : servidor_(porta) {
    servidor_.rota("*", CAMINHO_LOGIN_NFE, [this](const RequisicaoHttp& r) { return pagina_login(r); });
    servidor_.rota("*", CAMINHO_CONSULTA_DESTINATARIO,
                   [this](const RequisicaoHttp& r) { return consulta(r, "destinatario"); });
    servidor_.rota("*", CAMINHO_CONSULTA_EMITENTE, [this](const RequisicaoHttp& r) { return consulta(r, "emitente"); });
    definir_pagina(CAMINHO_INICIO_NFE, "NFENC - Início", "<p>Bem-vindo ao portal.</p>");
    servidor_.rota("*", CAMINHO_CONSULTA_CHAVE, [this](const RequisicaoHttp& r) { return consulta_chave(r); });
    servidor_.rota("GET", CAMINHO_RESULTADO_CHAVE, [this](const RequisicaoHttp& r) {
        const std::string chave = valor_de(r.parametros(), "chave");
        return bruto(html_resultado(chave, nota(chave)));
    });
    servidor_.rota("GET", CAMINHO_DETALHE_NFE, [this](const RequisicaoHttp& r) { return detalhe(r); });
    servidor_.rota("GET", CAMINHO_CTE, [this](const RequisicaoHttp& r) {
        // "chave" is looked up as the NF-e's key, not the CT-e's. A note without a CT-e still gets
        // a page, filled with CteDaNota's default values.
        const NotaPortal n = nota(valor_de(r.parametros(), "chave"));
        return bruto(html_cte(n.cte.value_or(CteDaNota{})));
    });
    servidor_.rota("GET", CAMINHO_PAGINA_LENTA, [](const RequisicaoHttp&) {
        RespostaHttp r;
        // The markup stops before the body is closed, so the browser receives the start of a page
        // and not its end.
        r.corpo = "<!DOCTYPE html><html><head><title>Carregando</title></head><body><p>Carregando...</p>";
        r.pendurar = true;
        return r;
    });
}

// Clears the records and restarts the count of forced logins from c. Pages and downloads added
// through the definir_ methods are routes of the server and are not touched.
void PortalFalso::configurar(const ConfigPortal& c) {
    std::lock_guard l(mutex_);
    config_ = c;
    logins_.clear();
    filtros_.clear();
    consultas_.clear();
    planilhas_ = 0;
}

// Locks mutex_, which is not recursive, so neither this nor nota() may be called while it is held.
// The copy's relogins_detalhada shows how many forced logins are left.
ConfigPortal PortalFalso::config() const {
    std::lock_guard l(mutex_);
    return config_;
}

void PortalFalso::definir_pagina(const std::string& caminho, const std::string& titulo, const std::string& corpo) {
    definir_html(caminho, pagina_html(titulo, corpo));
}

void PortalFalso::definir_html(const std::string& caminho, const std::string& conteudo) {
    // The content is captured by value because the handler runs long after the caller's string may
    // be gone.
    servidor_.rota("GET", caminho, [conteudo](const RequisicaoHttp&) {
        RespostaHttp r;
        r.corpo = conteudo;
        return r;
    });
}

void PortalFalso::definir_download(const std::string& caminho, const std::string& nome, const std::string& bytes,
                                   int pedacos, std::chrono::milliseconds pausa) {
    // [=] copies the strings behind the reference parameters too, so the handler does not depend
    // on the caller's arguments. These downloads are not counted in planilhas_.
    servidor_.rota("GET", caminho, [=](const RequisicaoHttp&) {
        RespostaHttp r;
        r.tipo = "application/octet-stream";
        r.corpo = bytes;
        r.pedacos = pedacos;
        r.pausa = pausa;
        r.cabecalhos.push_back({"Content-Disposition", "attachment; filename=\"" + nome + "\""});
        return r;
    });
}

std::vector<LoginRecebido> PortalFalso::logins() const {
    std::lock_guard l(mutex_);
    return logins_;
}

std::vector<FiltroRecebido> PortalFalso::filtros() const {
    std::lock_guard l(mutex_);
    return filtros_;
}

std::vector<std::string> PortalFalso::consultas() const {
    std::lock_guard l(mutex_);
    return consultas_;
}

// An entry for the exact key wins over nota_padrao, and with neither the note is empty: no events
// and no CT-e. nota_padrao is called from the copy with the lock free, so it may use the portal's
// getters.
NotaPortal PortalFalso::nota(const std::string& chave) const {
    const ConfigPortal c = config();
    if (auto it = c.notas.find(chave); it != c.notas.end()) return it->second;
    if (c.nota_padrao) return c.nota_padrao(chave);
    return {};
}

RespostaHttp PortalFalso::consulta_chave(const RequisicaoHttp& r) {
    const ConfigPortal c = config();
    if (r.metodo == "POST") {
        const auto f = r.formulario();
        const std::string chave = somente_digitos(valor_de(f, "txt_chave_acesso"));
        // A POST that fails either test leaves no record and gets the key page again, without a
        // message.
        if (chave.size() == 44 && valor_de(f, "captcha") == "ok") {
            {
                std::lock_guard l(mutex_);
                consultas_.push_back(chave);
            }
            // A redirect instead of the page itself gives the result its own address, and
            // reloading it adds nothing to consultas_.
            return resposta_redirecionar(caminho_resultado(chave));
        }
    }
    return bruto(html_pagina_chave(c.consulta_automatica, c.atraso_consulta));
}

RespostaHttp PortalFalso::detalhe(const RequisicaoHttp& r) {
    const std::string chave = valor_de(r.parametros(), "chave");
    {
        std::lock_guard l(mutex_);
        // Works on config_ itself, since a copy would lose the countdown. Test and decrement share
        // one lock, so two requests cannot both use the last forced login. With 2 set, the first
        // two requests go to the login and the third shows the page.
        if (config_.relogins_detalhada > 0) {
            --config_.relogins_detalhada;
            return resposta_redirecionar(std::string(CAMINHO_LOGIN_NFE) + "?ReturnUrl=" + codificar_url(caminho_detalhe(chave)));
        }
    }
    // Outside the locked block because nota() takes the same mutex through config().
    return bruto(html_detalhe(chave, nota(chave)));
}

int PortalFalso::planilhas_enviadas() const {
    std::lock_guard l(mutex_);
    return planilhas_;
}

RespostaHttp PortalFalso::pagina_login(const RequisicaoHttp& r) {
    const ConfigPortal c = config();
    if (r.metodo == "POST") {
        const auto f = r.formulario();
        {
            std::lock_guard l(mutex_);
            // Recorded before the outcome is decided, so refused logins appear in logins() too.
            logins_.push_back({valor_de(f, "PHCentro_userLogin"), valor_de(f, "PHCentro_userPass")});
        }
        const bool captcha_ok = !c.exigir_captcha_login || valor_de(f, "captcha") == "ok";
        // Acceptance depends on the settings and the captcha, not on the user or password. A
        // refusal falls through to the form, with no message.
        if (c.login_aceito && captcha_ok) {
            // A configured destination takes precedence over ReturnUrl.
            if (c.destino_apos_login) return resposta_redirecionar(*c.destino_apos_login);
            // Still present on the POST because the form's action repeats the query the page was
            // opened with, also after a refused attempt.
            std::string destino = valor_de(r.parametros(), "ReturnUrl");
            // The empty test must come first, as front() on an empty string is undefined. A
            // missing value or one such as "inicio" leads to "/".
            if (destino.empty() || destino.front() != '/') destino = "/";
            return resposta_redirecionar(destino);
        }
    }
    // The button sits under a transparent overlay: a native click lands on the overlay.
    const std::string corpo = formulario_aslibrary(
        std::string(CAMINHO_LOGIN_NFE) + "?" + r.consulta, c.login_pre_preenchido, c.senha_pre_preenchida,
        "<p><label><input type=\"checkbox\" id=\"captcha_login\" name=\"captcha\" value=\"ok\"> Não sou um robô"
        "</label></p>");
    return resposta_html("SEFAZ-BA - Login", corpo);
}

RespostaHttp PortalFalso::consulta(const RequisicaoHttp& r, const std::string& tipo) {
    const ConfigPortal c = config();
    const std::string caminho = tipo == "destinatario" ? CAMINHO_CONSULTA_DESTINATARIO : CAMINHO_CONSULTA_EMITENTE;
    const auto f = r.formulario();
    // Must come before the filter branch: the spreadsheet button posts to the same path, and its
    // request would otherwise be recorded as a filter with empty fields.
    if (r.metodo == "POST" && valor_de(f, "acao") == "planilha") {
        {
            std::lock_guard l(mutex_);
            // Counts requests, including those answered below with a plain page because no file
            // name is set.
            ++planilhas_;
        }
        if (c.nome_planilha.empty()) return resposta_html("NFENC - Planilha", "<p>Nenhuma planilha.</p>");
        RespostaHttp d;
        d.tipo = "text/csv";
        d.corpo = c.bytes_planilha;
        d.pedacos = c.pedacos_planilha;
        d.pausa = c.pausa_planilha;
        d.cabecalhos.push_back({"Content-Disposition", "attachment; filename=\"" + c.nome_planilha + "\""});
        return d;
    }
    bool filtrado = false;
    if (r.metodo == "POST") {
        FiltroRecebido filtro{tipo, valor_de(f, "filtro"), valor_de(f, "txtPeriodoInicial"), valor_de(f, "txtPeriodoFinal")};
        {
            std::lock_guard l(mutex_);
            filtros_.push_back(filtro);
        }
        // Only the period option, "3", leads to results; "1" is recorded but finds nothing. The
        // two dates are recorded as sent and not checked, and a missing captcha leaves a record
        // without results.
        filtrado = filtro.filtro == "3" && (!c.exigir_captcha_filtro || valor_de(f, "captcha") == "ok");
    }
    std::string corpo = "<h1>Consulta de NF-e (" + tipo + ")</h1>"
                        "<form method=\"post\" action=\"" + caminho + "\">"
                        "<p><label><input type=\"radio\" name=\"filtro\" id=\"rbt_filtro1\" value=\"1\" checked> "
                        "Chave</label> <label><input type=\"radio\" name=\"filtro\" id=\"rbt_filtro3\" value=\"3\">"
                        " Período</label></p>"
                        "<p><input type=\"text\" id=\"txtPeriodoInicial\" name=\"txtPeriodoInicial\" value=\"dd/mm/aaaa\">"
                        " a <input type=\"text\" id=\"txtPeriodoFinal\" name=\"txtPeriodoFinal\" value=\"dd/mm/aaaa\"></p>"
                        "<p><label><input type=\"checkbox\" id=\"captcha_filtro\" name=\"captcha\" value=\"ok\"> "
                        "Captcha</label></p>"
                        "<p><input type=\"submit\" id=\"AplicarFiltro\" name=\"AplicarFiltro\" value=\"Aplicar\"></p>"
                        "</form>";
    // The spreadsheet button exists only in the answer to an accepted filter, 1500px below the
    // form. The form above it is back at its starting values, with "Chave" selected.
    if (filtrado) {
        corpo += "<div style=\"margin-top:1500px\"><p>Notas encontradas.</p>"
                 "<form method=\"post\" action=\"" + caminho + "\"><input type=\"hidden\" name=\"acao\" "
                 "value=\"planilha\"><input type=\"submit\" id=\"btn_GerarPlanilha\" value=\"Gerar Planilha\">"
                 "</form></div>";
    }
    return resposta_html(tipo == "destinatario" ? "NFENC - Consulta Destinatário" : "NFENC - Consulta Emitente", corpo);
}

}  // namespace arbenta::teste
