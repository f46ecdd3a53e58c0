/*
 * Keeps two separate sets of global state, each under its own mutex: the actions to run at the
 * end, and the count of live workers. An action never runs while a lock is held.
 */
#include "platform/encerramento.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>

namespace arbenta::plataforma {

namespace {
std::mutex g_mutex;
std::map<int, std::function<void()>> g_acoes;
int g_proximo = 1;

std::mutex g_mutex_trabalhadores;
std::condition_variable g_cv_trabalhadores;
int g_trabalhadores = 0;
}  // namespace

int registrar_ao_encerrar(std::function<void()> acao) {
    std::lock_guard l(g_mutex);
    const int id = g_proximo++;
    g_acoes[id] = std::move(acao);
    return id;
}

void remover_ao_encerrar(int id) {
    std::lock_guard l(g_mutex);
    g_acoes.erase(id);
}

void executar_encerramento() {
    std::map<int, std::function<void()>> acoes;
    {
        std::lock_guard l(g_mutex);
        // Emptying the map here makes a second call find nothing, and lets an action register or
        // remove others without a deadlock. Removing an id after the swap no longer stops its
        // action. The copy runs in id order, so in order of registration.
        acoes.swap(g_acoes);
    }
    for (auto& [id, acao] : acoes) {
        try {
            acao();
        } catch (...) {
        }
    }
}

TrabalhadorAtivo::TrabalhadorAtivo() {
    std::lock_guard l(g_mutex_trabalhadores);
    ++g_trabalhadores;
}

TrabalhadorAtivo::~TrabalhadorAtivo() {
    {
        std::lock_guard l(g_mutex_trabalhadores);
        --g_trabalhadores;
    }
    g_cv_trabalhadores.notify_all();
}

int trabalhadores_ativos() {
    std::lock_guard l(g_mutex_trabalhadores);
    return g_trabalhadores;
}

bool aguardar_trabalhadores(std::chrono::milliseconds limite) {
    std::unique_lock l(g_mutex_trabalhadores);
    return g_cv_trabalhadores.wait_for(l, limite, [] { return g_trabalhadores == 0; });
}

void encerrar_processo(int codigo) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Skips static destructors and atexit handlers, hence the flushes by hand above.
    std::_Exit(codigo);
}

}  // namespace arbenta::plataforma
