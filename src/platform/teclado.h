#pragma once
// Pressing one key in the window in front (Windows SendInput, X11 XTest, otherwise nothing).
#include <chrono>
#include <memory>

namespace arbenta::plataforma {

class SimuladorTeclado {
public:
    virtual ~SimuladorTeclado() = default;
    // Presses and releases Esc once; false when the platform cannot.
    virtual bool pressionar_esc() = 0;
};

// The platform's key press (X11 is opened at run time; without a display it does nothing).
std::unique_ptr<SimuladorTeclado> criar_simulador_teclado();

// Waits (one second by default), then presses Esc once in the window that has the focus;
// a failure of the key press is ignored. Runs on the caller's thread.
void fechar_janela_certificado(SimuladorTeclado& teclado,
                               std::chrono::milliseconds espera = std::chrono::milliseconds(1000));
void fechar_janela_certificado();

}  // namespace arbenta::plataforma
