#pragma once
// A scripted key press for tests: says which process owns the window in front, and records when
// the window was asked for and when Esc was pressed. Thread-safe.
#include "platform/teclado.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace arbenta::teste {

class TecladoFalso : public plataforma::SimuladorTeclado {
public:
    using Momento = std::chrono::steady_clock::time_point;

    // The process of the window in front; unset: the platform cannot tell.
    void definir_janela_da_frente(std::function<std::optional<long>()> f) {
        std::lock_guard l(m_);
        janela_ = std::move(f);
    }
    void definir_falha(bool falhar) {
        std::lock_guard l(m_);
        falhar_ = falhar;
    }

    bool pressionar_esc() override {
        std::lock_guard l(m_);
        toques_.push_back(std::chrono::steady_clock::now());
        if (falhar_) throw std::runtime_error("sem tela");
        return true;
    }
    std::optional<long> processo_da_janela_da_frente() override {
        std::function<std::optional<long>()> f;
        {
            std::lock_guard l(m_);
            f = janela_;
        }
        std::optional<long> r = f ? f() : std::nullopt;
        std::lock_guard l(m_);
        consultas_.push_back(std::chrono::steady_clock::now());
        return r;
    }

    std::vector<Momento> toques() const {
        std::lock_guard l(m_);
        return toques_;
    }
    std::vector<Momento> consultas() const {
        std::lock_guard l(m_);
        return consultas_;
    }

private:
    mutable std::mutex m_;
    std::function<std::optional<long>()> janela_;
    bool falhar_ = false;
    std::vector<Momento> toques_;
    std::vector<Momento> consultas_;
};

}  // namespace arbenta::teste
