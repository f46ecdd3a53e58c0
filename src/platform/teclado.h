#pragma once
// Pressing one key in the window in front (Windows SendInput, X11 XTest, otherwise nothing), and
// which process owns that window (Windows GetForegroundWindow, X11 _NET_ACTIVE_WINDOW and its
// _NET_WM_PID), so that a key is pressed only into a window of our own browser.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace arbenta::plataforma {

class SimuladorTeclado {
public:
    virtual ~SimuladorTeclado() = default;
    // Presses and releases Esc once; false when the platform cannot.
    virtual bool pressionar_esc() = 0;
    // The process id of the window in front; nothing when there is none or the platform cannot
    // tell (no display, a window manager that does not say, a window without its process).
    virtual std::optional<long> processo_da_janela_da_frente() = 0;
};

// The platform's key press (X11 is opened at run time; without a display it does nothing).
std::unique_ptr<SimuladorTeclado> criar_simulador_teclado();

// Waits (one second by default), then presses Esc once in the window in front, but only when
// do_navegador accepts the process that owns that window; otherwise, or when the platform cannot
// tell the window's process, nothing is pressed. A failure of the key press is ignored. Runs on
// the caller's thread.
void fechar_janela_certificado(SimuladorTeclado& teclado, const std::function<bool(long pid)>& do_navegador,
                               std::chrono::milliseconds espera = std::chrono::milliseconds(1000));

}  // namespace arbenta::plataforma
