#include "core/consulta/conjunto_chaves.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>
#include <stdexcept>

namespace arbenta::consulta {

namespace {

constexpr std::uint64_t POSICAO = 0xFFFFFFFFull;

}  // namespace

std::uint64_t ConjuntoChaves::espalhar(std::string_view chave) {
    // Five words of eight digits and the last four digits, mixed in.
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i + 8 <= TAMANHO_CHAVE; i += 8) {
        std::uint64_t palavra;
        std::memcpy(&palavra, chave.data() + i, 8);
        h = (h ^ palavra) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    std::uint32_t resto;
    std::memcpy(&resto, chave.data() + TAMANHO_CHAVE - 4, 4);
    h = (h ^ resto) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 31);
}

// A slot holds the hash's high half (its mark) above the key's position + 1. A key's first slot
// is given by the top bits of its hash, so that the slots, read in order, stay in order in an
// index twice as large: growing reads the old index once and never looks at a key.
std::size_t ConjuntoChaves::primeiro_slot(std::uint64_t marca) const { return static_cast<std::size_t>(marca >> bits_livres_); }

void ConjuntoChaves::Liberar::operator()(std::uint64_t* p) const { std::free(p); }

void ConjuntoChaves::crescer(std::size_t slots) {
    std::unique_ptr<std::uint64_t[], Liberar> novo(static_cast<std::uint64_t*>(std::calloc(slots, sizeof(std::uint64_t))));
    if (!novo) throw std::bad_alloc();
    bits_livres_ = 64 - static_cast<unsigned>(std::countr_zero(slots));
    const std::size_t mascara = slots - 1;
    for (std::size_t i = 0; i < slots_; ++i) {
        const std::uint64_t slot = indice_[i];
        if (slot == 0) continue;
        std::size_t s = primeiro_slot(slot & ~POSICAO);
        while (novo[s] != 0) s = (s + 1) & mascara;
        novo[s] = slot;
    }
    indice_ = std::move(novo);
    slots_ = slots;
}

void ConjuntoChaves::reservar(std::size_t chaves) {
    std::size_t slots = slots_ == 0 ? 1024 : slots_;
    while (slots < 2 * chaves + 2) slots *= 2;
    if (slots > slots_) crescer(slots);
}

void ConjuntoChaves::inserir(const Espera& e) {
    // At most half the slots in use, so that a probe meets a free slot soon.
    if (2 * (tamanho_ + 1) > slots_) crescer(slots_ == 0 ? 1024 : 2 * slots_);
    const std::size_t mascara = slots_ - 1;
    const std::uint64_t marca = e.hash & ~POSICAO;
    std::size_t s = primeiro_slot(marca);
    while (indice_[s] != 0) {
        const std::uint64_t slot = indice_[s];
        if ((slot & ~POSICAO) == marca &&
            std::memcmp((*this)[(slot & POSICAO) - 1].data(), e.chave, TAMANHO_CHAVE) == 0)
            return;
        s = (s + 1) & mascara;
    }
    if (tamanho_ >= POSICAO - 1) throw std::length_error("Chaves demais na lista.");
    if (tamanho_ % CHAVES_POR_BLOCO == 0)
        blocos_.push_back(std::make_unique_for_overwrite<char[]>(CHAVES_POR_BLOCO * TAMANHO_CHAVE));
    std::memcpy(blocos_.back().get() + (tamanho_ % CHAVES_POR_BLOCO) * TAMANHO_CHAVE, e.chave, TAMANHO_CHAVE);
    indice_[s] = marca | ++tamanho_;
}

void ConjuntoChaves::adicionar(std::string_view chave) {
    if (chave.size() != TAMANHO_CHAVE) throw std::invalid_argument("chave sem 44 dígitos");
    if (em_espera_ == ADIANTADAS) {
        inserir(espera_[inicio_espera_]);
        inicio_espera_ = (inicio_espera_ + 1) % ADIANTADAS;
        --em_espera_;
    }
    Espera& e = espera_[(inicio_espera_ + em_espera_) % ADIANTADAS];
    std::memcpy(e.chave, chave.data(), TAMANHO_CHAVE);
    e.hash = espalhar(chave);
    if (slots_ != 0) __builtin_prefetch(&indice_[primeiro_slot(e.hash & ~POSICAO)]);
    ++em_espera_;
}

void ConjuntoChaves::concluir() {
    for (; em_espera_ > 0; --em_espera_) {
        inserir(espera_[inicio_espera_]);
        inicio_espera_ = (inicio_espera_ + 1) % ADIANTADAS;
    }
}

}  // namespace arbenta::consulta
