#include "gui/comum/execucao_aba.h"

#include "platform/encerramento.h"

#include <system_error>
#include <thread>

namespace arbenta::gui {

bool iniciar_trabalhador(const PonteAba& ponte, Trabalho trabalho) {
    // Counted before the thread exists, so that the program's end never misses it.
    auto ativo = std::make_shared<plataforma::TrabalhadorAtivo>();
    const int id = trabalho.encerrar_programa ? plataforma::registrar_ao_encerrar(trabalho.encerrar_programa) : 0;
    try {
        std::thread([ponte, t = std::move(trabalho), id, ativo]() mutable {
            try {
                if (t.executar) t.executar();
            } catch (...) {
            }
            if (id) plataforma::remover_ao_encerrar(id);
            if (t.ao_terminar) ponte.postar(std::move(t.ao_terminar));
            ativo.reset();
        }).detach();
    } catch (const std::system_error&) {
        if (id) plataforma::remover_ao_encerrar(id);
        return false;
    }
    return true;
}

ExecucaoAba::ExecucaoAba(PonteAba ponte) : ponte_(std::move(ponte)) {}

ExecucaoAba::~ExecucaoAba() {
    if (em_andamento_) rodando_->store(false);
}

bool ExecucaoAba::iniciar(Trabalho trabalho) {
    if (em_andamento_) return false;
    auto flag = rodando_;
    // Raised here, at the click: a stop pressed before the worker gets going is not lost.
    flag->store(true);
    auto encerrar = std::move(trabalho.encerrar_programa);
    trabalho.encerrar_programa = [flag, encerrar] {
        flag->store(false);
        if (encerrar) encerrar();
    };
    auto executar = std::move(trabalho.executar);
    trabalho.executar = [flag, executar] {
        try {
            if (executar) executar();
        } catch (...) {
        }
        flag->store(false);  // whatever way the run ended
    };
    auto ao_terminar = std::move(trabalho.ao_terminar);
    // Runs only while the tab (the bridge's context) lives, and this object lives as long as it.
    trabalho.ao_terminar = [this, ao_terminar] {
        em_andamento_ = false;
        if (ao_terminar) ao_terminar();
    };
    em_andamento_ = true;
    if (!iniciar_trabalhador(ponte_, std::move(trabalho))) {
        em_andamento_ = false;
        flag->store(false);
        return false;
    }
    return true;
}

void ExecucaoAba::parar() { rodando_->store(false); }

}  // namespace arbenta::gui
