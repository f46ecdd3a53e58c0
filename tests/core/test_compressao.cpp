// Deflate of whole buffers: both formats inflate back to the input, and threads that compress
// end cleanly (with MinGW a compressor held by a thread_local object crashed the thread's exit).
#include "core/compressao.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <string>
#include <thread>
#include <vector>

namespace {

enum class Formato { Deflate, Zlib };

std::string comprimido(Formato f, const std::string& entrada) {
    std::string saida = "lixo de uma chamada anterior";
    const bool ok = f == Formato::Deflate ? arbenta::comprimir_deflate(entrada, saida)
                                          : arbenta::comprimir_zlib(entrada, saida);
    EXPECT_TRUE(ok);
    return saida;
}

std::string inflado(Formato f, const std::string& dados, std::size_t tamanho) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::string saida(tamanho, '\0');
    const libdeflate_result r =
        f == Formato::Deflate
            ? libdeflate_deflate_decompress(d, dados.data(), dados.size(), saida.data(), saida.size(), nullptr)
            : libdeflate_zlib_decompress(d, dados.data(), dados.size(), saida.data(), saida.size(), nullptr);
    libdeflate_free_decompressor(d);
    EXPECT_EQ(r, LIBDEFLATE_SUCCESS);
    return saida;
}

std::string texto_de_relatorio(int linhas, int semente) {
    std::string t;
    for (int i = 0; i < linhas; ++i) {
        t += "NF " + std::to_string(semente * 1000 + i) + ";Açúcar & Cia;R$ " + std::to_string(i * 37 % 1000) + ",00\n";
    }
    return t;
}

}  // namespace

TEST(Compressao, AmbosOsFormatosVoltamAoOriginal) {
    const std::vector<std::string> entradas = {"", "a", texto_de_relatorio(1, 1), texto_de_relatorio(5000, 2),
                                               std::string(100000, '\0')};
    for (Formato f : {Formato::Deflate, Formato::Zlib}) {
        for (const std::string& e : entradas) {
            SCOPED_TRACE(std::to_string(static_cast<int>(f)) + " / " + std::to_string(e.size()));
            const std::string c = comprimido(f, e);
            EXPECT_FALSE(c.empty());
            EXPECT_EQ(inflado(f, c, e.size()), e);
        }
    }
}

TEST(Compressao, ThreadsQueComprimemTerminamSemFalha) {
    // Several rounds of threads, each compressing at once and then ending; then the caller's
    // thread compresses with what the ended threads left behind.
    for (int rodada = 0; rodada < 3; ++rodada) {
        std::vector<std::string> erros(8);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([t, rodada, &erros] {
                for (int i = 0; i < 10; ++i) {
                    const Formato f = i % 2 ? Formato::Zlib : Formato::Deflate;
                    const std::string e = texto_de_relatorio(200 + i, rodada * 100 + t);
                    std::string c;
                    const bool ok = f == Formato::Deflate ? arbenta::comprimir_deflate(e, c) : arbenta::comprimir_zlib(e, c);
                    if (!ok) erros[t] = "falhou";
                    else if (inflado(f, c, e.size()) != e) erros[t] = "diferente";
                }
            });
        }
        for (auto& th : threads) th.join();
        for (int t = 0; t < 8; ++t) EXPECT_EQ(erros[t], "") << "thread " << t;
    }
    const std::string e = texto_de_relatorio(300, 9);
    EXPECT_EQ(inflado(Formato::Zlib, comprimido(Formato::Zlib, e), e.size()), e);
}
