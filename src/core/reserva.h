#pragma once
// Objects that cost something to make (a compressor, an HTTP handle with its open connections),
// lent to one caller at a time and kept for the next one, whatever its thread. This takes the
// place of thread_local objects with destructors: with MinGW such a destructor runs after the
// thread's storage is gone and crashes the thread's exit.
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace arbenta {

template <typename T, typename Apagar = std::default_delete<T>>
class Reserva {
public:
    using Ponteiro = std::unique_ptr<T, Apagar>;

    // The object for the length of one call; back in the reserve when it goes.
    class Emprestimo {
    public:
        Emprestimo(Emprestimo&& outro) noexcept : reserva_(outro.reserva_), objeto_(std::move(outro.objeto_)) {}
        Emprestimo(const Emprestimo&) = delete;
        Emprestimo& operator=(const Emprestimo&) = delete;
        Emprestimo& operator=(Emprestimo&&) = delete;
        ~Emprestimo() {
            if (objeto_) reserva_.devolver(std::move(objeto_));
        }
        T* get() const { return objeto_.get(); }
        explicit operator bool() const { return static_cast<bool>(objeto_); }

    private:
        friend class Reserva;
        Emprestimo(Reserva& r, Ponteiro p) : reserva_(r), objeto_(std::move(p)) {}
        Reserva& reserva_;
        Ponteiro objeto_;
    };

    // A kept object, or a new one from criar() (which may give none: the loan is then empty).
    template <typename Criar>
    Emprestimo tomar(Criar&& criar) {
        {
            std::lock_guard trava(mutex_);
            if (!livres_.empty()) {
                Ponteiro p = std::move(livres_.back());
                livres_.pop_back();
                return Emprestimo(*this, std::move(p));
            }
        }
        return Emprestimo(*this, Ponteiro(criar()));
    }

private:
    void devolver(Ponteiro p) noexcept {
        std::lock_guard trava(mutex_);
        try {
            livres_.push_back(std::move(p));
        } catch (...) {
            // No memory to keep it: it is freed instead.
        }
    }

    std::mutex mutex_;
    std::vector<Ponteiro> livres_;
};

// The one reserve of a kind for the whole program. Never destroyed: a worker may still hold a
// loan while the process exits.
template <typename T, typename Apagar = std::default_delete<T>>
Reserva<T, Apagar>& reserva_do_programa() {
    static auto* r = new Reserva<T, Apagar>();
    return *r;
}

}  // namespace arbenta
