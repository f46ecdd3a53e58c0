#pragma once
// The background work of a tab. A run's values are taken by the tab at the click; the run then
// goes on a worker thread that does not keep the program alive, is registered for the program's
// end, and tells the tab on the UI thread when it has returned. ExecucaoAba adds what the robot
// tabs share: one run at a time and its run flag, raised at the click.
#include "gui/comum/ponte_aba.h"

#include <atomic>
#include <functional>
#include <memory>

namespace arbenta::gui {

struct Trabalho {
    // The work, on the worker thread. Whatever it throws is swallowed: workers report their own
    // failures.
    std::function<void()> executar;
    // At the program's end, on the thread that ends it, while the work may still be running:
    // what the run holds that must not outlive the program (its browser). May be empty.
    std::function<void()> encerrar_programa;
    // On the UI thread once `executar` has returned; dropped when the tab is gone. May be empty.
    std::function<void()> ao_terminar;
};

// Starts the work on a detached worker thread. False (nothing started, ao_terminar never runs)
// when no thread could be started.
bool iniciar_trabalhador(const PonteAba& ponte, Trabalho trabalho);

// One run at a time, with its run flag. Lives on the UI thread, as a member of the tab whose
// context the bridge uses (so that ao_terminar never outlives it).
class ExecucaoAba {
public:
    explicit ExecucaoAba(PonteAba ponte);
    // A run still going has its flag lowered; its worker keeps what it holds until it returns.
    ~ExecucaoAba();
    ExecucaoAba(const ExecucaoAba&) = delete;
    ExecucaoAba& operator=(const ExecucaoAba&) = delete;

    // Raises the flag and starts the work. False while a run is in progress, or when no thread
    // could be started (the flag is then lowered again).
    bool iniciar(Trabalho trabalho);
    // Lowers the run flag; the worker sees it at its next test.
    void parar();
    // From a successful iniciar() until the worker has returned and the tab was told.
    bool em_andamento() const { return em_andamento_; }
    // The run flag, shared with the run's worker (robo_rodando).
    const std::shared_ptr<std::atomic<bool>>& robo_rodando() const { return rodando_; }

private:
    PonteAba ponte_;
    std::shared_ptr<std::atomic<bool>> rodando_ = std::make_shared<std::atomic<bool>>(false);
    bool em_andamento_ = false;
};

}  // namespace arbenta::gui
