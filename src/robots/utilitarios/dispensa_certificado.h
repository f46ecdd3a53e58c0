#pragma once
// The dismissal of the browser's client-certificate dialog for one service run: a short-lived
// thread that waits, then presses Esc once through fechar_janela_certificado, but only into a
// window of the browser this run started (its chromedriver's processes, or the browser itself
// once the driver has been let go). Before that browser exists, nothing is pressed.
//
//   auto d = DispensaCertificado::iniciar(teclado, 2000ms, 1000ms);  // at the click
//   auto n = criar_driver(...);
//   d->navegador_iniciado(*n);   // from now on its windows may get the key
//   ...
//   d->driver_solto();           // before n->soltar(): the driver's id is no longer ours
#include "platform/teclado.h"
#include "robots/navegador.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace arbenta::robots::utilitarios {

class DispensaCertificado : public std::enable_shared_from_this<DispensaCertificado> {
public:
    // Starts the thread: it waits `antes`, then calls fechar_janela_certificado with `espera`.
    // A null keyboard: the platform's. The thread holds what it needs and never blocks the run.
    static std::shared_ptr<DispensaCertificado> iniciar(std::shared_ptr<plataforma::SimuladorTeclado> teclado,
                                                        std::chrono::milliseconds antes,
                                                        std::chrono::milliseconds espera);

    // The run's browser is up: notes its chromedriver and the browser process that it started.
    void navegador_iniciado(const Navegador& navegador);
    // The run lets go of the driver (the window stays): its id is forgotten, the browser's kept.
    void driver_solto();

    // True when pid is the run's browser, or one of its processes.
    bool do_navegador(long pid) const;

private:
    DispensaCertificado() = default;

    mutable std::mutex mutex_;
    long driver_ = 0;
    std::vector<long> navegador_;
};

}  // namespace arbenta::robots::utilitarios
