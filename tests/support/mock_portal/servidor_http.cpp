#include "servidor_http.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
using soquete_t = SOCKET;
// SOCKET is unsigned: a failure is INVALID_SOCKET, never a negative value.
constexpr soquete_t kSoqueteInvalido = INVALID_SOCKET;
#define poll WSAPoll
static void fechar_soquete(soquete_t s) { closesocket(s); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using soquete_t = int;
constexpr soquete_t kSoqueteInvalido = -1;
static void fechar_soquete(soquete_t s) { close(s); }
#endif

namespace arbenta::teste {

namespace {

// Splits first and decodes afterwards, so an encoded & or = stays inside its value: a=1%262&b
// gives a the value 1&2 and b an empty one. With no equals sign igual is npos, and substr takes
// the whole piece as the key. A repeated key keeps its last value.
std::map<std::string, std::string> decodificar_pares(const std::string& s) {
    std::map<std::string, std::string> r;
    std::stringstream ss(s);
    std::string par;
    while (std::getline(ss, par, '&')) {
        if (par.empty()) continue;
        const auto igual = par.find('=');
        r[decodificar_url(par.substr(0, igual))] = igual == std::string::npos ? "" : decodificar_url(par.substr(igual + 1));
    }
    return r;
}

// Waits until the socket can be read or written; false when the server stops or the time ends.
bool esperar(soquete_t s, short eventos, const std::atomic<bool>& parado, int ms_total) {
    // Counts slices, not time: 10000 allows 100 polls of 100 ms, and 100 allows just one. A stop
    // is noticed when the current slice ends.
    for (int gasto = 0; gasto < ms_total && !parado.load(); gasto += 100) {
        pollfd p{};
        p.fd = s;
        p.events = eventos;
        const int n = poll(&p, 1, 100);
        if (n > 0) return true;
        if (n < 0) return false;
    }
    return false;
}

bool enviar_tudo(soquete_t s, const std::string& dados, const std::atomic<bool>& parado) {
    size_t enviado = 0;
    while (enviado < dados.size()) {
        if (!esperar(s, POLLOUT, parado, 10000)) return false;
#ifdef _WIN32
        const int n = send(s, dados.data() + enviado, static_cast<int>(dados.size() - enviado), 0);
#else
        // Without MSG_NOSIGNAL a send to a client that has closed would raise SIGPIPE, which by
        // default ends the whole process; with it send just fails.
        const ssize_t n = send(s, dados.data() + enviado, dados.size() - enviado, MSG_NOSIGNAL);
#endif
        if (n <= 0) return false;
        enviado += static_cast<size_t>(n);
    }
    return true;
}

const char* motivo(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 302: return "Found";
        case 303: return "See Other";
        case 404: return "Not Found";
        default: return "Status";
    }
}

}  // namespace

// 10%2C00+R%24 becomes 10,00 R$. A % without two hex digits after it is kept as it is, so stoi
// gets only text it can convert. The casts are there because isxdigit must not be given a negative
// char.
std::string decodificar_url(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            r += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

std::string escapar_html(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&#39;"; break;
            default: r += c;
        }
    }
    return r;
}

std::string pagina_html(const std::string& titulo, const std::string& corpo) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapar_html(titulo) +
           "</title></head><body>" + corpo + "</body></html>";
}

RespostaHttp resposta_html(const std::string& titulo, const std::string& corpo) {
    RespostaHttp r;
    r.corpo = pagina_html(titulo, corpo);
    return r;
}

RespostaHttp resposta_redirecionar(const std::string& destino) {
    RespostaHttp r;
    // 303 makes the browser fetch the destination with GET even after a POST, so a submitted form
    // is not sent again.
    r.status = 303;
    r.cabecalhos.push_back({"Location", destino});
    return r;
}

std::string valor_de(const std::map<std::string, std::string>& campos, const std::string& chave) {
    auto it = campos.find(chave);
    return it == campos.end() ? std::string() : it->second;
}

std::map<std::string, std::string> RequisicaoHttp::parametros() const { return decodificar_pares(consulta); }
std::map<std::string, std::string> RequisicaoHttp::formulario() const { return decodificar_pares(corpo); }

ServidorHttp::ServidorHttp(int porta) {
#ifdef _WIN32
    static const int iniciado = [] {
        WSADATA d;
        return WSAStartup(MAKEWORD(2, 2), &d);
    }();
    (void)iniciado;
    soquete_t s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#else
    soquete_t s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#endif
    if (s == kSoqueteInvalido) throw std::runtime_error("socket");
    int um = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&um), sizeof(um));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(porta));
    socklen_t tam = sizeof(a);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(s, 64) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &tam) != 0) {
        fechar_soquete(s);
        throw std::runtime_error("não foi possível escutar em 127.0.0.1:" + std::to_string(porta));
    }
    socket_ = static_cast<long long>(s);
    porta_ = ntohs(a.sin_port);
    aceitador_ = std::thread([this] { aceitar(); });
}

ServidorHttp::~ServidorHttp() { parar(); }

void ServidorHttp::parar() {
    // A second call, such as the destructor's after an explicit parar(), returns here. The
    // acceptor is joined first so that no thread is added after the swap, and the connection
    // threads are joined without the lock because they take mutex_ themselves. A route handler
    // must not call this: it would wait for its own thread.
    if (parado_.exchange(true)) return;
    if (aceitador_.joinable()) aceitador_.join();
    std::vector<std::thread> conexoes;
    {
        std::lock_guard l(mutex_);
        conexoes.swap(conexoes_);
    }
    for (auto& t : conexoes) {
        if (t.joinable()) t.join();
    }
    fechar_soquete(static_cast<soquete_t>(socket_));
}

void ServidorHttp::rota(const std::string& metodo, const std::string& caminho, Tratador tratador) {
    std::lock_guard l(mutex_);
    rotas_.insert(rotas_.begin(), {{metodo, caminho}, std::move(tratador)});
}

std::vector<RequisicaoHttp> ServidorHttp::requisicoes() const {
    std::lock_guard l(mutex_);
    return requisicoes_;
}

bool ServidorHttp::recebeu(const std::string& caminho) const {
    std::lock_guard l(mutex_);
    for (const auto& r : requisicoes_)
        if (r.caminho == caminho) return true;
    return false;
}

// Returns a copy of the handler, so it can run after the lock is released, even if rota() is
// called meanwhile. A path ending in * matches by prefix: /doc* takes /doc and /doc/1 but not /do.
// No match gives an empty function, which atender turns into a 404.
ServidorHttp::Tratador ServidorHttp::achar(const RequisicaoHttp& r) const {
    std::lock_guard l(mutex_);
    for (const auto& [chave, tratador] : rotas_) {
        const auto& [metodo, caminho] = chave;
        if (metodo != "*" && metodo != r.metodo) continue;
        if (!caminho.empty() && caminho.back() == '*') {
            if (r.caminho.compare(0, caminho.size() - 1, caminho, 0, caminho.size() - 1) == 0) return tratador;
        } else if (caminho == r.caminho) {
            return tratador;
        }
    }
    return {};
}

void ServidorHttp::aceitar() {
    const soquete_t s = static_cast<soquete_t>(socket_);
    while (!parado_.load()) {
        if (!esperar(s, POLLIN, parado_, 100)) continue;
        const soquete_t c = accept(s, nullptr, nullptr);
        if (c == kSoqueteInvalido) continue;
        std::lock_guard l(mutex_);
        conexoes_.emplace_back([this, c] { atender(static_cast<long long>(c)); });
    }
}

void ServidorHttp::atender(long long id) {
    const soquete_t c = static_cast<soquete_t>(id);
    std::string dados;
    char buf[8192];
    size_t fim_cabecalho = std::string::npos;
    // Body bytes that arrive in the same read as the headers stay in dados and are taken up below.
    // A client that closes, stalls for 10 seconds or passes 1 MiB here is dropped, and its request
    // is not recorded.
    while (fim_cabecalho == std::string::npos) {
        if (!esperar(c, POLLIN, parado_, 10000)) return fechar_soquete(c);
        const auto n = recv(c, buf, sizeof(buf), 0);
        if (n <= 0) return fechar_soquete(c);
        dados.append(buf, static_cast<size_t>(n));
        fim_cabecalho = dados.find("\r\n\r\n");
        if (dados.size() > (1 << 20)) return fechar_soquete(c);
    }
    RequisicaoHttp r;
    std::istringstream cab(dados.substr(0, fim_cabecalho));
    std::string linha;
    std::getline(cab, linha);
    {
        std::istringstream l(linha);
        std::string alvo;
        l >> r.metodo >> alvo;
        const auto q = alvo.find('?');
        // The path is not percent-decoded, so routes must be written as the client sends them.
        // Without a ? the position is npos and substr takes it all.
        r.caminho = alvo.substr(0, q);
        if (q != std::string::npos) r.consulta = alvo.substr(q + 1);
    }
    while (std::getline(cab, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const auto dois = linha.find(':');
        if (dois == std::string::npos) continue;
        std::string nome = linha.substr(0, dois);
        for (auto& ch : nome) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::string valor = linha.substr(dois + 1);
        while (!valor.empty() && valor.front() == ' ') valor.erase(0, 1);
        r.cabecalhos[nome] = valor;
    }
    r.corpo = dados.substr(fim_cabecalho + 4);
    if (auto it = r.cabecalhos.find("content-length"); it != r.cabecalhos.end()) {
        const size_t total = static_cast<size_t>(std::stoul(it->second));
        while (r.corpo.size() < total) {
            if (!esperar(c, POLLIN, parado_, 10000)) return fechar_soquete(c);
            const auto n = recv(c, buf, sizeof(buf), 0);
            if (n <= 0) return fechar_soquete(c);
            r.corpo.append(buf, static_cast<size_t>(n));
        }
    }
    {
        // Recorded before the handler runs, so recebeu() can be true while the answer is still on
        // its way; requests that end in 404 are recorded too.
        std::lock_guard l(mutex_);
        requisicoes_.push_back(r);
    }
    Tratador t = achar(r);
    RespostaHttp resp;
    if (t) {
        resp = t(r);
    } else {
        resp.status = 404;
        resp.corpo = "<html><head><title>404</title></head><body>Não encontrado</body></html>";
    }

    std::string cabecalho = "HTTP/1.1 " + std::to_string(resp.status) + " " + motivo(resp.status) + "\r\n";
    cabecalho += "Content-Type: " + resp.tipo + "\r\n";
    // With pendurar the header promises 100000 bytes that are not sent: a body of 500 is announced
    // as 100500, so the browser keeps the page loading.
    cabecalho += "Content-Length: " + std::to_string(resp.corpo.size() + (resp.pendurar ? 100000 : 0)) + "\r\n";
    cabecalho += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto& [nome, valor] : resp.cabecalhos) cabecalho += nome + ": " + valor + "\r\n";
    cabecalho += "\r\n";
    bool ok = enviar_tudo(c, cabecalho, parado_);
    const int pedacos = std::max(1, resp.pedacos);
    // Rounds up: 10 bytes in 3 pieces go as 4, 4 and 2. A short body can take fewer pieces than
    // asked, as 5 bytes in 4 go as 2, 2 and 1, and the break below ends the loop. An empty body
    // breaks at once, and the minimum of 1 above prevents a division by zero.
    const size_t tamanho = (resp.corpo.size() + static_cast<size_t>(pedacos) - 1) / static_cast<size_t>(pedacos);
    for (int i = 0; ok && i < pedacos; ++i) {
        if (i > 0 && resp.pausa.count() > 0) {
            // the pause is cut short when the server stops
            for (auto gasto = std::chrono::milliseconds(0); gasto < resp.pausa && !parado_.load();
                 gasto += std::chrono::milliseconds(20)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        const size_t ini = static_cast<size_t>(i) * tamanho;
        if (ini >= resp.corpo.size()) break;
        ok = enviar_tudo(c, resp.corpo.substr(ini, tamanho), parado_);
    }
    if (ok && resp.pendurar) {
        // Held open until the client closes (recv 0) or the server stops.
        while (!parado_.load()) {
            if (esperar(c, POLLIN, parado_, 100)) {
                if (recv(c, buf, sizeof(buf), 0) <= 0) break;
            }
        }
    }
    fechar_soquete(c);
}

}  // namespace arbenta::teste
