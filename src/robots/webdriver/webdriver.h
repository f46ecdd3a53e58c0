#pragma once
// W3C WebDriver client for one browser session. Every call has a time-out. Waits poll and also
// end when the run flag (if one is given) goes off. Values reach scripts only as arguments.
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace arbenta::robots {

using json = nlohmann::ordered_json;
using std::chrono::milliseconds;

// A failure reported by the driver ("no such element", "timeout"...) or of the wire.
class ErroWebDriver : public std::runtime_error {
public:
    ErroWebDriver(std::string codigo, const std::string& mensagem)
        : std::runtime_error(mensagem), codigo_(std::move(codigo)) {}
    const std::string& codigo() const { return codigo_; }

private:
    std::string codigo_;
};

// The browser is gone for this session: its driver does not answer, the session has ended, or
// the window being driven was closed (also while another window of the browser stays open).
// Nothing a wait waits for can come any more.
bool navegador_perdido(const ErroWebDriver& e);

// An explicit wait ran out.
class ErroTempoEsgotado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A wait or capture found the run flag off.
class ErroInterrompido : public std::runtime_error {
public:
    ErroInterrompido() : std::runtime_error("processo interrompido") {}
};

// Keys for enviar_teclas (W3C key codes).
inline constexpr const char* TECLA_ENTER = "\xEE\x80\x87";      // U+E007
inline constexpr const char* TECLA_CTRL = "\xEE\x80\x89";       // U+E009
inline constexpr const char* TECLA_DELETE = "\xEE\x80\x97";     // U+E017
inline constexpr const char* TECLA_BACKSPACE = "\xEE\x80\x83";  // U+E003
// Ctrl+A (select all): the modifier is released at the end of the sequence.
inline const std::string TECLAS_SELECIONAR_TUDO = std::string(TECLA_CTRL) + "a";

enum class Localizador { Css, XPath, Tag, TextoParcialLink };

struct Elemento {
    std::string id;  // the driver's element reference
};

// CSS selectors for an id or a name, quoted so that "form:x" and quotes work.
std::string css_por_id(const std::string& id);
std::string css_por_nome(const std::string& nome);

class SessaoWebDriver {
public:
    // url_base: "http://127.0.0.1:PORT" of a running chromedriver.
    explicit SessaoWebDriver(std::string url_base, milliseconds tempo_chamada = milliseconds(60000));

    // New session; capacidades is the "capabilities" object. Throws ErroWebDriver.
    void iniciar(const json& capacidades);
    bool ativa() const { return !id_sessao_.empty(); }
    const std::string& id_sessao() const { return id_sessao_; }

    // Deletes the session, waiting at most tempo; failures are ignored.
    void encerrar(milliseconds tempo);

    void definir_tempo_carregamento(milliseconds tempo);

    void abrir(const std::string& url);
    void voltar();
    std::string url_atual();
    std::string titulo();
    std::string codigo_fonte();

    Elemento encontrar(Localizador como, const std::string& valor);
    std::vector<Elemento> encontrar_todos(Localizador como, const std::string& valor);
    Elemento encontrar_em(const Elemento& pai, Localizador como, const std::string& valor);
    Elemento por_id(const std::string& id) { return encontrar(Localizador::Css, css_por_id(id)); }
    Elemento por_nome(const std::string& nome) { return encontrar(Localizador::Css, css_por_nome(nome)); }

    void limpar(const Elemento& e);
    void enviar_teclas(const Elemento& e, const std::string& texto);
    void clicar(const Elemento& e);  // native click
    std::string texto(const Elemento& e);
    std::string atributo(const Elemento& e, const std::string& nome);  // DOM property
    bool exibido(const Elemento& e);
    bool habilitado(const Elemento& e);
    std::string valor_css(const Elemento& e, const std::string& propriedade);

    // Runs a script; args may hold values and elements (argumento_elemento). Returns its value.
    json executar_script(const std::string& script, const json& args = json::array(),
                        std::optional<milliseconds> tempo = std::nullopt);
    static json argumento_elemento(const Elemento& e);

    std::string janela_atual();
    std::vector<std::string> janelas();
    void trocar_janela(const std::string& handle);
    void fechar_janela();
    void entrar_frame(const Elemento& e);
    void entrar_frame_indice(int indice);
    void sair_frames();  // to the top document
    void frame_pai();
    void minimizar();
    void maximizar();

    // Waits: poll every intervalo until the condition holds; ErroTempoEsgotado after tempo,
    // ErroInterrompido as soon as *rodando is false. Failures of the condition count as "not yet",
    // except a lost browser (navegador_perdido), which ends the wait at once with that failure.
    void aguardar(const std::function<bool()>& condicao, milliseconds tempo, const std::atomic<bool>* rodando,
                  const std::string& descricao);
    Elemento aguardar_presenca(const std::string& css, milliseconds tempo, const std::atomic<bool>* rodando = nullptr);
    Elemento aguardar_clicavel(const std::string& css, milliseconds tempo, const std::atomic<bool>* rodando = nullptr);
    // The same with any locator: the first match in document order.
    Elemento aguardar_presenca(Localizador como, const std::string& valor, milliseconds tempo,
                               const std::atomic<bool>* rodando = nullptr);
    Elemento aguardar_clicavel(Localizador como, const std::string& valor, milliseconds tempo,
                               const std::atomic<bool>* rodando = nullptr);

    milliseconds intervalo_espera{250};
    // A driver that stops in the middle of an answer fails the call after this pause (the
    // step's own limit: the run's explicit wait), however long the call itself may take.
    milliseconds pausa_maxima_resposta{30000};

private:
    json comando(const std::string& metodo, const std::string& caminho, const json& corpo = nullptr,
                 std::optional<milliseconds> tempo = std::nullopt);
    std::string caminho_elemento(const Elemento& e, const std::string& resto) const;

    std::string url_base_;
    milliseconds tempo_chamada_;
    std::string id_sessao_;
    milliseconds tempo_carregamento_{300000};
};

}  // namespace arbenta::robots
