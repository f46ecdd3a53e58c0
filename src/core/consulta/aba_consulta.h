#pragma once
// The consultation worker and what it reaches of its tab (MDF-e or CT-e). The tab takes the run's
// values at the click, makes one worker per run through its factory and calls logic() or
// logic_lote() on a background thread; the worker sees its tab only through AbaConsulta.
//
//   // at the click, on the UI thread
//   auto trabalhador = fabrica(aba, robo_rodando);
//   // on the run's thread
//   trabalhador->logic(valores);        // "🔍 BUSCAR INDIVIDUAL": valores.chaves holds the key
//   trabalhador->logic_lote(valores);   // "▶️ INICIAR LOTE"
//   // the stop button, on the UI thread, at any moment (never blocks)
//   robo_rodando->store(false);
//   trabalhador->fechar_navegador(true);
//
// When logic()/logic_lote() returns, the tab ends the run itself: a 2-second pause, the flag
// cleared, the browser closed (fechar_navegador(false), with the MDF-e tab's two closing lines
// when one was still held), every entry left "CONSULTANDO" marked "ERRO", the start buttons back.
// The worker therefore neither pauses at its end nor closes its own browser.
#include "core/configuracoes.h"
#include "core/consulta/chave_acesso.h"
#include "core/consulta/eventos.h"
#include "core/consulta/lote_consulta.h"
#include "core/consulta/perfil.h"
#include "core/empresa.h"
#include "core/interacao.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::consulta {

// Taken once, on the UI thread, when a start button is pressed: what the user changes in the tab
// afterwards (another pick, another key) does not reach the run.
struct ValoresConsulta {
    // A copy of the picked record, its "usuario" and "senha" as the tab's credential fields show
    // them: the login and every relogin of the run type these, and the reports at the end of a
    // batch are filed under this company.
    Empresa empresa;
    // A single-key run: the one key, cleaned, 44 digits. Empty for a batch run.
    std::vector<ChaveAcesso> chaves;
    // The settings the run works with (the portal's host, the browser, the reports' root): the
    // snapshot installed when these values are made, at the click.
    std::shared_ptr<const Configuracoes> configuracoes = ::arbenta::configuracoes();
};

// The six option check boxes, as they stand at the moment they are read.
struct OpcoesConsulta {
    bool headless_login = false;      // "🌑 Login minimizado"
    bool headless_consulta = false;   // "🌑 Consulta minimizada — ignorado por CAPTCHA"
    bool headless_detalhada = true;   // "🌑 NF-e Detalhada minimizada"
    bool headless_relogin = true;     // "🌑 Relogin minimizado"
    bool headless_extracao = true;    // "🌑 Extração MDF-e minimizada" / "🌑 Extração CT-e minimizada"
    bool gerar_pdf = true;            // "📄 Gerar Relatório PDF"
    bool operator==(const OpcoesConsulta&) const = default;
};

// The worker's view of its tab. Every call may come from the worker's thread (and from the UI
// thread); the program answers each on the UI thread. The object outlives the worker that was
// given it, but not necessarily the tab: once the tab is gone (the program closing), the calls
// that wait answer with the defaults said below and the others are dropped.
class AbaConsulta {
public:
    virtual ~AbaConsulta() = default;

    // The tab's profile: every text and rule in which the MDF-e and CT-e tabs differ.
    virtual const PerfilConsulta& perfil() const = 0;

    // Log lines (`log`, handed over without waiting, in the order of the calls) and message boxes
    // and questions (waiting for the user), as every worker has them.
    virtual InteracaoUsuario& interacao() = 0;

    // The options as the check boxes stand now (waits). Read them when the step that needs one
    // comes, not once per run. Defaults (OpcoesConsulta{}) once the tab is gone.
    virtual OpcoesConsulta opcoes() = 0;

    // A copy of the batch as the tab holds it now (waits). While a run is in progress only its
    // worker changes the batch (import, clear and restart are refused meanwhile), and only
    // through atualizar_item_lote, so the copy stays true as long as the worker applies its own
    // updates to it too. Empty once the tab is gone.
    virtual LoteConsulta lote() = 0;

    // Sets the status and the message of the entry at the 0-based position, and its events when
    // a list is given (also an empty one), then refreshes the summary line and the list; waits
    // until that is done, so that the worker's later reads see the change. False when the
    // position is outside the batch (nothing changes) or the tab is gone.
    virtual bool atualizar_item_lote(std::ptrdiff_t indice, std::string status, std::string mensagem = {},
                                     std::optional<Eventos> eventos = std::nullopt) = 0;

    // Replaces the whole content of the result box with the text, shown as plain text (does not
    // wait; keeps its order with the log lines). The empty text empties it.
    virtual void exibir_resultado(const std::string& texto) = 0;

    // A saved report: the log line "> " + msg and, in the tab whose profile has
    // regras.aba.linhas_link, under it the clickable line that opens the file manager with that
    // file selected, when the file exists at that moment ("   ⚠️ Arquivo não encontrado ou caminho
    // inválido" when it does not, or when caminho is empty). Does not wait; keeps its order with
    // the log lines.
    virtual void log_msg_link(const std::string& msg, const std::filesystem::path& caminho) = 0;
};

// One run's worker. Made by the tab's factory at the click, used for that one run, destroyed after
// the tab has ended the run.
class TrabalhadorConsulta {
public:
    virtual ~TrabalhadorConsulta() = default;

    // The single-key worker: valores.chaves holds the one key. Returns when the run's own steps are
    // over (the tab then ends the run). Called at most once per worker, on the run's thread.
    virtual void logic(const ValoresConsulta& valores) = 0;
    // The batch worker: consults the entries "PENDENTE" and "ERRO" of aba.lote() in order and
    // writes the reports at its end. As logic() otherwise.
    virtual void logic_lote(const ValoresConsulta& valores) = 0;

    // Takes the run's browser out of the worker's hands and shuts it down together with its driver;
    // true when the worker held one. Called by the stop button on the UI thread (sem_bloquear:
    // returns at once, the shutdown goes on in the background), by the tab's end of the run on the
    // run's thread, and at the program's end on the thread that ends it (both blocking), possibly
    // at the same moment as one another: the exchange is made under a lock, so whichever comes
    // first closes the browser and the others find nothing. Every later call of the worker on the
    // closed browser fails, which the worker handles like any failure of that step. A browser the
    // worker starts after a stop is held like any other and closed by the end of the run.
    virtual bool fechar_navegador(bool sem_bloquear) = 0;
};

// What the tab calls at the click to get the run's worker: its view of the tab (valid until the
// worker is destroyed) and the run flag `robo_rodando`, raised as the run begins (before logic()
// is called); the stop button and the end of the run clear it, and the worker tests it between
// its steps and in its polling loops.
// Returns nothing when no worker can be made: nothing starts.
using FabricaTrabalhadorConsulta =
    std::function<std::unique_ptr<TrabalhadorConsulta>(AbaConsulta& aba, std::shared_ptr<std::atomic<bool>> robo_rodando)>;

}  // namespace arbenta::consulta
