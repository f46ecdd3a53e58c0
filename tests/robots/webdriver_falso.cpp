/*
 * Plays the part of a WebDriver server, so a Navegador can run against pages defined in memory.
 * Each request under /session reaches atender, which takes the mutex and hands the method, the
 * path pieces and the JSON body to comando. Commands work on one history per window, whose last
 * entry is the page shown. Each entry carries a serial number, copied into the element references
 * found on it, so a reference goes stale once another entry or serial is on top. The public
 * methods set up pages and read the records from the test's side, under the same mutex.
 */
#include "webdriver_falso.h"

#include "robots/portal_nfe.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

namespace arbenta::teste {

namespace {

// Key the WebDriver standard sets for an element reference in JSON. Find replies are written with
// it and execute looks for it in its first argument.
constexpr const char* CHAVE_ELEMENTO = "element-6066-11e4-a52e-4f735466cecf";
// Marks a click whose target is worked out at click time: clicar compares against it before
// treating the value as an address.
constexpr const char* CLIQUE_RETORNO = "@ReturnUrl";

// A failure as chromedriver sends it.
struct ErroFalso : std::runtime_error {
    ErroFalso(std::string c, const std::string& m) : std::runtime_error(m), codigo(std::move(c)) {}
    // Becomes the "error" field of the reply, while what() becomes "message".
    std::string codigo;
};

// Empty pieces are dropped, so leading, doubled or trailing slashes don't shift the positions
// comando relies on: "/session/falsa/url" gives {"session", "falsa", "url"}, with the command at
// index 2.
std::vector<std::string> partes_de(const std::string& caminho) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i <= caminho.size()) {
        const std::size_t j = caminho.find('/', i);
        const std::string p = caminho.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (!p.empty()) r.push_back(p);
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return r;
}

std::string caminho_de(const std::string& url) {
    std::string resto = url;
    if (const auto e = resto.find("://"); e != std::string::npos) {
        resto = resto.substr(e + 3);
        const auto barra = resto.find('/');
        resto = barra == std::string::npos ? "/" : resto.substr(barra);
    }
    return resto.substr(0, resto.find('?'));
}

// Borrows the query parsing of RequisicaoHttp by filling in only consulta. A missing parameter and
// an empty one both give an empty string.
std::string parametro(const std::string& url, const std::string& nome) {
    const auto q = url.find('?');
    if (q == std::string::npos) return {};
    RequisicaoHttp r;
    r.consulta = url.substr(q + 1);
    const auto p = r.parametros();
    const auto it = p.find(nome);
    return it == p.end() ? std::string() : it->second;
}

}  // namespace

WebDriverFalso::WebDriverFalso(std::string host) : host_(std::move(host)) {
    // The handler captures this, so the object must stay at the same address while the server can
    // call it.
    servidor_.rota("*", "/session*", [this](const RequisicaoHttp& r) { return atender(r); });
}

std::shared_ptr<robots::Navegador> WebDriverFalso::navegador() {
    auto n = std::make_shared<robots::Navegador>(nullptr, servidor_.url(""), false, robots::milliseconds(30000));
    n->iniciar_sessao(json::object(), std::nullopt);
    n->sessao().intervalo_espera = robots::milliseconds(10);
    return n;
}

// The key may include a query, which navegar tries before the bare path. Histories hold copies, so
// a new definition shows only from the next navigation on.
void WebDriverFalso::definir_pagina(const std::string& caminho, PaginaFalsa pagina) {
    std::lock_guard l(mutex_);
    paginas_[caminho] = std::move(pagina);
}

// The markup is only text for the source command. Finding an element looks in campos and links, so
// an id must be listed there too, not just in the HTML.
void WebDriverFalso::definir_login() {
    PaginaFalsa p("SEFAZ-BA - Login", "<html><head><title>SEFAZ-BA - Login</title></head><body><form>"
              "<input id=\"PHCentro_userLogin\"><input id=\"PHCentro_userPass\" type=\"password\">"
              "<input id=\"PHCentro_btnLogin\" type=\"submit\"></form></body></html>",
                  {"PHCentro_userLogin", "PHCentro_userPass", "PHCentro_btnLogin"});
    p.ao_clicar["PHCentro_btnLogin"] = CLIQUE_RETORNO;
    definir_pagina(robots::CAMINHO_LOGIN_NFE, std::move(p));
}

void WebDriverFalso::aceitar_login(bool sim) {
    std::lock_guard l(mutex_);
    login_aceito_ = sim;
}

std::vector<std::string> WebDriverFalso::comandos() const {
    std::lock_guard l(mutex_);
    return comandos_;
}

std::vector<std::string> WebDriverFalso::enderecos_abertos() const {
    std::lock_guard l(mutex_);
    return enderecos_;
}

// Clears the command record only; the opened addresses stay.
void WebDriverFalso::esquecer_comandos() {
    std::lock_guard l(mutex_);
    comandos_.clear();
}

// Empty when there is no current window, as after closing one and before switching to another,
// where atual() would throw.
std::string WebDriverFalso::caminho_atual() const {
    std::lock_guard l(mutex_);
    const auto it = janelas_.find(janela_atual_);
    if (it == janelas_.end() || it->second.historico.empty()) return {};
    return caminho_de(it->second.historico.back().url);
}

int WebDriverFalso::janelas_abertas() const {
    std::lock_guard l(mutex_);
    return static_cast<int>(janelas_.size());
}

bool WebDriverFalso::sessao_encerrada() const {
    std::lock_guard l(mutex_);
    return encerrada_;
}

RespostaHttp WebDriverFalso::atender(const RequisicaoHttp& r) {
    RespostaHttp resposta;
    resposta.tipo = "application/json; charset=utf-8";
    // A missing or unreadable body leaves this empty object, so the corpo.value calls in comando
    // fall back to their defaults.
    json corpo = json::object();
    if (!r.corpo.empty()) {
        try {
            corpo = json::parse(r.corpo);
        } catch (const std::exception&) {
        }
    }
    // Held for the whole command: atual, navegar, elemento and clicar touch shared state without
    // locking and count on this.
    std::lock_guard l(mutex_);
    try {
        resposta.corpo = json{{"value", comando(r.metodo, partes_de(r.caminho), corpo)}}.dump();
    } catch (const ErroFalso& e) {
        // The status is the same for every ErroFalso; the client tells them apart by the code in
        // the body.
        resposta.status = 404;
        resposta.corpo = json{{"value", {{"error", e.codigo}, {"message", e.what()}}}}.dump();
    }
    return resposta;
}

// The reference points into the window's history, so don't keep using it after navegar has changed
// that history.
WebDriverFalso::Entrada& WebDriverFalso::atual() {
    const auto it = janelas_.find(janela_atual_);
    if (it == janelas_.end() || it->second.historico.empty()) throw ErroFalso("no such window", "no such window");
    return it->second.historico.back();
}

void WebDriverFalso::navegar(const std::string& janela, const std::string& destino, bool substituir) {
    const std::string url = destino.rfind("http", 0) == 0 ? destino : "http://" + host_ + destino;
    const std::string caminho = caminho_de(url);
    const auto q = url.find('?');
    // For "/a?b=1" a page defined with that exact query wins; otherwise the one defined as "/a" is
    // used.
    auto it = q == std::string::npos ? paginas_.end() : paginas_.find(caminho + url.substr(q));
    if (it == paginas_.end()) it = paginas_.find(caminho);
    PaginaFalsa pagina;
    if (it != paginas_.end()) {
        if (it->second.redirecionamentos > 0 && !it->second.redirecionar_para.empty()) {
            // Counted down on the stored page, so with 2 the first two visits go to the other
            // address and the third shows this page. The skipped address leaves no history entry.
            --it->second.redirecionamentos;
            navegar(janela, it->second.redirecionar_para, substituir);
            return;
        }
        pagina = it->second;
    } else {
        pagina.titulo = "404";
        pagina.fonte = "<html><body>Não encontrada</body></html>";
    }
    // Indexing creates the window when it is new, which is how clicar opens one.
    auto& historico = janelas_[janela].historico;
    if (substituir && !historico.empty()) historico.pop_back();
    // A fresh serial even for the same address, so references found before a reload go stale.
    historico.push_back({url, std::move(pagina), proxima_serie_++});
    // A change still pending in this window belonged to the page just left.
    if (janela == janela_transicao_) transicao_.reset();
}

std::string WebDriverFalso::novo_elemento(const std::string& id) {
    const std::string ref = "el-" + std::to_string(proximo_elemento_++);
    elementos_[ref] = {janela_atual_, atual().serie, id};
    return ref;
}

// Checks the window where the element was found, not the current one. An unknown reference and an
// outdated one give different errors, as a client may handle them differently.
const WebDriverFalso::ElementoFalso& WebDriverFalso::elemento(const std::string& ref) {
    const auto it = elementos_.find(ref);
    if (it == elementos_.end()) throw ErroFalso("no such element", "no such element");
    const auto j = janelas_.find(it->second.janela);
    if (j == janelas_.end() || j->second.historico.empty() || j->second.historico.back().serie != it->second.serie) {
        throw ErroFalso("stale element reference", "stale element reference: element is not attached to the page document");
    }
    return it->second;
}

void WebDriverFalso::clicar(const ElementoFalso& e) {
    registrar("clicar " + e.id);
    Entrada& entrada = atual();
    if (e.id.rfind("link:", 0) == 0) {
        // The id is "link:" plus an index into links, so "link:2" is the third link. Copied
        // because navegar changes the history that holds it.
        const LinkFalso link = entrada.pagina.links.at(std::stoul(e.id.substr(5)));
        if (link.nova_janela) {
            // The new window does not become current; the client has to switch to it by handle.
            const std::string nova = "j" + std::to_string(++proxima_janela_);
            ordem_janelas_.push_back(nova);
            navegar(nova, link.destino);
        } else {
            navegar(janela_atual_, link.destino);
        }
        return;
    }
    const auto it = entrada.pagina.ao_clicar.find(e.id);
    if (it == entrada.pagina.ao_clicar.end()) return;
    if (it->second == CLIQUE_RETORNO) {
        // A refused login leaves the same page and its references in place.
        if (!login_aceito_) return;
        std::string retorno = parametro(entrada.url, "ReturnUrl");
        if (retorno.empty() || retorno.front() != '/') retorno = "/";
        navegar(janela_atual_, retorno);
        return;
    }
    navegar(janela_atual_, it->second);
}

json WebDriverFalso::comando(const std::string& metodo, const std::vector<std::string>& p, const json& corpo) {
    if (p.size() == 1 && metodo == "POST") {  // a new session, in a fresh window
        iniciada_ = true;
        encerrada_ = false;
        transicao_.reset();
        janelas_.clear();
        // Numbering goes on across sessions, so old handles are not reused and old element
        // references fail because their windows are gone.
        janela_atual_ = "j" + std::to_string(++proxima_janela_);
        ordem_janelas_ = {janela_atual_};
        janelas_[janela_atual_].historico.push_back({"about:blank", PaginaFalsa{}, proxima_serie_++});
        return {{"sessionId", "falsa"}, {"capabilities", json::object()}};
    }
    if (encerrada_ || !iniciada_) throw ErroFalso("invalid session id", "invalid session id");
    if (p.size() == 2 && metodo == "DELETE") {
        encerrada_ = true;
        registrar("encerrar");
        return nullptr;
    }
    const std::string rota = p.size() > 2 ? p[2] : "";
    const std::string sub = p.size() > 3 ? p[3] : "";

    if (rota == "timeouts") return nullptr;
    if (rota == "url" && metodo == "POST") {
        const std::string url = corpo.value("url", "");
        registrar("abrir " + caminho_de(url));
        // Keeps the full address as sent, while the command record above has just the path.
        enderecos_.push_back(url);
        navegar(janela_atual_, url);
        return nullptr;
    }
    if (rota == "url") {
        // Pending changes advance by reading the address, not by time: with leituras at 3, two
        // reads still give the old address and the third applies the change. Reads in other
        // windows don't count.
        if (transicao_ && janela_transicao_ == janela_atual_ && --transicao_->leituras <= 0) {
            const TransicaoFalsa t = *transicao_;
            transicao_.reset();
            if (!t.destino.empty()) {
                std::string destino = t.destino;
                // 10 is the length of "{digitado}": after typing "123", "/x/{digitado}" opens
                // "/x/123".
                if (const auto i = destino.find("{digitado}"); i != std::string::npos) destino.replace(i, 10, ultimo_digitado_);
                navegar(janela_atual_, destino);
            } else if (t.nova) {
                // Swaps the content under the same address without adding a history entry; the new
                // serial is what makes earlier references stale.
                atual().pagina = *t.nova;
                atual().serie = proxima_serie_++;
            }
        }
        return atual().url;
    }
    if (rota == "title") return atual().pagina.titulo;
    if (rota == "source") return atual().pagina.fonte;
    if (rota == "back") {
        auto& h = janelas_[janela_atual_].historico;
        // The first entry always stays. The entry uncovered keeps its old serial, so references
        // found on it work again.
        if (h.size() > 1) h.pop_back();
        registrar("voltar");
        return nullptr;
    }
    if (rota == "window") {
        if (sub == "handles") return ordem_janelas_;
        if (sub == "maximize" || sub == "minimize") {
            registrar(sub == "maximize" ? "maximizar" : "minimizar");
            return json::object();
        }
        if (metodo == "GET") return janela_atual_;
        if (metodo == "POST") {
            const std::string h = corpo.value("handle", "");
            if (!janelas_.count(h)) throw ErroFalso("no such window", "no such window");
            janela_atual_ = h;
            registrar("trocar janela");
            return nullptr;
        }
        if (metodo == "DELETE") {
            janelas_.erase(janela_atual_);
            std::erase(ordem_janelas_, janela_atual_);
            // No window is current now, so title, source and finding elements answer "no such
            // window" until the client switches.
            janela_atual_.clear();
            registrar("fechar janela");
            return ordem_janelas_;
        }
    }
    if (rota == "element" || rota == "elements") {
        if (rota == "element" && !sub.empty()) {  // element/{ref}/...
            const ElementoFalso e = elemento(sub);
            const std::string acao = p.size() > 4 ? p[4] : "";
            if (acao == "clear") {
                registrar("limpar " + e.id);
            } else if (acao == "value") {
                // Replaces the earlier text rather than adding to it: "ab" then "cd" leaves "cd".
                ultimo_digitado_ = corpo.value("text", "");
                registrar("digitar " + e.id + "=" + ultimo_digitado_);
                const auto& apos = atual().pagina.apos_digitar;
                // Text listed in exceto starts nothing. Any other text copies the transition
                // afresh, restarting its count of reads.
                if (apos && std::find(apos->exceto.begin(), apos->exceto.end(), ultimo_digitado_) == apos->exceto.end()) {
                    transicao_ = apos;
                    janela_transicao_ = janela_atual_;
                }
            } else if (acao == "click") {
                clicar(e);
            }
            return nullptr;
        }
        const std::string como = corpo.value("using", "");
        const std::string valor = corpo.value("value", "");
        std::vector<std::string> achados;
        const PaginaFalsa& pagina = atual().pagina;
        std::smatch m;
        // Only the exact form [id="..."] is understood; other CSS selectors find nothing.
        if (como == "css selector" && std::regex_match(valor, m, std::regex(R"re(^\[id="(.*)"\]$)re"))) {
            for (const auto& c : pagina.campos) {
                if (c == m.str(1)) achados.push_back(c);
            }
        } else if (como == "xpath" && std::regex_search(valor, m, std::regex(R"re('([^']*)')re"))) {
            // The XPath is not evaluated: its first single-quoted text is compared with the link
            // texts. With 'Nota', contains( also finds "Nota 12", while other forms need exactly
            // "Nota".
            const bool exato = valor.find("contains(") == std::string::npos;
            for (std::size_t i = 0; i < pagina.links.size(); ++i) {
                const std::string& t = pagina.links[i].texto;
                if (exato ? t == m.str(1) : t.find(m.str(1)) != std::string::npos) achados.push_back("link:" + std::to_string(i));
            }
        }
        if (rota == "element") {
            // Finding one element fails when there is no match, whereas "elements" answers with an
            // empty list.
            if (achados.empty()) throw ErroFalso("no such element", "no such element: " + valor);
            return {{CHAVE_ELEMENTO, novo_elemento(achados.front())}};
        }
        json lista = json::array();
        for (const auto& a : achados) lista.push_back({{CHAVE_ELEMENTO, novo_elemento(a)}});
        return lista;
    }
    if (rota == "execute") {
        const std::string script = corpo.value("script", "");
        // Pages are complete as soon as they are opened, so a wait for loading ends at its first
        // check.
        if (script == "return document.readyState") return "complete";
        const json args = corpo.value("args", json::array());
        if (args.empty() || !args[0].is_object() || !args[0].contains(CHAVE_ELEMENTO)) return nullptr;
        const ElementoFalso e = elemento(args[0][CHAVE_ELEMENTO].get<std::string>());
        // Scripts are recognised by fragments, not run. One holding both fragments records the
        // scroll before the click.
        if (script.find("scrollIntoView") != std::string::npos) registrar("rolar " + e.id);
        if (script.find(".click()") != std::string::npos) clicar(e);
        return nullptr;
    }
    // Also reached by a "window" request whose method has no branch above.
    throw ErroFalso("unknown command", "unknown command: " + metodo + " " + rota);
}

}  // namespace arbenta::teste
