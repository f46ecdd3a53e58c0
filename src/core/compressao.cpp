/*
 * Compresses a whole buffer in one call through libdeflate. Both public functions pass comprimir
 * their own pair of bound and compress functions, and the two formats differ in that pair alone.
 */
#include "core/compressao.h"

#include <libdeflate.h>

namespace arbenta {

namespace {

// Level 1: the reports' text shrinks to about a fifth all the same.
constexpr int kNivel = 1;

libdeflate_compressor* compressor_da_thread() {
    struct Compressor {
        libdeflate_compressor* c = libdeflate_alloc_compressor(kNivel);
        ~Compressor() {
            if (c) libdeflate_free_compressor(c);
        }
    };
    // One compressor must not serve two threads at once; this one is freed when its thread ends.
    thread_local Compressor compressor;
    return compressor.c;
}

template <typename Limite, typename Comprimir>
bool comprimir(std::string_view entrada, std::string& saida, Limite limite, Comprimir fazer) {
    libdeflate_compressor* c = compressor_da_thread();
    if (!c) return false;
    // Sized for the worst case first, then cut to the bytes written; a result of 0 means failure.
    saida.resize(limite(c, entrada.size()));
    const std::size_t n = fazer(c, entrada.data(), entrada.size(), saida.data(), saida.size());
    saida.resize(n);
    return n != 0;
}

}  // namespace

bool comprimir_deflate(std::string_view entrada, std::string& saida) {
    return comprimir(entrada, saida, libdeflate_deflate_compress_bound, libdeflate_deflate_compress);
}

bool comprimir_zlib(std::string_view entrada, std::string& saida) {
    return comprimir(entrada, saida, libdeflate_zlib_compress_bound, libdeflate_zlib_compress);
}

}  // namespace arbenta
