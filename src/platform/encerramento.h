#pragma once
// What must happen when the program ends: run flags cleared and browsers that the program
// started (and does not leave open) killed. The process then exits at once, without waiting
// on a worker that is blocked.
#include <functional>
#include <string>

namespace arbenta::plataforma {

// Registers an action to run at the end; returns an id for remover_ao_encerrar.
int registrar_ao_encerrar(std::function<void()> acao);
void remover_ao_encerrar(int id);
// Runs every registered action once (failures ignored).
void executar_encerramento();
// Runs the actions, flushes the console and ends the process with the given code.
[[noreturn]] void encerrar_processo(int codigo);

}  // namespace arbenta::plataforma
