#pragma once
// A minimal HTTP client on libcurl for the WebDriver wire and the driver download. Every call
// has its own time-out; each calling thread uses its own curl handle.
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace arbenta::robots {

struct RespostaHttp {
    long status = 0;
    std::string corpo;
};

// A transport failure (no connection, time-out, TLS failure); the text names the cause.
class ErroHttp : public std::runtime_error {
public:
    ErroHttp(const std::string& msg, bool tempo_esgotado)
        : std::runtime_error(msg), tempo_esgotado_(tempo_esgotado) {}
    bool tempo_esgotado() const { return tempo_esgotado_; }

private:
    bool tempo_esgotado_;
};

struct PedidoHttp {
    std::string metodo = "GET";  // GET, POST, DELETE
    std::string url;
    std::string corpo;           // sent as application/json when not empty (POST always sends it)
    std::chrono::milliseconds tempo_limite{30000};
    // Loopback only unless set: the WebDriver wire never leaves 127.0.0.1.
    bool permitir_https_externo = false;
    // Largest body accepted (bytes); larger answers fail.
    size_t tamanho_maximo = 64u * 1024u * 1024u;
};

// Sends one request. https:// addresses verify the certificate and the host name; http:// is
// accepted only for a loopback host. Throws ErroHttp.
RespostaHttp enviar_http(const PedidoHttp& pedido);

// Streams a GET answer into a file (the driver download). Returns the HTTP status; the file is
// written only for a 200 answer. Same rules and errors as enviar_http.
long baixar_http(const PedidoHttp& pedido, const std::filesystem::path& destino);

}  // namespace arbenta::robots
