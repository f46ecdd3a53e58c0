/*
 * Plays the e-Fiscalização portal for browser tests: routes set up in the constructor answer with
 * generated pages whose scripts delay or hide controls as a slow site would. A request takes a
 * copy of the settings, records what it received and then builds its answer, while the test reads
 * the records through the getters. Settings and records share one mutex, held only for short
 * copies and updates. A login leads to the main page by redirect, but no session is kept, so the
 * inner pages answer in whatever order a test opens them.
 */
#include "portal_efiscalizacao.h"

namespace arbenta::teste {

namespace {

// The portal's menus, on every page behind the login. Only "Relatórios" and "Controle de Acesso"
// show at first; each menu shows its links when clicked.
std::string menu() {
    // The std::string around the first literal makes the following + operators join strings. The
    // inconsistency link needs three clicks in order (Controle de Acesso, Fiscalização,
    // Contribuinte), since each block lies inside the one before. alternar() reads the inline
    // style, so every block must start with an inline display:none for its first click to open it.
    return std::string(
               "<div id=\"menu\">"
               "<a href=\"#\" id=\"menu_relatorios\" onclick=\"alternar('sub_relatorios'); return false;\">Relatórios</a>"
               "<div id=\"sub_relatorios\" style=\"display:none\">"
               "<a href=\"") + CAMINHO_EFISC_DAE + "\">DAE Anual</a> <a href=\"" + CAMINHO_EFISC_RESUMO +
           "\">Resumo Fiscal</a> <a href=\"" + CAMINHO_EFISC_EXTRATO +
           "\">Extrato de Débitos</a></div>"
           " <a href=\"#\" id=\"menu_acesso\" onclick=\"alternar('sub_acesso'); return false;\">Controle de Acesso</a>"
           "<div id=\"sub_acesso\" style=\"display:none\">"
           "<a href=\"#\" onclick=\"alternar('sub_fiscalizacao'); return false;\">Fiscalização</a>"
           "<div id=\"sub_fiscalizacao\" style=\"display:none\">"
           "<a href=\"#\" onclick=\"alternar('sub_contribuinte'); return false;\">Contribuinte</a>"
           "<div id=\"sub_contribuinte\" style=\"display:none\"><a href=\"" + CAMINHO_EFISC_INCONSISTENCIAS +
           "\">Consulta de Inconsistências</a></div></div></div></div>"
           "<script>function alternar(id) { var e = document.getElementById(id);"
           " e.style.display = e.style.display === 'none' ? 'block' : 'none'; }</script>";
}

// Puts the menus and a heading around a page behind the login. Only the heading is escaped here;
// corpo is inserted as HTML, so a caller must escape request values itself, as resumo() does with
// the suffix.
RespostaHttp interna(const std::string& titulo, const std::string& corpo) {
    return resposta_html(titulo, menu() + "<h1>" + escapar_html(titulo) + "</h1>" + corpo);
}

// A bare number of milliseconds, the unit setTimeout expects in the page scripts.
std::string ms(std::chrono::milliseconds t) { return std::to_string(t.count()); }

}  // namespace

std::string pdf_de_teste() {
    // The four bytes above 0x7F in the second line mark the file as binary for programs that guess
    // the type.
    std::string r = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj << /Type /Catalog >> endobj\n";
    // 37 is odd, so any 256 steps in a row produce every byte value once (11, 48, 85 and so on).
    // Zero bytes and line ends are among them, so a transfer that stops at a zero or converts line
    // ends changes the content and shows up in a comparison.
    for (int i = 0; i < 4000; ++i) r += static_cast<char>((i * 37 + 11) % 256);
    r += "\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    return r;
}

// The routes that use settings or records capture this, so the object must stay at its address
// while the server answers. Pages that tell GET from POST are registered with "*" and look at the
// method themselves.
PortalEfiscalizacaoFalso::PortalEfiscalizacaoFalso(int porta) : servidor_(porta) {
    servidor_.rota("*", CAMINHO_EFISC_LOGIN, [this](const RequisicaoHttp& r) { return login(r, false); });
    servidor_.rota("*", CAMINHO_EFISC_LOGIN_COPIA, [this](const RequisicaoHttp& r) { return login(r, true); });
    servidor_.rota("GET", CAMINHO_EFISC_PRINCIPAL, [](const RequisicaoHttp&) {
        return interna("e-Fiscalização - Página Inicial", "<p>Bem-vindo ao ambiente do contribuinte.</p>");
    });
    // menu() has no link to this page or to the credential page below; a test opens them by their
    // address.
    servidor_.rota("GET", CAMINHO_EFISC_DTE, [](const RequisicaoHttp&) {
        return interna("Caixa de Mensagens DTE", "<p>Nenhuma mensagem nova.</p>");
    });
    servidor_.rota("GET", CAMINHO_EFISC_CREDENCIAMENTO, [](const RequisicaoHttp&) {
        return interna("Alteração de Credenciamento", "<p>E-mail de credenciamento: <input id=\"email\"></p>");
    });
    servidor_.rota("GET", CAMINHO_EFISC_EXTRATO, [](const RequisicaoHttp&) {
        return interna("Extrato de Débitos", "<p>Nenhum débito em aberto.</p>");
    });
    servidor_.rota("*", CAMINHO_EFISC_INCONSISTENCIAS, [this](const RequisicaoHttp& r) { return inconsistencias(r); });
    servidor_.rota("*", CAMINHO_EFISC_RESUMO, [this](const RequisicaoHttp& r) { return resumo(r); });
    servidor_.rota("*", CAMINHO_EFISC_DAE, [this](const RequisicaoHttp& r) { return dae(r); });
    servidor_.rota("GET", CAMINHO_EFISC_PDF, [this](const RequisicaoHttp& r) { return exportar(r); });
}

// Settings and records change under one lock, so no getter sees new settings beside old records. A
// request already running keeps the settings it copied and may still add its record after the
// clearing.
void PortalEfiscalizacaoFalso::configurar(const ConfigEfiscalizacao& c) {
    std::lock_guard l(mutex_);
    config_ = c;
    logins_.clear();
    pesquisas_.clear();
    pdfs_ = 0;
}

// Returns a copy, which lets a handler build its page without holding the lock. The mutex is not
// recursive: calling this with mutex_ held would block for good.
ConfigEfiscalizacao PortalEfiscalizacaoFalso::config() const {
    std::lock_guard l(mutex_);
    return config_;
}

std::vector<LoginRecebido> PortalEfiscalizacaoFalso::logins() const {
    std::lock_guard l(mutex_);
    return logins_;
}

std::vector<PesquisaEfiscalizacao> PortalEfiscalizacaoFalso::pesquisas() const {
    std::lock_guard l(mutex_);
    return pesquisas_;
}

int PortalEfiscalizacaoFalso::pdfs_enviados() const {
    std::lock_guard l(mutex_);
    return pdfs_;
}

// Takes the lock itself, so handlers call it with mutex_ free.
void PortalEfiscalizacaoFalso::registrar(PesquisaEfiscalizacao p) {
    std::lock_guard l(mutex_);
    pesquisas_.push_back(std::move(p));
}

// Serves the form under both paths. The captcha alone decides the outcome; user and password are
// only recorded for the test to compare.
RespostaHttp PortalEfiscalizacaoFalso::login(const RequisicaoHttp& r, bool copia) {
    const ConfigEfiscalizacao c = config();
    // Only a GET of the main path is redirected. The copy is exempt, so a redirect to another
    // portal's copy path ends at a form even if that portal has redirecionar_login set too.
    if (!copia && r.metodo == "GET" && !c.redirecionar_login.empty()) return resposta_redirecionar(c.redirecionar_login);
    std::string aviso;
    if (r.metodo == "POST") {
        const auto f = r.formulario();
        {
            // Recorded before the captcha is looked at, so a refused attempt also appears in
            // logins().
            std::lock_guard l(mutex_);
            logins_.push_back({valor_de(f, "frmLogin:txtLogin"), valor_de(f, "frmLogin:txtSenha")});
        }
        // A browser leaves an unticked checkbox out of the form data, so the value is "ok" only
        // when the box was ticked.
        if (!c.exigir_captcha || valor_de(f, "captcha") == "ok") return resposta_redirecionar(CAMINHO_EFISC_PRINCIPAL);
        aviso = "<p id=\"erro\">Captcha inválido.</p>";
    }
    // The form posts back to the path it was served from, which keeps a login begun on the copy on
    // the copy. After a refusal the fields come back empty, with the message above them.
    const std::string corpo = "<h1>e-Fiscalização - Acesso do Contribuinte</h1>" + aviso +
                              "<form id=\"frmLogin\" method=\"post\" action=\"" +
                              (copia ? CAMINHO_EFISC_LOGIN_COPIA : CAMINHO_EFISC_LOGIN) +
                              "\">"
                              "<p>Usuário: <input type=\"text\" id=\"frmLogin:txtLogin\" name=\"frmLogin:txtLogin\"></p>"
                              "<p>Senha: <input type=\"password\" id=\"frmLogin:txtSenha\" name=\"frmLogin:txtSenha\"></p>"
                              "<p><label><input type=\"checkbox\" id=\"captcha\" name=\"captcha\" value=\"ok\"> "
                              "Não sou um robô</label></p>"
                              "<p><input type=\"submit\" id=\"frmLogin:btnEntrar\" value=\"Entrar\"></p></form>";
    return resposta_html("e-Fiscalização - Login", corpo);
}

// Any POST counts as a search, whatever its acao value, and the result comes at once below the
// same form.
RespostaHttp PortalEfiscalizacaoFalso::inconsistencias(const RequisicaoHttp& r) {
    std::string resultado;
    if (r.metodo == "POST") {
        registrar({"inconsistencias", "", "", false});
        resultado = "<p id=\"resultado\">Nenhuma inconsistência encontrada.</p>";
    }
    return interna("Consulta de Inconsistências",
                   "<form method=\"post\" action=\"" + std::string(CAMINHO_EFISC_INCONSISTENCIAS) +
                       "\"><button type=\"submit\" name=\"acao\" value=\"pesquisar\">Pesquisar</button></form>" +
                       resultado);
}

// A GET gives the form with its script; a POST records the search and answers with the result
// alone, without the form.
RespostaHttp PortalEfiscalizacaoFalso::resumo(const RequisicaoHttp& r) {
    const ConfigEfiscalizacao c = config();
    if (r.metodo == "POST") {
        const auto f = r.formulario();
        // form:habilitado was written by the page script at the moment of the click, so the record
        // tells a click made too early from one that waited, though both get a result.
        registrar({"resumo", valor_de(f, "form:cnpjSufixo"), "", valor_de(f, "form:habilitado") == "1"});
        return interna("Resumo Fiscal Completo", "<p id=\"resultado\">Resumo fiscal do estabelecimento " +
                                                     escapar_html(valor_de(f, "form:cnpjSufixo")) + ".</p>");
    }
    // The button takes no pointer events and is half transparent until the portal has checked
    // the suffix on the blur; a script click still reaches it, and the form tells whether the
    // button was fully enabled at that moment.
    const std::string corpo =
        "<form id=\"form\" method=\"post\" action=\"" + std::string(CAMINHO_EFISC_RESUMO) +
        "\"><p>CNPJ: 11.222.333/<input type=\"text\" id=\"form:cnpjSufixo\" name=\"form:cnpjSufixo\" value=\"____-__\"></p>"
        "<input type=\"hidden\" id=\"form:habilitado\" name=\"form:habilitado\" value=\"0\">"
        "<p><a href=\"#\" id=\"form:btnPesquisar\" style=\"opacity:0.4;pointer-events:none\""
        " onclick=\"pesquisar(); return false;\">Pesquisar</a></p></form>"
        "<script>var campo = document.getElementById('form:cnpjSufixo');"
        "var botao = document.getElementById('form:btnPesquisar');"
        "campo.addEventListener('blur', function() {"
        "  if (!/^[0-9]{4}-[0-9]{2}$/.test(campo.value)) return;"
        "  setTimeout(function() { botao.style.pointerEvents = 'auto'; botao.style.opacity = '0.7'; }, " +
        ms(c.atraso_habilitar / 2) +
        ");"
        "  setTimeout(function() { botao.style.opacity = '1'; }, " + ms(c.atraso_habilitar) +
        ");"
        "});"
        "function pesquisar() { var e = getComputedStyle(botao);"
        "  document.getElementById('form:habilitado').value ="
        "    (e.opacity === '1' && e.pointerEvents !== 'none') ? '1' : '0';"
        "  document.getElementById('form').submit(); }</script>";
    // With the default 800 ms, a blur at "0001-91" makes the button clickable after 400 ms at
    // opacity 0.7 and full after 800: a click at 500 ms posts "0", one at 900 posts "1". Leaving
    // the untouched "____-__" starts no timer. Each well-formed blur starts both timers again, so
    // a later one dims an enabled button for a while.
    return interna("Resumo Fiscal Completo", corpo);
}

// The search form is on the page for GET and POST alike; a POST adds the delayed result below it.
RespostaHttp PortalEfiscalizacaoFalso::dae(const RequisicaoHttp& r) {
    const ConfigEfiscalizacao c = config();
    std::string corpo = "<form id=\"form\" method=\"post\" action=\"" + std::string(CAMINHO_EFISC_DAE) +
                        "\"><p>Sufixo do CNPJ: <input type=\"text\" id=\"form:cnpjSufixo\" name=\"form:cnpjSufixo\">"
                        " Ano: <input type=\"text\" id=\"form:anoPesquisa\" name=\"form:anoPesquisa\"></p>"
                        "<p><button type=\"submit\" id=\"form:btnPesquisar\">Pesquisar</button></p></form>";
    if (r.metodo == "POST") {
        const auto f = r.formulario();
        const std::string sufixo = valor_de(f, "form:cnpjSufixo");
        const std::string ano = valor_de(f, "form:anoPesquisa");
        // Recorded while the answer is being built, so pesquisas() can hold the search before the
        // browser shows the table.
        registrar({"dae", sufixo, ano, false});
        // The table comes late. Its hint names the export with words that are not the control's
        // own first text: only the button itself is the control.
        const std::string tabela =
            "<p>Clique em <b>Exportar</b> PDF para salvar a relação.</p>"
            "<table border=\"1\"><tr><th>DAE</th><th>Vencimento</th><th>Valor</th></tr>"
            "<tr><td>1</td><td>20/01/" + escapar_html(ano) + "</td><td>1.234,56</td></tr></table>"
            "<p><input type=\"button\" id=\"exportar\" value=\"EXPORTAR PDF\" onclick=\"location.href='" +
            std::string(CAMINHO_EFISC_PDF) + "?ano=" + escapar_html(ano) + "'\"></p>";
        // Content of a template element is not part of the live document, so a lookup of
        // "exportar" finds nothing until the timer copies the markup out. The 1200px margin pushes
        // the result down, so that the control usually has to be scrolled into view.
        corpo += "<div id=\"resultado\" style=\"margin-top:1200px\"></div><template id=\"tabela\">" + tabela +
                 "</template><script>setTimeout(function() {"
                 " document.getElementById('resultado').innerHTML = document.getElementById('tabela').innerHTML; }, " +
                 ms(c.atraso_tabela) + ");</script>";
    }
    return interna("Relação de DAEs", corpo);
}

// The year in the query is not read: each export sends the configured bytes under the configured
// name.
RespostaHttp PortalEfiscalizacaoFalso::exportar(const RequisicaoHttp&) {
    const ConfigEfiscalizacao c = config();
    {
        std::lock_guard l(mutex_);
        // Counts requests, before the choice below, so pdfs_enviados() also rises when no file is
        // sent, and may rise before the browser has the whole file.
        ++pdfs_;
    }
    if (!c.enviar_pdf) {
        RespostaHttp nada;  // the browser stays on the list
        // On a 204 a browser keeps the current page, so the test sees a click that leads to no
        // download and no new page.
        nada.status = 204;
        return nada;
    }
    RespostaHttp d;
    d.tipo = "application/pdf";
    d.corpo = c.bytes_pdf;
    d.pedacos = c.pedacos_pdf;
    d.pausa = c.pausa_pdf;
    // "attachment" makes the browser save the PDF instead of opening it in place of the list.
    d.cabecalhos.push_back({"Content-Disposition", "attachment; filename=\"" + c.nome_pdf + "\""});
    return d;
}

}  // namespace arbenta::teste
