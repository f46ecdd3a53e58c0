#pragma once
// A minimal HTTP client on libcurl for the WebDriver wire and the driver download. Every call
// has its own time-out; each calling thread uses its own curl handle.
#include <chrono>
#include <filesystem>
#include <optional>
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
    enum class Tipo {
        Transporte,     // no connection, TLS, a broken transfer
        TempoEsgotado,  // the call's time limit passed
        GrandeDemais,   // the body passed tamanho_maximo
        Parada,         // the answer began and then stopped for longer than pausa_maxima
    };
    explicit ErroHttp(const std::string& msg, Tipo tipo = Tipo::Transporte) : std::runtime_error(msg), tipo_(tipo) {}
    Tipo tipo() const { return tipo_; }
    bool tempo_esgotado() const { return tipo_ == Tipo::TempoEsgotado; }

private:
    Tipo tipo_;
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
    // Once the answer has begun (its first byte has come), the longest pause allowed before the
    // rest: a peer that stops in the middle of an answer fails then, not at tempo_limite. Unset:
    // only tempo_limite bounds the call. Checked about once a second.
    std::optional<std::chrono::milliseconds> pausa_maxima;
};

// Sends one request. https:// addresses verify the certificate and the host name; http:// is
// accepted only for a loopback host. Throws ErroHttp.
RespostaHttp enviar_http(const PedidoHttp& pedido);

// Streams a GET answer into a file (the driver download). Returns the HTTP status; the file is
// written only for a 200 answer. Same rules and errors as enviar_http.
long baixar_http(const PedidoHttp& pedido, const std::filesystem::path& destino);

}  // namespace arbenta::robots
