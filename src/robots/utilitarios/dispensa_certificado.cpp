/*
 * Lets a detached thread dismiss the certificate dialog while the run goes on. The run records
 * process ids under the mutex, and the thread asks do_navegador() whether a window's process
 * belongs to them. With no ids recorded the answer is no.
 */
#include "robots/utilitarios/dispensa_certificado.h"

#include "platform/processos.h"

#include <system_error>
#include <thread>

namespace arbenta::robots::utilitarios {

std::shared_ptr<DispensaCertificado> DispensaCertificado::iniciar(std::shared_ptr<plataforma::SimuladorTeclado> teclado,
                                                                  std::chrono::milliseconds antes,
                                                                  std::chrono::milliseconds espera) {
    // The constructor is private, so make_shared cannot be used.
    std::shared_ptr<DispensaCertificado> d(new DispensaCertificado());
    try {
        // The captured d keeps the object alive until the thread ends, even if the run drops its
        // pointer.
        std::thread([d, teclado = std::move(teclado), antes, espera]() mutable {
            std::this_thread::sleep_for(antes);
            try {
                if (!teclado) teclado = plataforma::criar_simulador_teclado();
                plataforma::fechar_janela_certificado(*teclado, [d](long pid) { return d->do_navegador(pid); }, espera);
            } catch (...) {
                // Nothing of the dismissal ever reaches the run.
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread: no dismissal; the user closes the dialog.
    }
    return d;
}

void DispensaCertificado::navegador_iniciado(const Navegador& navegador) {
    const long driver = navegador.pid_driver();
    // Taken now, while the driver runs: once it is gone its children belong to another parent.
    std::vector<long> filhos = plataforma::filhos_de(driver);
    // Both values change under one lock, so a reader cannot pair a new driver with old children.
    std::lock_guard l(mutex_);
    driver_ = driver;
    navegador_ = std::move(filhos);
}

void DispensaCertificado::driver_solto() {
    std::lock_guard l(mutex_);
    driver_ = 0;
}

bool DispensaCertificado::do_navegador(long pid) const {
    long driver = 0;
    std::vector<long> raizes;
    {
        // Copied so that the process lookups run without holding the mutex.
        std::lock_guard l(mutex_);
        driver = driver_;
        raizes = navegador_;
    }
    // Zero means no driver, or one already let go.
    if (driver > 0) raizes.push_back(driver);
    for (const long raiz : raizes) {
        if (plataforma::descende_de(pid, raiz)) return true;
    }
    return false;
}

}  // namespace arbenta::robots::utilitarios
