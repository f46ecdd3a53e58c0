/*
 * Performs single HTTP requests through libcurl, collecting the answer in a string or streaming it
 * into a file. Both public functions fill a Destino and hand it to executar, which validates the
 * address, borrows a handle, sets its options and runs the transfer. While it runs, libcurl's
 * callbacks record in that same Destino how much has come, when the last byte came and whether the
 * answer stalled. executar reads these notes afterwards to tell which limit ended a failed
 * transfer.
 */
#include "robots/webdriver/http.h"

#include "core/configuracoes.h"
#include "core/reserva.h"
#include "robots/webdriver/falhas_navegador.h"

#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <memory>
#include <mutex>

namespace arbenta::robots {

namespace {

void iniciar_curl_global() {
    static std::once_flag uma_vez;
    // libcurl's global setup must be done once, before the first handle is created; call_once
    // makes other threads wait until it has finished.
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
    if (!e) throw ErroHttp("libcurl não iniciou");
    // Clears the options of the previous call, among them pointers to a Destino that no longer
    // exists, while open connections are kept.
    curl_easy_reset(e.get());
    return e;
}

// State shared between executar and the callbacks for one transfer. The caller sets either texto
// or arquivo, plus the limits; the callbacks update the rest.
struct Destino {
    std::string* texto = nullptr;
    std::ofstream* arquivo = nullptr;
    size_t recebido = 0;
    size_t maximo = 0;
    // Silence inside an answer: the time of its last byte (headers included), once it began.
    std::optional<std::chrono::milliseconds> pausa_maxima;
    std::optional<std::chrono::steady_clock::time_point> ultimo_byte;
    bool parada = false;
};

size_t receber(char* dados, size_t tam, size_t n, void* usuario) {
    auto* d = static_cast<Destino*>(usuario);
    const size_t total = tam * n;
    d->ultimo_byte = std::chrono::steady_clock::now();
    // Counted before the test, so a body of exactly maximo bytes passes and one more byte fails.
    // The excess stays in recebido, where executar finds the cause.
    d->recebido += total;
    if (d->recebido > d->maximo) return 0;  // aborts the transfer
    if (d->texto) d->texto->append(dados, total);
    if (d->arquivo) d->arquivo->write(dados, static_cast<std::streamsize>(total));
    return total;
}

size_t receber_cabecalho(char*, size_t tam, size_t n, void* usuario) {
    // Headers start the pause clock too, so an answer that stalls before its body is also noticed.
    static_cast<Destino*>(usuario)->ultimo_byte = std::chrono::steady_clock::now();
    return tam * n;
}

// Called by libcurl during the transfer (about once a second while nothing comes): ends an
// answer that began and then stopped.
int acompanhar(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* d = static_cast<Destino*>(usuario);
    // No byte yet means the peer is still working on the request, and only tempo_limite bounds
    // that wait.
    if (!d->pausa_maxima || !d->ultimo_byte) return 0;
    if (std::chrono::steady_clock::now() - *d->ultimo_byte <= *d->pausa_maxima) return 0;
    d->parada = true;
    return 1;  // aborts the transfer
}

// Scheme and host of an address; rejects anything but http to loopback and https.
void validar_endereco(const PedidoHttp& p) {
    // Both parts come from libcurl's own URL parser instead of being cut out of the text by hand.
    // The strings it returns are allocated by libcurl and must be released with curl_free.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, p.url.c_str(), 0) != CURLUE_OK) {
        throw ErroHttp("endereço inválido");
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
    throw ErroHttp("endereço não permitido: " + e + "://" + h);
}

long executar(const PedidoHttp& p, Destino& destino) {
    validar_endereco(p);
    const auto handle = tomar_handle();
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, p.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may lead only to https, and the next option follows none unless external https
    // was allowed, so a loopback call cannot be sent elsewhere by its answer.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, p.permitir_https_externo ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for time-outs, which is not suitable in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Loopback requests must reach the local driver directly even when the environment configures
    // a proxy.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(p.tempo_limite.count()));
    // Connecting may take at most 10 s and never longer than the whole call: a limit of 30000 ms
    // gives 10000, one of 5000 gives 5000.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(p.tempo_limite.count(), 10000)));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receber);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &destino);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, receber_cabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &destino);
    if (destino.pausa_maxima) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, acompanhar);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &destino);
        // Progress calls are off by default; without this acompanhar would not run.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    struct curl_slist* cabecalhos = nullptr;
    const bool com_corpo = p.metodo == "POST" || !p.corpo.empty();
    if (com_corpo) {
        cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/json; charset=utf-8");
        // libcurl keeps this pointer without copying the body, so p.corpo must stay unchanged
        // until the transfer ends.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, p.corpo.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(p.corpo.size()));
    }
    // An empty value removes the header. Otherwise libcurl may announce a larger body with it and
    // wait for the server's consent before sending.
    cabecalhos = curl_slist_append(cabecalhos, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos);
    // Setting a body makes libcurl send POST. A plain GET is set explicitly, while DELETE, or a
    // GET with a body, needs its method name forced.
    if (p.metodo == "GET" && !com_corpo) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (p.metodo != "POST") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, p.metodo.c_str());
    }

    const CURLcode rc = curl_easy_perform(h);
    // The handle refers to this list during the transfer, so it is freed only afterwards, and
    // before any throw.
    curl_slist_free_all(cabecalhos);
    if (rc != CURLE_OK) {
        // Both limits end the transfer from a callback, which libcurl reports only as a general
        // write or abort error. The recorded state is therefore examined before the result code.
        if (destino.recebido > destino.maximo) {
            throw ErroHttp("resposta maior que " + std::to_string(destino.maximo / (1024 * 1024)) + " MB",
                           ErroHttp::Tipo::GrandeDemais);
        }
        if (destino.parada) {
            throw ErroHttp("a resposta parou no meio por mais de " +
                               std::to_string((destino.pausa_maxima->count() + 999) / 1000) + " s",
                           ErroHttp::Tipo::Parada);
        }
        throw ErroHttp(motivo_falha_rede(rc) + " (" + curl_easy_strerror(rc) + ")",
                       rc == CURLE_OPERATION_TIMEDOUT ? ErroHttp::Tipo::TempoEsgotado : ErroHttp::Tipo::Transporte);
    }
    long status = 0;
    // Any HTTP status counts as a completed call; a 404 is returned to the caller, not thrown.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

}  // namespace

RespostaHttp enviar_http(const PedidoHttp& pedido) {
    RespostaHttp r;
    Destino d;
    d.texto = &r.corpo;
    d.maximo = pedido.tamanho_maximo;
    d.pausa_maxima = pedido.pausa_maxima;
    r.status = executar(pedido, d);
    return r;
}

long baixar_http(const PedidoHttp& pedido, const std::filesystem::path& destino) {
    std::ofstream f(destino, std::ios::binary | std::ios::trunc);
    if (!f) throw ErroHttp("não foi possível criar o arquivo de download");
    Destino d;
    d.arquivo = &f;
    d.maximo = pedido.tamanho_maximo;
    d.pausa_maxima = pedido.pausa_maxima;
    long status = 0;
    try {
        status = executar(pedido, d);
    } catch (...) {
        // The file is closed before it is removed because Windows does not delete a file this
        // stream holds open.
        f.close();
        std::error_code ec;
        std::filesystem::remove(destino, ec);
        throw;
    }
    // Closing first brings out write errors from the last flush. The body of an error answer was
    // streamed into the file as well, so any status but 200 has it deleted.
    f.close();
    if (status != 200 || !f) {
        std::error_code ec;
        std::filesystem::remove(destino, ec);
    }
    return status;
}

}  // namespace arbenta::robots
