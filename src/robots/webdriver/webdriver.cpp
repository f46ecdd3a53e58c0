#include "robots/webdriver/webdriver.h"

#include "robots/webdriver/falhas_navegador.h"
#include "robots/webdriver/http.h"
#include "robots/webdriver/resposta_webdriver.h"

#include <thread>

namespace arbenta::robots {

namespace {

// The property name by which the WebDriver standard marks an element reference, used both to read
// one from an answer and to hand one to a script.
constexpr const char* CHAVE_ELEMENTO = "element-6066-11e4-a52e-4f735466cecf";

std::string aspas_css(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        // A quote or backslash gets a backslash in front: a"b gives "a\"b".
        if (c == '"' || c == '\\') r += '\\';
        if (c == '\n') {
            // A raw line break would end the CSS string. The space closes the hexadecimal escape;
            // without it a following "b" would be read as part of the code.
            r += "\\a ";
            continue;
        }
        r += c;
    }
    return r + "\"";
}

const char* estrategia(Localizador como) {
    switch (como) {
        case Localizador::Css: return "css selector";
        case Localizador::XPath: return "xpath";
        case Localizador::Tag: return "tag name";
        case Localizador::TextoParcialLink: return "partial link text";
    }
    // Reached only with a value outside the enumeration.
    return "css selector";
}

// The text of a value, moved out of it (a page source may be large).
std::string texto_de(json v) { return v.is_string() ? std::move(v.get_ref<std::string&>()) : std::string(); }

Elemento elemento_de(const json& v) {
    const std::string id = v.is_object() && v.contains(CHAVE_ELEMENTO) ? texto_de(v[CHAVE_ELEMENTO]) : std::string();
    if (id.empty()) throw ErroWebDriver("resposta", "resposta sem elemento");
    return Elemento{id};
}

}  // namespace

// An attribute selector instead of #id also accepts ids that start with a digit.
std::string css_por_id(const std::string& id) { return "[id=" + aspas_css(id) + "]"; }
std::string css_por_nome(const std::string& nome) { return "[name=" + aspas_css(nome) + "]"; }

SessaoWebDriver::SessaoWebDriver(std::string url_base, milliseconds tempo_chamada)
    : url_base_(std::move(url_base)), tempo_chamada_(tempo_chamada) {}

json SessaoWebDriver::comando(const std::string& metodo, const std::string& caminho, const json& corpo,
                              std::optional<milliseconds> tempo) {
    PedidoHttp p;
    p.metodo = metodo;
    p.url = url_base_ + caminho;
    if (metodo == "POST") p.corpo = corpo.is_null() ? "{}" : corpo.dump();
    p.tempo_limite = tempo.value_or(tempo_chamada_);
    p.tamanho_maximo = TAMANHO_MAXIMO_RESPOSTA;
    p.pausa_maxima = pausa_maxima_resposta;
    RespostaHttp r;
    try {
        r = enviar_http(p);
    } catch (const ErroHttp& e) {
        if (e.tipo() == ErroHttp::Tipo::GrandeDemais) {
            throw ErroWebDriver("resposta", std::string("resposta do navegador grande demais (") + e.what() + ")");
        }
        throw ErroWebDriver(e.tempo_esgotado() ? "tempo da chamada" : "conexão",
                            std::string("o navegador não respondeu: ") + e.what());
    }
    return interpretar_resposta(r.status, r.corpo);
}

std::string SessaoWebDriver::caminho_elemento(const Elemento& e, const std::string& resto) const {
    return "/session/" + id_sessao_ + "/element/" + e.id + resto;
}

void SessaoWebDriver::iniciar(const json& capacidades) {
    json corpo = {{"capabilities", capacidades}};
    // Starting a browser is slow, so the limit is at least 60 seconds: a call time of 5 s is
    // raised to 60 s, one of 90 s stays.
    json v = comando("POST", "/session", corpo, std::max(tempo_chamada_, milliseconds(60000)));
    id_sessao_ = texto_de(v.value("sessionId", json()));
    // An empty id means "no session" to ativa and encerrar, so it cannot be accepted as a success.
    if (id_sessao_.empty()) throw ErroWebDriver("resposta", "o driver não abriu a sessão");
}

void SessaoWebDriver::encerrar(milliseconds tempo) {
    if (id_sessao_.empty()) return;
    const std::string id = id_sessao_;
    // Cleared before the request, so the session counts as closed even when the DELETE fails, and
    // a second call does nothing.
    id_sessao_.clear();
    try {
        comando("DELETE", "/session/" + id, nullptr, tempo);
    } catch (const std::exception&) {
    }
}

void SessaoWebDriver::definir_tempo_carregamento(milliseconds tempo) {
    comando("POST", "/session/" + id_sessao_ + "/timeouts", {{"pageLoad", tempo.count()}});
    // Kept only once the driver has accepted it, since abrir and voltar base their own limit on
    // it.
    tempo_carregamento_ = tempo;
}

void SessaoWebDriver::abrir(const std::string& url) {
    // Ten seconds beyond the page limit let the driver report its own "timeout" before the HTTP
    // call gives up: by default 300 s and 310 s.
    comando("POST", "/session/" + id_sessao_ + "/url", {{"url", url}}, tempo_carregamento_ + milliseconds(10000));
}

void SessaoWebDriver::voltar() {
    comando("POST", "/session/" + id_sessao_ + "/back", json::object(), tempo_carregamento_ + milliseconds(10000));
}

std::string SessaoWebDriver::url_atual() { return texto_de(comando("GET", "/session/" + id_sessao_ + "/url")); }
std::string SessaoWebDriver::titulo() { return texto_de(comando("GET", "/session/" + id_sessao_ + "/title")); }
std::string SessaoWebDriver::codigo_fonte() {
    return texto_de(comando("GET", "/session/" + id_sessao_ + "/source"));
}

Elemento SessaoWebDriver::encontrar(Localizador como, const std::string& valor) {
    return elemento_de(
        comando("POST", "/session/" + id_sessao_ + "/element", {{"using", estrategia(como)}, {"value", valor}}));
}

std::vector<Elemento> SessaoWebDriver::encontrar_todos(Localizador como, const std::string& valor) {
    // No match gives an empty list here, where encontrar throws.
    json v = comando("POST", "/session/" + id_sessao_ + "/elements", {{"using", estrategia(como)}, {"value", valor}});
    std::vector<Elemento> r;
    if (v.is_array()) {
        for (const auto& item : v) r.push_back(elemento_de(item));
    }
    return r;
}

Elemento SessaoWebDriver::encontrar_em(const Elemento& pai, Localizador como, const std::string& valor) {
    // The search starts at pai, but an XPath beginning with // still covers the whole document;
    // begin it with .// to stay inside.
    return elemento_de(comando("POST", caminho_elemento(pai, "/element"), {{"using", estrategia(como)}, {"value", valor}}));
}

void SessaoWebDriver::limpar(const Elemento& e) { comando("POST", caminho_elemento(e, "/clear"), json::object()); }

void SessaoWebDriver::enviar_teclas(const Elemento& e, const std::string& texto) {
    comando("POST", caminho_elemento(e, "/value"), {{"text", texto}});
}

void SessaoWebDriver::clicar(const Elemento& e) { comando("POST", caminho_elemento(e, "/click"), json::object()); }

std::string SessaoWebDriver::texto(const Elemento& e) { return texto_de(comando("GET", caminho_elemento(e, "/text"))); }

std::string SessaoWebDriver::atributo(const Elemento& e, const std::string& nome) {
    json v = comando("GET", caminho_elemento(e, "/property/" + nome));
    // Other types come back as JSON text: true gives "true", 3 gives "3", null gives "".
    return v.is_string() ? v.get<std::string>() : (v.is_null() ? std::string() : v.dump());
}

bool SessaoWebDriver::exibido(const Elemento& e) {
    json v = comando("GET", caminho_elemento(e, "/displayed"));
    return v.is_boolean() && v.get<bool>();
}

bool SessaoWebDriver::habilitado(const Elemento& e) {
    json v = comando("GET", caminho_elemento(e, "/enabled"));
    return v.is_boolean() && v.get<bool>();
}

std::string SessaoWebDriver::valor_css(const Elemento& e, const std::string& propriedade) {
    return texto_de(comando("GET", caminho_elemento(e, "/css/" + propriedade)));
}

json SessaoWebDriver::argumento_elemento(const Elemento& e) { return {{CHAVE_ELEMENTO, e.id}}; }

json SessaoWebDriver::executar_script(const std::string& script, const json& args, std::optional<milliseconds> tempo) {
    // Arguments that are not an array are wrapped in one, so a single element arrives in the
    // script as arguments[0].
    return comando("POST", "/session/" + id_sessao_ + "/execute/sync",
                   {{"script", script}, {"args", args.is_array() ? args : json::array({args})}}, tempo);
}

std::string SessaoWebDriver::janela_atual() { return texto_de(comando("GET", "/session/" + id_sessao_ + "/window")); }

std::vector<std::string> SessaoWebDriver::janelas() {
    json v = comando("GET", "/session/" + id_sessao_ + "/window/handles");
    std::vector<std::string> r;
    if (v.is_array()) {
        for (const auto& h : v) r.push_back(texto_de(h));
    }
    return r;
}

void SessaoWebDriver::trocar_janela(const std::string& handle) {
    comando("POST", "/session/" + id_sessao_ + "/window", {{"handle", handle}});
}

// No window is current after this; call trocar_janela before using the page again.
void SessaoWebDriver::fechar_janela() { comando("DELETE", "/session/" + id_sessao_ + "/window"); }

void SessaoWebDriver::entrar_frame(const Elemento& e) {
    comando("POST", "/session/" + id_sessao_ + "/frame", {{"id", argumento_elemento(e)}});
}

// The index counts from 0 among the frames of the current document, so nested frames are entered
// one level at a time.
void SessaoWebDriver::entrar_frame_indice(int indice) {
    comando("POST", "/session/" + id_sessao_ + "/frame", {{"id", indice}});
}

// A null id selects the top document from any depth; frame_pai goes up one level only.
void SessaoWebDriver::sair_frames() { comando("POST", "/session/" + id_sessao_ + "/frame", {{"id", nullptr}}); }

void SessaoWebDriver::frame_pai() { comando("POST", "/session/" + id_sessao_ + "/frame/parent", json::object()); }

void SessaoWebDriver::minimizar() { comando("POST", "/session/" + id_sessao_ + "/window/minimize", json::object()); }

void SessaoWebDriver::maximizar() { comando("POST", "/session/" + id_sessao_ + "/window/maximize", json::object()); }

bool navegador_perdido(const ErroWebDriver& e) {
    return e.codigo() == "conexão" || e.codigo() == "invalid session id" || e.codigo() == "no such window";
}

void SessaoWebDriver::aguardar(const std::function<bool()>& condicao, milliseconds tempo,
                               const std::atomic<bool>* rodando, const std::string& descricao) {
    const auto fim = std::chrono::steady_clock::now() + tempo;
    while (true) {
        if (rodando && !rodando->load()) throw ErroInterrompido();
        try {
            if (condicao()) return;
        } catch (const ErroWebDriver& e) {
            // A closed browser or window never comes back: stop waiting at once.
            if (navegador_perdido(e)) throw;
        }
        if (std::chrono::steady_clock::now() >= fim) {
            throw ErroTempoEsgotado("tempo esgotado aguardando " + descricao);
        }
        std::this_thread::sleep_for(intervalo_espera);
    }
}

Elemento SessaoWebDriver::aguardar_presenca(const std::string& css, milliseconds tempo,
                                            const std::atomic<bool>* rodando) {
    return aguardar_presenca(Localizador::Css, css, tempo, rodando);
}

Elemento SessaoWebDriver::aguardar_clicavel(const std::string& css, milliseconds tempo,
                                            const std::atomic<bool>* rodando) {
    return aguardar_clicavel(Localizador::Css, css, tempo, rodando);
}

Elemento SessaoWebDriver::aguardar_presenca(Localizador como, const std::string& valor, milliseconds tempo,
                                            const std::atomic<bool>* rodando) {
    Elemento achado;
    // encontrar throws until the element exists, so reaching the return is the whole condition.
    aguardar([&] {
        achado = encontrar(como, valor);
        return true;
    }, tempo, rodando, valor);
    return achado;
}

Elemento SessaoWebDriver::aguardar_clicavel(Localizador como, const std::string& valor, milliseconds tempo,
                                            const std::atomic<bool>* rodando) {
    Elemento achado;
    // Looked up again on every pass, so a node the page has replaced is dropped and the reference
    // returned is the one just tested.
    aguardar([&] {
        achado = encontrar(como, valor);
        return exibido(achado) && habilitado(achado);
    }, tempo, rodando, valor);
    return achado;
}

}  // namespace arbenta::robots
