#include "core/tarefas.h"

#include <algorithm>
#include <stdexcept>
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

std::shared_ptr<PoolTarefas::Item> PoolTarefas::tirar(std::deque<std::shared_ptr<Item>>& fila) {
    while (!fila.empty() && fila.front()->tomado) fila.pop_front();
    if (fila.empty()) return nullptr;
    std::shared_ptr<Item> item = std::move(fila.front());
    fila.pop_front();
    item->tomado = true;
    return item;
}

void PoolTarefas::trabalhar() {
    std::unique_lock<std::mutex> l(trava_);
    for (;;) {
        std::shared_ptr<Item> item = tirar(urgentes_);
        if (!item) item = tirar(normais_);
        if (!item) {
            if (parar_) return;
            ++ociosos_;
            sinal_trabalho_.wait(l);
            --ociosos_;
            continue;
        }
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
        (urgente_ ? pool_->urgentes_ : pool_->normais_).push_back(std::move(item));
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
            if (profundidade_espera <= kMaximoAjuda) {
                if (std::shared_ptr<PoolTarefas::Item> item = PoolTarefas::tirar(pool_->urgentes_)) {
                    pool_->executar(l, *item);
                    continue;
                }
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

bool GrupoTarefas::executar_um() {
    if (!pool_) return false;
    std::unique_lock<std::mutex> l(pool_->trava_);
    for (auto& item : estado_->itens) {
        if (item->tomado) continue;
        item->tomado = true;
        pool_->executar(l, *item);
        return true;
    }
    return false;
}

void executar_em_faixas(PoolTarefas* pool, std::size_t n, std::size_t minimo,
                        const std::function<void(std::size_t, std::size_t)>& f) {
    if (n == 0) return;
    const std::size_t threads = pool ? pool->threads() : 1;
    const std::size_t faixas = std::min<std::size_t>(4 * threads, std::max<std::size_t>(1, n / std::max<std::size_t>(minimo, 1)));
    if (faixas <= 1) {
        f(0, n);
        return;
    }
    GrupoTarefas grupo(pool);
    for (std::size_t k = 0; k < faixas; ++k) {
        const std::size_t de = n * k / faixas, ate = n * (k + 1) / faixas;
        grupo.enviar([&f, de, ate] { f(de, ate); });
    }
    grupo.esperar();
}

struct ResultadosEmOrdem::Pendente {
    bool pronto = false;  // under the lock of its ResultadosEmOrdem
    bool falhou = false;  // the job threw (the group holds the failure)
    std::function<void()> entregar;
};

ResultadosEmOrdem::ResultadosEmOrdem(PoolTarefas* pool, std::size_t maximo)
    : pool_(pool), maximo_(std::max<std::size_t>(maximo, 1)), grupo_(pool) {}

void ResultadosEmOrdem::enviar(std::function<void()> trabalho, std::function<void()> entregar) {
    auto p = std::make_shared<Pendente>();
    p->entregar = std::move(entregar);
    pendentes_.push_back(p);
    if (pool_ && pool_->ociosos() > 0) {
        grupo_.enviar([this, p, t = std::move(trabalho)] {
            bool falhou = true;
            struct Avisar {
                ResultadosEmOrdem& r;
                Pendente& p;
                bool& falhou;
                ~Avisar() {
                    {
                        std::lock_guard<std::mutex> l(r.trava_);
                        p.pronto = true;
                        p.falhou = falhou;
                    }
                    r.pronto_.notify_all();
                }
            } avisar{*this, *p, falhou};
            t();
            falhou = false;
        });
    } else {
        trabalho();
        std::lock_guard<std::mutex> l(trava_);
        p->pronto = true;
    }
    entregar_prontos();
    // Too many results waiting: the oldest is needed. Its job runs here if no worker took it yet;
    // else another job of these runs here, or this thread sleeps until a result is ready.
    while (pendentes_.size() > maximo_) {
        bool pronto;
        {
            std::lock_guard<std::mutex> l(trava_);
            pronto = pendentes_.front()->pronto;
        }
        if (!pronto && !grupo_.executar_um()) {
            std::unique_lock<std::mutex> l(trava_);
            pronto_.wait(l, [&] { return pendentes_.front()->pronto; });
        }
        entregar_prontos();
    }
}

void ResultadosEmOrdem::terminar() {
    grupo_.esperar();
    entregar_prontos();
}

void ResultadosEmOrdem::entregar_prontos() {
    for (;;) {
        std::shared_ptr<Pendente> p;
        {
            std::lock_guard<std::mutex> l(trava_);
            if (pendentes_.empty() || !pendentes_.front()->pronto) return;
            p = pendentes_.front();
        }
        if (p->falhou) {
            grupo_.esperar();  // rethrows the job's failure; nothing after it is handed over
            throw std::runtime_error("um trabalho feito em paralelo falhou");
        }
        {
            std::lock_guard<std::mutex> l(trava_);
            pendentes_.pop_front();
        }
        p->entregar();
    }
}

}  // namespace arbenta
