#pragma once
// A fixed set of worker threads, groups of tasks whose end a caller waits for, and jobs whose
// results are taken in the order they were given.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace arbenta {

class GrupoTarefas;

class PoolTarefas {
public:
    // `threads` workers, at least one.
    explicit PoolTarefas(unsigned threads);
    // Ends once every task sent has run.
    ~PoolTarefas();
    PoolTarefas(const PoolTarefas&) = delete;
    PoolTarefas& operator=(const PoolTarefas&) = delete;

    unsigned threads() const { return static_cast<unsigned>(trabalhadores_.size()); }
    // Workers waiting for a task right now (a hint: it may change at once).
    unsigned ociosos() const;
    // One worker per core.
    static unsigned threads_padrao();

private:
    friend class GrupoTarefas;
    struct Item;
    struct Estado;

    void trabalhar();
    // Runs one taken item with the lock released, then counts it done.
    void executar(std::unique_lock<std::mutex>& trava, Item& item);
    // The first queued item of the queue that is not taken yet, taken off it; none when empty.
    static std::shared_ptr<Item> tirar(std::deque<std::shared_ptr<Item>>& fila);

    mutable std::mutex trava_;
    std::condition_variable sinal_trabalho_;  // to idle workers: a task is queued, or the end
    std::condition_variable sinal_fim_;       // to waiting groups: a task is done
    // Urgent tasks first, each queue in the order its tasks were sent.
    std::deque<std::shared_ptr<Item>> urgentes_;
    std::deque<std::shared_ptr<Item>> normais_;
    std::vector<std::thread> trabalhadores_;
    unsigned ociosos_ = 0;
    bool parar_ = false;
};

// Tasks sent together. esperar() returns once every one has run; meanwhile the waiting thread
// runs the group's tasks that no worker has taken, then other groups' urgent tasks. Without a
// pool, enviar() runs each task at once.
class GrupoTarefas {
public:
    // `urgente`: the tasks go before the tasks already queued (the parts of a job under way).
    explicit GrupoTarefas(PoolTarefas* pool, bool urgente = true);
    // Waits for the tasks still running; a failure is then dropped.
    ~GrupoTarefas();
    GrupoTarefas(const GrupoTarefas&) = delete;
    GrupoTarefas& operator=(const GrupoTarefas&) = delete;

    void enviar(std::function<void()> tarefa);
    // Waits for every task sent so far; rethrows the first failure among them.
    void esperar();
    // Runs here the first task of the group that no worker has taken; false when there is none.
    bool executar_um();

private:
    PoolTarefas* pool_;
    bool urgente_;
    std::shared_ptr<PoolTarefas::Estado> estado_;
    std::exception_ptr erro_sem_pool_;
};

// f(de, ate) over [0, n) cut into ranges of at least `minimo` items, a few per worker of the pool,
// run side by side; returns once all have run (rethrows the first failure). Without a pool, or
// for a small n, one call over the whole range.
void executar_em_faixas(PoolTarefas* pool, std::size_t n, std::size_t minimo,
                        const std::function<void(std::size_t de, std::size_t ate)>& f);

// Jobs whose results are handed over in the order the jobs were given: each job runs on an idle
// worker of the pool, or on the calling thread when none is idle; `entregar` always runs on the
// calling thread, in order. At most `maximo` results wait to be handed over.
class ResultadosEmOrdem {
public:
    ResultadosEmOrdem(PoolTarefas* pool, std::size_t maximo);
    ResultadosEmOrdem(const ResultadosEmOrdem&) = delete;
    ResultadosEmOrdem& operator=(const ResultadosEmOrdem&) = delete;

    void enviar(std::function<void()> trabalho, std::function<void()> entregar);
    // Waits for every job and hands over what is left. Rethrows a job's failure.
    void terminar();

private:
    struct Pendente;
    void entregar_prontos();

    PoolTarefas* pool_;
    std::size_t maximo_;
    std::mutex trava_;
    std::condition_variable pronto_;
    GrupoTarefas grupo_;
    std::deque<std::shared_ptr<Pendente>> pendentes_;
};

}  // namespace arbenta
