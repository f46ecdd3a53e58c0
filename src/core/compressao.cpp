#include "core/compressao.h"

#include <libdeflate.h>

#include <mutex>
#include <vector>

namespace arbenta {

namespace {

// Level 1: the reports' text shrinks to about a fifth all the same.
constexpr int kNivel = 1;

// The compressors made so far, lent to one call at a time and kept for the next one. Not a
// thread_local object: with MinGW its destructor runs after the thread's storage is gone and
// crashes the thread's exit.
class Reserva {
public:
    ~Reserva() {
        for (libdeflate_compressor* c : livres_) libdeflate_free_compressor(c);
    }
    libdeflate_compressor* tomar() {
        {
            std::lock_guard trava(mutex_);
            if (!livres_.empty()) {
                libdeflate_compressor* c = livres_.back();
                livres_.pop_back();
                return c;
            }
        }
        return libdeflate_alloc_compressor(kNivel);
    }
    void devolver(libdeflate_compressor* c) noexcept {
        std::lock_guard trava(mutex_);
        try {
            livres_.push_back(c);
        } catch (...) {
            libdeflate_free_compressor(c);
        }
    }

private:
    std::mutex mutex_;
    std::vector<libdeflate_compressor*> livres_;
};

Reserva& reserva() {
    static Reserva r;
    return r;
}

// One compressor for the length of one call.
struct Emprestimo {
    libdeflate_compressor* c = reserva().tomar();
    Emprestimo() = default;
    Emprestimo(const Emprestimo&) = delete;
    Emprestimo& operator=(const Emprestimo&) = delete;
    ~Emprestimo() {
        if (c) reserva().devolver(c);
    }
};

template <typename Limite, typename Comprimir>
bool comprimir(std::string_view entrada, std::string& saida, Limite limite, Comprimir fazer) {
    const Emprestimo e;
    if (!e.c) return false;
    saida.resize(limite(e.c, entrada.size()));
    const std::size_t n = fazer(e.c, entrada.data(), entrada.size(), saida.data(), saida.size());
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
