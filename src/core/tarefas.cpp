#include "core/tarefas.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace arbenta {

struct PoolTarefas::Estado {
    std::size_t pendentes = 0;  // sent and not yet done; under the pool's lock
    std::exception_ptr erro;
    std::vector<std::shared_ptr<Item>> itens;  // sent since the last wait
};

struct PoolTarefas::Item {
    std::function<void()> tarefa;
    std::shared_ptr<Estado> grupo;
    bool urgente = false;
    bool tomado = false;  // under the pool's lock
};

namespace {

// How deep a thread is inside tasks it runs while waiting for others; a thread deep enough runs
// only its own group's tasks, so waits never nest without end.
thread_local int profundidade_espera = 0;
constexpr int kMaximoAjuda = 2;

}  // namespace

PoolTarefas::PoolTarefas(unsigned threads) {
    threads = std::max(threads, 1u);
    trabalhadores_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) trabalhadores_.emplace_back([this] { trabalhar(); });
}

PoolTarefas::~PoolTarefas() {
    {
        std::lock_guard<std::mutex> l(trava_);
        parar_ = true;
    }
    sinal_trabalho_.notify_all();
    for (auto& t : trabalhadores_) t.join();
}

unsigned PoolTarefas::ociosos() const {
    std::lock_guard<std::mutex> l(trava_);
    return ociosos_;
}

unsigned PoolTarefas::threads_padrao() { return std::max(std::thread::hardware_concurrency(), 1u); }

void PoolTarefas::trabalhar() {
    std::unique_lock<std::mutex> l(trava_);
    for (;;) {
        while (!fila_.empty() && fila_.front()->tomado) fila_.pop_front();
        if (fila_.empty()) {
            if (parar_) return;
            ++ociosos_;
            sinal_trabalho_.wait(l);
            --ociosos_;
            continue;
        }
        std::shared_ptr<Item> item = std::move(fila_.front());
        fila_.pop_front();
        item->tomado = true;
        executar(l, *item);
    }
}

void PoolTarefas::executar(std::unique_lock<std::mutex>& l, Item& item) {
    std::function<void()> tarefa = std::move(item.tarefa);
    l.unlock();
    std::exception_ptr erro;
    try {
        tarefa();
    } catch (...) {
        erro = std::current_exception();
    }
    tarefa = nullptr;  // what it holds goes before the group is told
    l.lock();
    if (erro && !item.grupo->erro) item.grupo->erro = erro;
    if (--item.grupo->pendentes == 0) sinal_fim_.notify_all();
}

GrupoTarefas::GrupoTarefas(PoolTarefas* pool, bool urgente)
    : pool_(pool), urgente_(urgente), estado_(std::make_shared<PoolTarefas::Estado>()) {}

GrupoTarefas::~GrupoTarefas() {
    try {
        esperar();
    } catch (...) {
        // Failures belong to whoever waits; a group given up drops them.
    }
}

void GrupoTarefas::enviar(std::function<void()> tarefa) {
    if (!pool_) {
        try {
            tarefa();
        } catch (...) {
            if (!erro_sem_pool_) erro_sem_pool_ = std::current_exception();
        }
        return;
    }
    auto item = std::make_shared<PoolTarefas::Item>();
    item->tarefa = std::move(tarefa);
    item->grupo = estado_;
    item->urgente = urgente_;
    {
        std::lock_guard<std::mutex> l(pool_->trava_);
        ++estado_->pendentes;
        estado_->itens.push_back(item);
        if (urgente_)
            pool_->fila_.push_front(std::move(item));
        else
            pool_->fila_.push_back(std::move(item));
    }
    pool_->sinal_trabalho_.notify_one();
}

void GrupoTarefas::esperar() {
    if (!pool_) {
        if (auto e = std::exchange(erro_sem_pool_, nullptr)) std::rethrow_exception(e);
        return;
    }
    std::unique_lock<std::mutex> l(pool_->trava_);
    ++profundidade_espera;
    try {
        for (auto& item : estado_->itens) {
            if (item->tomado) continue;
            item->tomado = true;
            pool_->executar(l, *item);
        }
        while (estado_->pendentes > 0) {
            // Another job's urgent task, while this group's last tasks run elsewhere.
            auto& fila = pool_->fila_;
            while (!fila.empty() && fila.front()->tomado) fila.pop_front();
            if (profundidade_espera <= kMaximoAjuda && !fila.empty() && fila.front()->urgente) {
                std::shared_ptr<PoolTarefas::Item> item = std::move(fila.front());
                fila.pop_front();
                item->tomado = true;
                pool_->executar(l, *item);
                continue;
            }
            pool_->sinal_fim_.wait(l);
        }
    } catch (...) {
        --profundidade_espera;
        throw;
    }
    --profundidade_espera;
    estado_->itens.clear();
    if (auto e = std::exchange(estado_->erro, nullptr)) {
        l.unlock();
        std::rethrow_exception(e);
    }
}

struct ResultadosEmOrdem::Pendente {
    std::atomic<bool> pronto{false};
    std::function<void()> entregar;
};

ResultadosEmOrdem::ResultadosEmOrdem(PoolTarefas* pool, std::size_t maximo)
    : pool_(pool), maximo_(std::max<std::size_t>(maximo, 1)), grupo_(pool) {}

void ResultadosEmOrdem::enviar(std::function<void()> trabalho, std::function<void()> entregar) {
    auto p = std::make_shared<Pendente>();
    p->entregar = std::move(entregar);
    pendentes_.push_back(p);
    if (pool_ && pool_->ociosos() > 0) {
        grupo_.enviar([p, t = std::move(trabalho)] {
            t();
            p->pronto.store(true, std::memory_order_release);
        });
    } else {
        trabalho();
        p->pronto.store(true, std::memory_order_release);
    }
    if (pendentes_.size() > maximo_) grupo_.esperar();
    entregar_prontos();
}

void ResultadosEmOrdem::terminar() {
    grupo_.esperar();
    entregar_prontos();
}

void ResultadosEmOrdem::entregar_prontos() {
    while (!pendentes_.empty() && pendentes_.front()->pronto.load(std::memory_order_acquire)) {
        const std::shared_ptr<Pendente> p = std::move(pendentes_.front());
        pendentes_.pop_front();
        p->entregar();
    }
}

}  // namespace arbenta
