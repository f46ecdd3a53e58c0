#pragma once
// The browser of one robot run: the options of each robot, criar_driver, the held browser that
// the stop button closes, and the wait for a page to finish loading.
#include "robots/webdriver/gerenciador_driver.h"
#include "robots/webdriver/processo.h"
#include "robots/webdriver/webdriver.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::robots {

// Chrome's options for a run. Build them with one of the opcoes_* functions (one per robot).
struct OpcoesNavegador {
    bool detach = false;  // Chrome stays open when the program lets go of the driver
    json prefs = json::object();  // ChromeDriver "prefs"; empty: none given
    milliseconds espera{30000};   // time-out of the explicit waits
    // Page-load time-out of the session (navigation calls); unset: the driver's default.
    std::optional<milliseconds> tempo_carregamento;
    // Switches added after the robot's own (tests: headless, a fresh profile...). Production
    // callers leave it empty.
    std::vector<std::string> argumentos_extras;
};

// Table of robots. Folders are made absolute.
OpcoesNavegador opcoes_nfe(const std::filesystem::path& pasta_temp);
OpcoesNavegador opcoes_consulta_mdfe_cte();
OpcoesNavegador opcoes_efiscalizacao();
OpcoesNavegador opcoes_efiscalizacao_dae(const std::filesystem::path& dae_dir);
OpcoesNavegador opcoes_utilitarios(const std::filesystem::path& download_dir);

// The "capabilities" object of the new session. --no-sandbox only when running as root.
json montar_capacidades(const OpcoesNavegador& opcoes, const std::filesystem::path& chrome,
                        bool como_root = executando_como_root());

// One running chromedriver with its browser session. The worker uses sessao(); fechar() may be
// called from any thread, any number of times.
class Navegador : public std::enable_shared_from_this<Navegador> {
public:
    // pasta_temporaria: the temporary folder of this driver and its browser (their TMPDIR, TEMP
    // and TMP), where the driver makes the browser's profile; removed once the browser is closed.
    Navegador(std::unique_ptr<ProcessoGrupo> driver, std::string url_base, bool detach, milliseconds espera,
              std::filesystem::path pasta_temporaria = {});
    ~Navegador();  // a browser not closed: let go (detach) or closed
    Navegador(const Navegador&) = delete;
    Navegador& operator=(const Navegador&) = delete;

    // Starts a session; throws (and ends the driver) on failure. Used by criar_driver.
    void iniciar_sessao(const json& capacidades, std::optional<milliseconds> tempo_carregamento);

    SessaoWebDriver& sessao() { return sessao_; }
    milliseconds espera() const { return espera_; }
    bool detach() const { return detach_; }
    bool fechado() const { return fechado_.load(); }
    long pid_driver() const { return pid_driver_; }

    // Quits: sends the session delete with a short time-out (it waits behind a page load); once
    // the driver has taken it, lets the browser end and remove its profile (at most tempo_saida),
    // then ends the chromedriver process group and the browser it started, and removes what is
    // left in the run's temporary folder. Harmless when repeated or when the browser is already
    // gone.
    void fechar(milliseconds tempo_delete = milliseconds(1500), milliseconds tempo_saida = milliseconds(5000));
    // The same on a background thread: returns at once (the stop button on the UI thread).
    void fechar_sem_bloquear();
    // Lets go of a detached browser without quitting it (the window stays for the user, with its
    // profile in the run's temporary folder).
    void soltar();
    const std::filesystem::path& pasta_temporaria() const { return pasta_temporaria_; }

private:
    friend std::shared_ptr<Navegador> criar_driver(const OpcoesNavegador&, const BinariosNavegador&);
    // While the browser is held, ending the program closes it (a detached one is let go: the
    // window stays for the user, its driver ends).
    void registrar_encerramento();
    bool driver_em_execucao();

    SessaoWebDriver sessao_;
    std::string url_base_;
    std::string id_sessao_;  // copy for fechar() from another thread
    bool detach_;
    milliseconds espera_;
    long pid_driver_ = 0;
    int id_encerramento_ = 0;  // guarded by mutex_
    std::atomic<bool> fechado_{false};
    std::mutex mutex_;
    std::unique_ptr<ProcessoGrupo> driver_;
    std::filesystem::path pasta_temporaria_;
};

// Starts chromedriver (free port on 127.0.0.1, own process group, no log) with a driver that
// matches the browser, and opens Chrome with the options; the binaries are those of the settings
// given (a run passes the snapshot it took at the click). Throws ErroDriver or ErroWebDriver.
// From the moment the driver runs until the browser is closed, ending the program
// (plataforma::executar_encerramento) ends the driver and the browser; a detached browser is
// let go instead, and stays open for the user.
std::shared_ptr<Navegador> criar_driver(const OpcoesNavegador& opcoes, const Configuracoes& configuracoes);
std::shared_ptr<Navegador> criar_driver(const OpcoesNavegador& opcoes, const BinariosNavegador& binarios);

// The browser a tab holds for its stop button, under a mutex.
class NavegadorGuardado {
public:
    void definir(std::shared_ptr<Navegador> n);
    std::shared_ptr<Navegador> obter() const;
    bool tem() const;
    // Forgets it (without closing) and returns it.
    std::shared_ptr<Navegador> retirar();
    // Forgets it and closes it without blocking; false when nothing was held.
    bool fechar_sem_bloquear();
    // Forgets it and closes it on this thread; false when nothing was held.
    bool fechar();

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Navegador> navegador_;
};

// Waits until "return document.readyState" yields "complete", at most tempo; a time-out or a
// failing script is ignored. Ends early when *rodando goes off, and at once when the browser is
// lost (navegador_perdido: the caller's next call fails on it).
void aguardar_pagina_carregar(SessaoWebDriver& sessao, milliseconds tempo = milliseconds(30000),
                              const std::atomic<bool>* rodando = nullptr);

// Sleeps, ending early when *rodando goes off; false when it did.
bool pausar(milliseconds tempo, const std::atomic<bool>* rodando);

}  // namespace arbenta::robots
