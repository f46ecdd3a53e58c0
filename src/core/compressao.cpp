/*
 * Compresses a whole buffer in one call, as raw deflate or zlib. Both public functions pass their
 * pair of libdeflate functions to one template, which borrows a compressor from the shared
 * reserve.
 */
#include "core/compressao.h"

#include "core/reserva.h"

#include <libdeflate.h>

namespace arbenta {

namespace {

// Level 1: the reports' text shrinks to about a fifth all the same.
constexpr int kNivel = 1;

struct LiberarCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

template <typename Limite, typename Comprimir>
bool comprimir(std::string_view entrada, std::string& saida, Limite limite, Comprimir fazer) {
    const auto e = reserva_do_programa<libdeflate_compressor, LiberarCompressor>().tomar(
        [] { return libdeflate_alloc_compressor(kNivel); });
    if (!e) return false;
    // Sized for the worst case first, since libdeflate does not grow the buffer; it is cut to the
    // real length afterwards.
    saida.resize(limite(e.get(), entrada.size()));
    const std::size_t n = fazer(e.get(), entrada.data(), entrada.size(), saida.data(), saida.size());
    saida.resize(n);
    // libdeflate returns 0 when the output does not fit, and saida is then left empty.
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
