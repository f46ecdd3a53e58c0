// The compact set of a key list's distinct keys: first occurrences in order, repeats dropped,
// through every growth of its index, with and without a size given ahead.
#include "chaves_teste.h"
#include "core/consulta/conjunto_chaves.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

using namespace arbenta::consulta;
using arbenta::consulta::teste::chave;

TEST(ConjuntoChaves, PrimeirasOcorrenciasEmOrdem) {
    // Keys that differ in one digit only (at the start, in the middle, at the end), drawn with
    // repeats from a pool larger than several growths of the index.
    std::vector<std::string> pool;
    for (int i = 0; i < 30000; ++i) pool.push_back(chave("352407", i));
    for (int i = 0; i < 10; ++i) {
        std::string k = pool[0];
        k[0] = static_cast<char>('0' + i);
        pool.push_back(k);
        k = pool[0];
        k[43] = static_cast<char>('0' + i);
        pool.push_back(k);
    }
    for (const std::size_t reserva : {std::size_t{0}, std::size_t{100}, std::size_t{1'000'000}}) {
        SCOPED_TRACE(reserva);
        std::mt19937 gerador(3);
        ConjuntoChaves conjunto;
        conjunto.reservar(reserva);
        std::vector<std::string> esperado;
        std::unordered_set<std::string> vistas;
        for (int i = 0; i < 120000; ++i) {
            const std::string& k = pool[gerador() % pool.size()];
            conjunto.adicionar(k);
            if (vistas.insert(k).second) esperado.push_back(k);
        }
        conjunto.concluir();
        ASSERT_EQ(conjunto.tamanho(), esperado.size());
        for (std::size_t i = 0; i < esperado.size(); ++i) ASSERT_EQ(conjunto[i], esperado[i]) << i;

        // More keys after a first settlement go on from there.
        conjunto.adicionar(esperado[5]);
        conjunto.adicionar(chave("312501", 1));
        conjunto.concluir();
        EXPECT_EQ(conjunto.tamanho(), esperado.size() + 1);
        EXPECT_EQ(conjunto[esperado.size()], chave("312501", 1));
    }
}
