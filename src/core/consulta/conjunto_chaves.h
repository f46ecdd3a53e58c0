#pragma once
// The distinct keys of a key list, in the order of their first occurrence, held compactly: the
// 44 digits of each key in blocks that never move, and an open-addressing index of 8 bytes a
// slot (the key's position and a part of its hash). A list of millions of keys costs about 60
// bytes a key. Keys are taken in small groups whose index slots are fetched from memory ahead,
// so that a long list is not held up waiting for memory at every key.
#include "core/consulta/chave_acesso.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

class ConjuntoChaves {
public:
    // Sizes the index for about this many keys at once (more still fit: the index grows).
    void reservar(std::size_t chaves);
    // Takes a key (44 digits); it is kept unless an equal key was taken before.
    void adicionar(std::string_view chave);
    // Settles the keys taken so far: call before reading the set.
    void concluir();

    // The distinct keys, once settled.
    std::size_t tamanho() const { return tamanho_; }
    // The key at a position, in the order of first occurrence.
    std::string_view operator[](std::size_t i) const {
        return {blocos_[i / CHAVES_POR_BLOCO].get() + (i % CHAVES_POR_BLOCO) * TAMANHO_CHAVE, TAMANHO_CHAVE};
    }

private:
    static constexpr std::size_t CHAVES_POR_BLOCO = 16384;
    static constexpr std::size_t ADIANTADAS = 16;  // keys waiting while their slots are fetched

    struct Espera {
        char chave[TAMANHO_CHAVE];
        std::uint64_t hash;
    };
    struct Liberar {
        void operator()(std::uint64_t* p) const;
    };

    static std::uint64_t espalhar(std::string_view chave);
    std::size_t primeiro_slot(std::uint64_t marca) const;
    void inserir(const Espera& e);
    void crescer(std::size_t slots);

    std::vector<std::unique_ptr<char[]>> blocos_;
    // Per slot: position + 1 of a key in the low half (0: a free slot), the hash's high half
    // above. Zeroed by the system as it is first touched, so that a large index costs only the
    // memory its keys reach.
    std::unique_ptr<std::uint64_t[], Liberar> indice_;
    std::size_t slots_ = 0;
    unsigned bits_livres_ = 64;  // 64 minus the bits of a slot's number
    std::size_t tamanho_ = 0;
    std::array<Espera, ADIANTADAS> espera_{};
    std::size_t inicio_espera_ = 0;
    std::size_t em_espera_ = 0;
};

}  // namespace arbenta::consulta
