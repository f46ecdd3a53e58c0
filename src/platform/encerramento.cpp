#include "platform/encerramento.h"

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
        acoes.swap(g_acoes);
    }
    for (auto& [id, acao] : acoes) {
        try {
            acao();
        } catch (...) {
        }
    }
}

void encerrar_processo(int codigo) {
    executar_encerramento();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(codigo);
}

}  // namespace arbenta::plataforma
