#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests: routes by method and path, answers that
// can be sent slowly in chunks or held open (a page that never finishes loading), and a record
// of every request received. One thread per connection; "Connection: close" on every answer.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arbenta::teste {

struct RequisicaoHttp {
    std::string metodo;
    std::string caminho;   // without the query
    std::string consulta;  // after "?", undecoded
    std::map<std::string, std::string> cabecalhos;  // names in lower case
    std::string corpo;

    // The decoded query parameters and, for a form post, the decoded body fields.
    std::map<std::string, std::string> parametros() const;
    std::map<std::string, std::string> formulario() const;
};

struct RespostaHttp {
    int status = 200;
    std::string tipo = "text/html; charset=utf-8";
    std::string corpo;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    // The body in this many pieces, with the pause before each one after the first.
    int pedacos = 1;
    std::chrono::milliseconds pausa{0};
    // Sends the headers and the body, then holds the connection open without finishing it
    // (Content-Length larger than what was sent) until the client goes or the server stops.
    bool pendurar = false;
};

// Decodes %XX and "+" (form encoding).
std::string decodificar_url(const std::string& s);
// Escapes text for HTML.
std::string escapar_html(const std::string& s);

// A whole UTF-8 page with this title (escaped) and body (as given).
std::string pagina_html(const std::string& titulo, const std::string& corpo);
// That page as an answer.
RespostaHttp resposta_html(const std::string& titulo, const std::string& corpo);
// "303 See Other" to the address.
RespostaHttp resposta_redirecionar(const std::string& destino);
// The value under the key, or "" (query parameters, form fields).
std::string valor_de(const std::map<std::string, std::string>& campos, const std::string& chave);

class ServidorHttp {
public:
    using Tratador = std::function<RespostaHttp(const RequisicaoHttp&)>;

    // Listens on 127.0.0.1:porta (0: any free port). Throws std::runtime_error.
    explicit ServidorHttp(int porta = 0);
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    int porta() const { return porta_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(porta_); }
    std::string url(const std::string& caminho) const { return "http://" + host() + caminho; }

    // method "*" matches any method. A path ending in "*" matches every path with that prefix.
    void rota(const std::string& metodo, const std::string& caminho, Tratador tratador);
    std::vector<RequisicaoHttp> requisicoes() const;
    // True once a request for this path (without the query) has come in.
    bool recebeu(const std::string& caminho) const;
    void parar();

private:
    void aceitar();
    void atender(long long socket);
    Tratador achar(const RequisicaoHttp& r) const;

    long long socket_ = -1;
    int porta_ = 0;
    std::atomic<bool> parado_{false};
    std::thread aceitador_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::pair<std::string, std::string>, Tratador>> rotas_;
    std::vector<RequisicaoHttp> requisicoes_;
    std::vector<std::thread> conexoes_;
};

}  // namespace arbenta::teste
