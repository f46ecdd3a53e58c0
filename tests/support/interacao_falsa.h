#pragma once
// A scripted InteracaoUsuario for tests: records every line, question and box; answers
// questions from a queue (or with a callback that plays the user), thread-safe.
#include "core/interacao.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace arbenta::teste {

struct CaixaRegistrada {
    TipoCaixa tipo;
    std::string titulo;
    std::string texto;
};

struct PerguntaRegistrada {
    std::string tipo;  // "ok_cancelar" or "sim_nao"
    std::string titulo;
    std::string texto;
};

class InteracaoFalsa : public InteracaoUsuario {
public:
    // Called for each question before it is answered (for example to play the user in a
    // browser); its result is the answer. When unset, answers come from respostas (default true).
    std::function<bool(const PerguntaRegistrada&)> ao_perguntar;

    void responder(bool resposta) {
        std::lock_guard l(m_);
        respostas_.push_back(resposta);
    }

    // Called on the logging thread after each line is recorded (for example to press stop at
    // a given step).
    std::function<void(const std::string&)> ao_logar;

    void log(const std::string& mensagem) override {
        {
            std::lock_guard l(m_);
            linhas_.push_back(mensagem);
            cv_.notify_all();
        }
        if (ao_logar) ao_logar(mensagem);
    }
    bool perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) override {
        return perguntar({"ok_cancelar", titulo, texto});
    }
    bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) override {
        return perguntar({"sim_nao", titulo, texto});
    }
    void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) override {
        std::lock_guard l(m_);
        caixas_.push_back({tipo, titulo, texto});
        cv_.notify_all();
    }

    std::vector<std::string> linhas() const {
        std::lock_guard l(m_);
        return linhas_;
    }
    std::vector<CaixaRegistrada> caixas() const {
        std::lock_guard l(m_);
        return caixas_;
    }
    std::vector<PerguntaRegistrada> perguntas() const {
        std::lock_guard l(m_);
        return perguntas_;
    }
    bool tem_linha(const std::string& trecho) const {
        std::lock_guard l(m_);
        for (const auto& s : linhas_) {
            if (s.find(trecho) != std::string::npos) return true;
        }
        return false;
    }

private:
    bool perguntar(const PerguntaRegistrada& p) {
        std::function<bool(const PerguntaRegistrada&)> f;
        {
            std::lock_guard l(m_);
            perguntas_.push_back(p);
            f = ao_perguntar;
        }
        if (f) return f(p);
        std::lock_guard l(m_);
        if (respostas_.empty()) return true;
        bool r = respostas_.front();
        respostas_.pop_front();
        return r;
    }

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> linhas_;
    std::vector<CaixaRegistrada> caixas_;
    std::vector<PerguntaRegistrada> perguntas_;
    std::deque<bool> respostas_;
};

}  // namespace arbenta::teste
