#include "robots/navegador.h"

#include "core/caminhos.h"
#include "core/configuracoes.h"
#include "platform/encerramento.h"
#include "platform/processos.h"
#include "robots/webdriver/http.h"
#include "robots/webdriver/resposta_webdriver.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace arbenta::robots {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

namespace {

// In the platform's own form ("\" on Windows), as Chrome writes its own settings.
std::string absoluta(const fs::path& p) {
    const std::u8string u = fs::absolute(p).lexically_normal().make_preferred().u8string();
    return std::string(u.begin(), u.end());
}

// A new folder "arbenta_XXXXXX" in the system's temporary folder; empty when it cannot be made
// (the driver then uses the system's folder itself, as it does by default).
fs::path criar_pasta_temporaria_navegador() {
    const QString modelo = QDir::tempPath() + QStringLiteral("/arbenta_XXXXXX");
#ifndef _WIN32
    // The browser puts a local socket in a folder of its own in there, "org.chromium.Chromium.
    // XXXXXX/SingletonSocket", and does not start when that path passes what a socket address
    // holds (107 bytes).
    if (modelo.toUtf8().size() + 46 > 107) return {};
#endif
    QTemporaryDir pasta(modelo);
    if (!pasta.isValid()) return {};
    pasta.setAutoRemove(false);
    return caminho_utf8(pasta.path().toStdString());
}

// Removes the run's temporary folder. A browser process that was just ended may hold its files
// a moment longer (Windows): a few tries.
void remover_pasta_temporaria(const fs::path& pasta) {
    if (pasta.empty()) return;
    for (int tentativa = 0; tentativa < 20; ++tentativa) {
        std::error_code ec;
        fs::remove_all(pasta, ec);
        if (!fs::exists(pasta, ec)) return;
        std::this_thread::sleep_for(milliseconds(100));
    }
}

json prefs_download(const fs::path& pasta) {
    json p = json::object();
    p["download.default_directory"] = absoluta(pasta);
    p["download.prompt_for_download"] = false;
    p["download.directory_upgrade"] = true;
    return p;
}

}  // namespace

OpcoesNavegador opcoes_nfe(const fs::path& pasta_temp) {
    OpcoesNavegador o;
    o.prefs = prefs_download(pasta_temp);
    o.prefs["safebrowsing.enabled"] = true;
    // PDFs are downloaded into the folder instead of opening in Chrome's viewer.
    o.prefs["plugins.always_open_pdf_externally"] = true;
    return o;
}

OpcoesNavegador opcoes_consulta_mdfe_cte() { return OpcoesNavegador{}; }

OpcoesNavegador opcoes_efiscalizacao() {
    OpcoesNavegador o;
    o.detach = true;
    o.espera = milliseconds(180000);
    return o;
}

OpcoesNavegador opcoes_efiscalizacao_dae(const fs::path& dae_dir) {
    OpcoesNavegador o = opcoes_efiscalizacao();
    // Replaces the whole prefs object, so it must come before the single keys below. The detach
    // setting and the three-minute wait come from opcoes_efiscalizacao.
    o.prefs = prefs_download(dae_dir);
    o.prefs["savefile.default_directory"] = absoluta(dae_dir);
    o.prefs["plugins.always_open_pdf_externally"] = true;
    return o;
}

OpcoesNavegador opcoes_utilitarios(const fs::path& download_dir) {
    OpcoesNavegador o;
    o.detach = true;
    o.prefs = prefs_download(download_dir);
    o.prefs["safebrowsing.enabled"] = true;
    o.prefs["download.extensions_to_open"] = "";
    o.prefs["plugins.always_open_pdf_externally"] = false;
    o.prefs["pdfjs.enabled"] = true;
    return o;
}

json montar_capacidades(const OpcoesNavegador& opcoes, const fs::path& chrome, bool como_root) {
    json args = json::array({"--start-maximized"});
    // Chromium refuses to start as root inside its sandbox; our users never run as root.
    if (como_root) args.push_back("--no-sandbox");
    for (const auto& a : opcoes.argumentos_extras) args.push_back(a);
    json chrome_opts = json::object();
    // Left out when no path is known: chromedriver then looks for an installed Chrome itself.
    if (!chrome.empty()) chrome_opts["binary"] = utf8_caminho(chrome);
    chrome_opts["args"] = args;
    // Tells chromedriver to leave the window open when it ends without the session having been
    // deleted; soltar relies on this by sending no DELETE.
    chrome_opts["detach"] = opcoes.detach;
    if (!opcoes.prefs.empty()) chrome_opts["prefs"] = opcoes.prefs;
    json always = json::object();
    always["browserName"] = "chrome";
    always["goog:chromeOptions"] = chrome_opts;
    return json{{"alwaysMatch", always}};
}

// ---- Navegador ---------------------------------------------------------------------------

Navegador::Navegador(std::unique_ptr<ProcessoGrupo> driver, std::string url_base, bool detach, milliseconds espera,
                     fs::path pasta_temporaria)
    : sessao_(url_base),
      url_base_(std::move(url_base)),
      detach_(detach),
      espera_(espera),
      driver_(std::move(driver)),
      pasta_temporaria_(std::move(pasta_temporaria)) {
    if (driver_) pid_driver_ = driver_->pid();
    sessao_.pausa_maxima_resposta = espera_;
}

Navegador::~Navegador() {
    if (detach_) {
        soltar();
    } else {
        fechar();
    }
}

void Navegador::iniciar_sessao(const json& capacidades, std::optional<milliseconds> tempo_carregamento) {
    try {
        sessao_.iniciar(capacidades);
        // Stored before the next call, so that if setting the load limit fails, fechar can still
        // delete the session. If iniciar itself fails the id is empty, and fechar goes straight to
        // ending the process group.
        id_sessao_ = sessao_.id_sessao();
        if (tempo_carregamento) sessao_.definir_tempo_carregamento(*tempo_carregamento);
    } catch (...) {
        fechar(milliseconds(500));
        throw;
    }
}

void Navegador::fechar(milliseconds tempo_delete, milliseconds tempo_saida) {
    // The lock comes first: a second caller (the program ending while the stop button's close
    // is under way) returns only once the browser is really gone.
    std::lock_guard l(mutex_);
    if (fechado_.exchange(true)) return;
    bool encerrada = false;
    if (!id_sessao_.empty()) {
        PedidoHttp p;
        p.metodo = "DELETE";
        p.url = url_base_ + "/session/" + id_sessao_;
        p.tempo_limite = tempo_delete;
        try {
            encerrada = enviar_http(p).status == 200;
        } catch (const std::exception&) {
            // a page load holds the delete back, or the driver is gone: the group ends below
        }
    }
    // The driver has asked the browser to quit: it ends by itself, and the driver removes the
    // profile it made once it is gone. Ended at once, the browser would leave its profile (the
    // pages visited) behind.
    if (encerrada && driver_) {
        const auto fim = steady_clock::now() + tempo_saida;
        while (steady_clock::now() < fim && !plataforma::filhos_de(pid_driver_).empty()) {
            std::this_thread::sleep_for(milliseconds(50));
        }
    }
    if (driver_) driver_->encerrar_grupo();
    remover_pasta_temporaria(pasta_temporaria_);
    // Only now: the program ending meanwhile waits for this close on the lock above.
    plataforma::remover_ao_encerrar(id_encerramento_);
}

void Navegador::fechar_sem_bloquear() {
    if (fechado_.load()) return;
    // The thread's own shared_ptr keeps the object alive until the close is done, even if the
    // caller drops its pointer meanwhile. It requires an object owned by a shared_ptr, as
    // criar_driver makes it. The test above merely spares a thread; fechar decides again under the
    // lock.
    std::thread([self = shared_from_this()] { self->fechar(); }).detach();
}

void Navegador::soltar() {
    std::lock_guard l(mutex_);
    if (fechado_.exchange(true)) return;
    if (driver_) driver_->soltar();
    plataforma::remover_ao_encerrar(id_encerramento_);
}

void Navegador::registrar_encerramento() {
    std::weak_ptr<Navegador> fraco = weak_from_this();
    const int id = plataforma::registrar_ao_encerrar([fraco] {
        // Runs on the thread that ends the program, which exits right after: synchronous.
        if (auto n = fraco.lock()) {
            if (n->detach_) {
                n->soltar();
            } else {
                n->fechar(milliseconds(1000), milliseconds(2000));
            }
        }
    });
    std::lock_guard l(mutex_);
    if (fechado_.load()) {
        plataforma::remover_ao_encerrar(id);
    } else {
        id_encerramento_ = id;
    }
}

bool Navegador::driver_em_execucao() {
    std::lock_guard l(mutex_);
    return !fechado_.load() && driver_ && driver_->em_execucao();
}

std::shared_ptr<Navegador> criar_driver(const OpcoesNavegador& opcoes, const Configuracoes& configuracoes) {
    return criar_driver(opcoes, obter_binarios(configuracoes));
}

std::shared_ptr<Navegador> criar_driver(const OpcoesNavegador& opcoes, const BinariosNavegador& binarios) {
    verificar_versoes(binarios.versao_chrome, binarios.versao_driver);
    // A port taken between our check and the driver's bind: try again with another.
    std::string ultimo_erro = "o chromedriver não respondeu";
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const int porta = porta_livre_local();
        // No verbose log: it would record what is typed into the pages, passwords included.
        const std::string base = "http://127.0.0.1:" + std::to_string(porta);
        // The browser's profile (the pages visited) is made in this folder of the run's own, so
        // that closing the browser can remove whatever of it is left.
        const fs::path pasta = criar_pasta_temporaria_navegador();
        VariaveisAmbiente ambiente;
        if (!pasta.empty()) {
#ifdef _WIN32
            ambiente = {{"TMP", utf8_caminho(pasta)}, {"TEMP", utf8_caminho(pasta)}};
#else
            ambiente = {{"TMPDIR", utf8_caminho(pasta)}};
#endif
        }
        std::unique_ptr<ProcessoGrupo> processo;
        try {
            processo = std::make_unique<ProcessoGrupo>(
                binarios.chromedriver, std::vector<std::string>{"--port=" + std::to_string(porta), "--log-level=OFF"},
                opcoes.detach, ambiente);
        } catch (...) {
            remover_pasta_temporaria(pasta);
            throw;
        }
        auto n = std::make_shared<Navegador>(std::move(processo), base, opcoes.detach, opcoes.espera, pasta);
        n->registrar_encerramento();
        bool pronto = false;
        const auto fim = steady_clock::now() + std::chrono::seconds(15);
        while (steady_clock::now() < fim && n->driver_em_execucao()) {
            try {
                PedidoHttp p;
                p.url = base + "/status";
                p.tempo_limite = milliseconds(2000);
                const auto r = enviar_http(p);
                const json estado = interpretar_resposta(r.status, r.corpo);
                if (estado.is_object() && estado.value("ready", false)) {
                    pronto = true;
                    break;
                }
            } catch (const ErroHttp& e) {
                ultimo_erro = e.what();
            } catch (const std::exception& e) {
                ultimo_erro = std::string("resposta inválida do chromedriver (") + e.what() + ")";
            }
            std::this_thread::sleep_for(milliseconds(100));
        }
        if (!pronto) {
            n->fechar();
            continue;
        }
        n->iniciar_sessao(montar_capacidades(opcoes, binarios.chrome), opcoes.tempo_carregamento);
        return n;
    }
    throw ErroDriver("Não foi possível iniciar o chromedriver: " + ultimo_erro);
}

// ---- NavegadorGuardado -----------------------------------------------------------------------

void NavegadorGuardado::definir(std::shared_ptr<Navegador> n) {
    std::lock_guard l(mutex_);
    navegador_ = std::move(n);
}

// The caller shares ownership, so the object outlives a retirar on another thread, though its
// browser may be closed by then.
std::shared_ptr<Navegador> NavegadorGuardado::obter() const {
    std::lock_guard l(mutex_);
    return navegador_;
}

bool NavegadorGuardado::tem() const {
    std::lock_guard l(mutex_);
    return navegador_ != nullptr;
}

std::shared_ptr<Navegador> NavegadorGuardado::retirar() {
    std::lock_guard l(mutex_);
    // Reading and emptying happen under one lock: of two threads calling at once, one gets the
    // browser and the other null.
    return std::exchange(navegador_, nullptr);
}

bool NavegadorGuardado::fechar_sem_bloquear() {
    // Taken out first, so the lock is not held during the close and obter no longer hands out this
    // browser.
    auto n = retirar();
    if (!n) return false;
    n->fechar_sem_bloquear();
    return true;
}

bool NavegadorGuardado::fechar() {
    auto n = retirar();
    if (!n) return false;
    n->fechar();
    return true;
}

// ---- waits ---------------------------------------------------------------------------------

bool pausar(milliseconds tempo, const std::atomic<bool>* rodando) {
    const auto fim = steady_clock::now() + tempo;
    while (steady_clock::now() < fim) {
        if (rodando && !rodando->load()) return false;
        const auto resta = std::chrono::duration_cast<milliseconds>(fim - steady_clock::now());
        // Sleeps in slices of at most 50 ms so that a stop is noticed quickly: 120 ms become
        // roughly 50, 50 and 20.
        std::this_thread::sleep_for(std::min(resta, milliseconds(50)));
    }
    // Read once more, because the flag may have gone down during the last slice. Without a flag
    // the result is true.
    return !(rodando && !rodando->load());
}

void aguardar_pagina_carregar(SessaoWebDriver& sessao, milliseconds tempo, const std::atomic<bool>* rodando) {
    const auto fim = steady_clock::now() + tempo;
    while (true) {
        const auto resta = std::chrono::duration_cast<milliseconds>(fim - steady_clock::now());
        if (resta <= milliseconds(0)) return;
        try {
            // The call itself may wait behind the load: never longer than the time left.
            const json estado = sessao.executar_script("return document.readyState", json::array(),
                                                       std::max(resta, milliseconds(200)));
            if (estado.is_string() && estado.get<std::string>() == "complete") return;
        } catch (const ErroWebDriver& e) {
            // A lost browser ends the wait at once; the caller's next call fails on it.
            if (navegador_perdido(e)) return;
        } catch (const std::exception&) {
            // ignored: the caller goes on
        }
        if (!pausar(std::min(milliseconds(500), resta), rodando)) return;
    }
}

}  // namespace arbenta::robots
