#pragma once
// What must happen when the program ends: run flags cleared and browsers that the program
// started (and does not leave open) ended; then the workers get a short time to return, and the
// process exits without waiting longer on a worker that is blocked.
#include <chrono>
#include <functional>

namespace arbenta::plataforma {

// Registers an action to run at the end; returns an id for remover_ao_encerrar.
int registrar_ao_encerrar(std::function<void()> acao);
void remover_ao_encerrar(int id);
// Runs every registered action once (failures ignored).
void executar_encerramento();

// Held by a worker thread for as long as it runs: the end of the program waits for it.
class TrabalhadorAtivo {
public:
    TrabalhadorAtivo();
    ~TrabalhadorAtivo();
    TrabalhadorAtivo(const TrabalhadorAtivo&) = delete;
    TrabalhadorAtivo& operator=(const TrabalhadorAtivo&) = delete;
};

// The number of workers running now.
int trabalhadores_ativos();
// Waits until every worker has returned, at most `limite`; true when none is left.
bool aguardar_trabalhadores(std::chrono::milliseconds limite);

// Flushes the console and ends the process with the given code at once.
[[noreturn]] void encerrar_processo(int codigo);

}  // namespace arbenta::plataforma
