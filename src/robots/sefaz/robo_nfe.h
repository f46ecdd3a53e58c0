#pragma once
// The NF-e download robot, without its tab. The tab takes the run's values on the UI thread,
// then calls logic() on a background thread; its stop button calls parar_robo() on the UI
// thread. Everything the robot shows (log lines, OK/Cancel boxes, message boxes) goes through
// the InteracaoUsuario given at construction, whose implementation hands it to the UI thread.
//
//   auto flag = std::make_shared<std::atomic<bool>>(true);  // the tab's run flag, raised at the click
//   RoboNfe robo(interacao, flag);                           // one object per run
//   ValoresExecucaoNfe v{empresa, "Destinatário", "01/05/2025", "31/05/2025"};
//   std::thread([&] { robo.logic(v); }).detach();            // the start button
//   robo.parar_robo();                                       // the stop button: never blocks
//
// A second logic() must not start before the first has returned (the tab keeps its start button
// disabled until then; em_execucao() tells).
#include "core/configuracoes.h"
#include "core/empresa.h"
#include "core/interacao.h"
#include "robots/navegador.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace arbenta::robots::sefaz {

inline constexpr const char* TIPO_DESTINATARIO = "Destinatário";
inline constexpr const char* TIPO_EMITENTE = "Emitente";

// The values of one run, taken once when the start button is pressed.
struct ValoresExecucaoNfe {
    Empresa empresa;           // copy of the picked record: cnpj, usuario, senha
    std::string tipo;          // TIPO_DESTINATARIO or TIPO_EMITENTE
    std::string data_inicial;  // the start text as typed (dd/mm/yyyy)
    std::string data_final;    // the end text as typed
    // The settings the run works with (the portal's host, the browser): the snapshot installed
    // when these values are made, at the click.
    std::shared_ptr<const Configuracoes> configuracoes = ::arbenta::configuracoes();
};

// Time limits; the production values by default (tests pass short ones).
struct TemposRoboNfe {
    std::chrono::milliseconds espera{30000};         // explicit waits and the login address wait
    std::chrono::milliseconds captura{60000};        // download capture limit
    std::chrono::milliseconds intervalo_captura{1000};
    std::chrono::milliseconds pausa_filtro{500};
    std::chrono::milliseconds pausa_fechar{2000};
};

// Year, month and period (yyyymm) of the filing.
struct PeriodoArquivo {
    std::string ano;
    std::string mes;
    std::string periodo;
};

// From a start text read as day/month/four-digit year; when it is not a valid date, from hoje
// (the current date as dd/mm/yyyy is not needed: only year and month).
PeriodoArquivo periodo_do_arquivo(const std::string& data_inicial, int ano_atual, int mes_atual);

class RoboNfe {
public:
    // With the tab's run flag: its owner raises it when the run is started, and logic() only
    // reads and clears it.
    RoboNfe(InteracaoUsuario& interacao, std::shared_ptr<std::atomic<bool>> robo_rodando, TemposRoboNfe tempos = {});
    // With a flag of its own, which logic() raises unless armar() did.
    explicit RoboNfe(InteracaoUsuario& interacao, TemposRoboNfe tempos = {});

    // The worker: runs on a background thread and blocks until the run has ended; never throws.
    void logic(const ValoresExecucaoNfe& valores);
    // The stop button: clears the run flag and closes the run's browser at once.
    void parar_robo();
    // Raises the run flag before the worker's thread starts, so that a stop pressed before the
    // thread gets going is not lost (logic raises it itself when this was not called).
    void armar();

    bool em_execucao() const { return robo_rodando_->load(); }
    // The browser of the current run, if any.
    std::shared_ptr<Navegador> driver() const { return driver_.obter(); }

    // Switches added to the browser's own (tests: headless and a fresh profile).
    std::vector<std::string> argumentos_extras_navegador;

private:
    enum class Fim { Ok, Falha, Parado };
    Fim executar(const ValoresExecucaoNfe& v);
    Fim baixar_e_arquivar(SessaoWebDriver& s, const ValoresExecucaoNfe& v, const PeriodoArquivo& p,
                          const std::filesystem::path& temp, const std::filesystem::path& destino);
    bool parado() const { return !robo_rodando_->load(); }
    void cancelar();
    void rolar_ao_centro(SessaoWebDriver& s, const Elemento& e);
    void preencher_data(SessaoWebDriver& s, const std::string& id, const std::string& texto);

    InteracaoUsuario& ui_;
    TemposRoboNfe tempos_;
    std::shared_ptr<std::atomic<bool>> robo_rodando_;
    const bool flag_propria_;
    std::atomic<bool> armado_{false};
    NavegadorGuardado driver_;
};

}  // namespace arbenta::robots::sefaz
