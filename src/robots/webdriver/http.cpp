#include "robots/webdriver/http.h"

#include "core/configuracoes.h"
#include "core/reserva.h"
#include "robots/webdriver/falhas_navegador.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <mutex>

namespace arbenta::robots {

namespace {

void iniciar_curl_global() {
    static std::once_flag uma_vez;
    std::call_once(uma_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct LiberarCurl {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using ReservaCurl = Reserva<CURL, LiberarCurl>;

// A handle for one call, kept for the next (its connections to chromedriver stay open).
ReservaCurl::Emprestimo tomar_handle() {
    auto e = reserva_do_programa<CURL, LiberarCurl>().tomar([] {
        iniciar_curl_global();
        return curl_easy_init();
    });
    if (!e) throw ErroHttp("libcurl não iniciou", false);
    curl_easy_reset(e.get());
    return e;
}

struct Destino {
    std::string* texto = nullptr;
    std::ofstream* arquivo = nullptr;
    size_t recebido = 0;
    size_t maximo = 0;
};

size_t receber(char* dados, size_t tam, size_t n, void* usuario) {
    auto* d = static_cast<Destino*>(usuario);
    const size_t total = tam * n;
    d->recebido += total;
    if (d->recebido > d->maximo) return 0;  // aborts the transfer
    if (d->texto) d->texto->append(dados, total);
    if (d->arquivo) d->arquivo->write(dados, static_cast<std::streamsize>(total));
    return total;
}

// Scheme and host of an address; rejects anything but http to loopback and https.
void validar_endereco(const PedidoHttp& p) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, p.url.c_str(), 0) != CURLUE_OK) {
        throw ErroHttp("endereço inválido", false);
    }
    char* esquema = nullptr;
    char* host = nullptr;
    curl_url_get(u.get(), CURLUPART_SCHEME, &esquema, 0);
    curl_url_get(u.get(), CURLUPART_HOST, &host, 0);
    const std::string e = esquema ? esquema : "";
    const std::string h = host ? host : "";
    curl_free(esquema);
    curl_free(host);
    if (e == "https" && p.permitir_https_externo) return;
    if (host_loopback(h) && (e == "http" || e == "https")) return;
    throw ErroHttp("endereço não permitido: " + e + "://" + h, false);
}

long executar(const PedidoHttp& p, Destino& destino) {
    validar_endereco(p);
    const auto handle = tomar_handle();
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, p.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, p.permitir_https_externo ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(p.tempo_limite.count()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(p.tempo_limite.count(), 10000)));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receber);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &destino);

    struct curl_slist* cabecalhos = nullptr;
    const bool com_corpo = p.metodo == "POST" || !p.corpo.empty();
    if (com_corpo) {
        cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/json; charset=utf-8");
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, p.corpo.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(p.corpo.size()));
    }
    cabecalhos = curl_slist_append(cabecalhos, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    if (p.metodo == "GET" && !com_corpo) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (p.metodo != "POST") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, p.metodo.c_str());
    }

    const CURLcode rc = curl_easy_perform(h);
    curl_slist_free_all(cabecalhos);
    if (rc != CURLE_OK) {
        std::string msg = motivo_falha_rede(rc) + " (" + curl_easy_strerror(rc) + ")";
        if (destino.recebido > destino.maximo) msg = "resposta maior que o permitido";
        throw ErroHttp(msg, rc == CURLE_OPERATION_TIMEDOUT);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

}  // namespace

RespostaHttp enviar_http(const PedidoHttp& pedido) {
    RespostaHttp r;
    Destino d;
    d.texto = &r.corpo;
    d.maximo = pedido.tamanho_maximo;
    r.status = executar(pedido, d);
    return r;
}

long baixar_http(const PedidoHttp& pedido, const std::filesystem::path& destino) {
    std::ofstream f(destino, std::ios::binary | std::ios::trunc);
    if (!f) throw ErroHttp("não foi possível criar o arquivo de download", false);
    Destino d;
    d.arquivo = &f;
    d.maximo = pedido.tamanho_maximo;
    long status = 0;
    try {
        status = executar(pedido, d);
    } catch (...) {
        f.close();
        std::error_code ec;
        std::filesystem::remove(destino, ec);
        throw;
    }
    f.close();
    if (status != 200 || !f) {
        std::error_code ec;
        std::filesystem::remove(destino, ec);
    }
    return status;
}

}  // namespace arbenta::robots
