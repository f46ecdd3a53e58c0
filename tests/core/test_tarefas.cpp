// The worker pool: groups that wait for their tasks (nested too, even on one worker), failures
// handed to the waiter, results taken in the order given.
#include "core/tarefas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using arbenta::GrupoTarefas;
using arbenta::PoolTarefas;
using arbenta::ResultadosEmOrdem;

TEST(Tarefas, GruposAninhadosTerminamEmQualquerNumeroDeThreads) {
    // One worker is the hard case: an outer task holds it while waiting for its inner group, so a
    // wait that merely blocked with the inner tasks still queued would never end.
    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        PoolTarefas pool(threads);
        std::atomic<int> feitas{0};
        GrupoTarefas externo(&pool, false);
        for (int i = 0; i < 20; ++i) {
            externo.enviar([&] {
                GrupoTarefas interno(&pool);
                for (int k = 0; k < 10; ++k) interno.enviar([&] { ++feitas; });
                interno.esperar();
                ++feitas;
            });
        }
        externo.esperar();
        // 20 outer tasks, each counting its 10 inner ones and itself: 20 * (10 + 1) = 220.
        EXPECT_EQ(feitas.load(), 220);
    }
}

TEST(Tarefas, FalhaChegaAQuemEspera) {
    // A group built on a null pool must give the same counts and hand over the same failure as one
    // with 3 workers.
    for (PoolTarefas* pool : {static_cast<PoolTarefas*>(nullptr), new PoolTarefas(3)}) {
        std::atomic<int> feitas{0};
        {
            GrupoTarefas g(pool);
            for (int i = 0; i < 10; ++i) {
                g.enviar([&feitas, i] {
                    if (i == 4) throw std::runtime_error("falhou a quarta");
                    ++feitas;
                });
            }
            try {
                g.esperar();
                ADD_FAILURE() << "a falha não chegou";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "falhou a quarta");
            }
            EXPECT_EQ(feitas.load(), 9);  // the others still ran
            g.enviar([&] { ++feitas; });
            g.esperar();  // the failure was handed over once
            EXPECT_EQ(feitas.load(), 10);
        }
        // The block above has already destroyed the group built on this pool, and deleting the
        // null pointer does nothing.
        delete pool;
    }
}

TEST(Tarefas, ResultadosEntreguesNaOrdemDeEnvio) {
    PoolTarefas pool(6);
    std::vector<int> entregues;
    // Sized before the first task is sent: each task writes its own element and the vector never
    // reallocates, so the writes need no lock.
    std::vector<int> valores(500, 0);
    ResultadosEmOrdem ordem(&pool, 8);
    for (int i = 0; i < 500; ++i) {
        ordem.enviar([&valores, i] { valores[static_cast<size_t>(i)] = i * i; },
                     [&entregues, &valores, i] {
                         EXPECT_EQ(valores[static_cast<size_t>(i)], i * i);
                         // This push_back has no lock either, so deliveries must not overlap one
                         // another.
                         entregues.push_back(i);
                     });
    }
    // Without this wait the last deliveries could still be pending when the count is checked.
    ordem.terminar();
    ASSERT_EQ(entregues.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(entregues[static_cast<size_t>(i)], i);
}

TEST(Tarefas, FalhaDeUmResultadoParaAsEntregas) {
    PoolTarefas pool(4);
    std::vector<int> entregues;
    bool falhou = false;
    try {
        // The failure may surface in a later enviar() or in terminar(), so both stay inside the
        // try.
        ResultadosEmOrdem ordem(&pool, 4);
        for (int i = 0; i < 200; ++i) {
            ordem.enviar(
                [i] {
                    if (i == 50) throw std::runtime_error("falhou a 50");
                },
                [&entregues, i] { entregues.push_back(i); });
        }
        ordem.terminar();
    } catch (const std::runtime_error&) {
        falhou = true;
    }
    EXPECT_TRUE(falhou);
    // The tasks before the failing one are 0 to 49, hence at most 50 deliveries. Fewer are
    // accepted, but those made must run from 0 with no gap.
    ASSERT_LE(entregues.size(), 50u);  // nothing from the failed one on
    for (size_t i = 0; i < entregues.size(); ++i) EXPECT_EQ(entregues[i], static_cast<int>(i));
}

TEST(Tarefas, FaixasCobremTudoUmaVez) {
    PoolTarefas pool(3);
    for (PoolTarefas* com : {static_cast<PoolTarefas*>(nullptr), &pool}) {
        for (const size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{100}, size_t{100003}}) {
            for (const size_t minimo : {size_t{1}, size_t{10}, size_t{1000000}}) {
                std::vector<std::atomic<int>> vezes(n);
                arbenta::executar_em_faixas(com, n, minimo, [&](size_t de, size_t ate) {
                    for (size_t i = de; i < ate; ++i) ++vezes[i];
                });
                for (size_t i = 0; i < n; ++i) ASSERT_EQ(vezes[i].load(), 1) << n << " " << minimo << " " << i;
            }
        }
    }
}
