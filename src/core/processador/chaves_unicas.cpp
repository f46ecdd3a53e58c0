#include "core/processador/chaves_unicas.h"

#include "core/processador/texto.h"
#include "core/tarefas.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace arbenta::processador {

namespace {

// Below this many rows the keys are looked up in one part.
constexpr size_t kLinhasPorParte = size_t{1} << 16;

uint32_t espalhar(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t v;
        std::memcpy(&v, s.data() + i, 8);
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    uint64_t resto = 0;
    std::memcpy(&resto, s.data() + i, s.size() - i);
    h = (h ^ resto) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    // 0 stands for a row without a key.
    return static_cast<uint32_t>(h >> 32) | 1u;
}

}  // namespace

Tabela chaves_unicas(Tabela t, size_t col_chave, PoolTarefas* pool) {
    std::atomic<bool> tem_apostrofo{false};
    executar_em_faixas(pool, t.linhas(), kLinhasPorParte, [&](size_t de, size_t ate) {
        for (size_t i = de; i < ate && !tem_apostrofo.load(std::memory_order_relaxed); ++i) {
            const Celula c = t.celula(i, col_chave);
            if (c && c->find('\'') != std::string_view::npos) tem_apostrofo = true;
        }
    });
    if (tem_apostrofo) {
        t.transformar(col_chave, [](std::string_view v, std::string& saida) -> std::optional<std::string_view> {
            std::string outro;
            const std::string_view sem = texto::sem_apostrofos(v, outro);
            if (sem.data() != outro.data()) return sem;  // a part of the text
            saida += sem;
            return std::nullopt;
        });
    }

    // Each row's hash (0: no key), then the keys of each range of hashes looked up in a table of
    // their own, row after row: which row of a key comes first does not depend on the parts.
    const size_t n = t.linhas();
    std::vector<uint32_t> hashes(n);
    executar_em_faixas(pool, n, kLinhasPorParte, [&](size_t de, size_t ate) {
        for (size_t i = de; i < ate; ++i) {
            const Celula c = t.celula(i, col_chave);
            hashes[i] = !c || c->empty() || *c == "N/A" ? 0 : espalhar(*c);
        }
    });
    const size_t partes = pool && n >= 2 * kLinhasPorParte ? pool->threads() : 1;
    std::vector<uint8_t> repetida(n, 0);
    const auto parte_de = [partes](uint32_t h) { return static_cast<size_t>((uint64_t{h} * partes) >> 32); };
    executar_em_faixas(partes > 1 ? pool : nullptr, partes, 1, [&](size_t de, size_t ate) {
        for (size_t p = de; p < ate; ++p) {
            size_t minhas = 0;
            for (size_t i = 0; i < n; ++i) minhas += hashes[i] && parte_de(hashes[i]) == p;
            // Half as many places again as keys: a probe meets a free place soon (and no power of
            // two, which would double that on average).
            const size_t tamanho = minhas + minhas / 2 + 16;
            std::vector<uint32_t> vistas(tamanho, 0);  // row + 1 of each key seen; 0: free
            for (size_t i = 0; i < n; ++i) {
                const uint32_t h = hashes[i];
                if (!h || parte_de(h) != p) continue;
                for (size_t k = static_cast<size_t>((uint64_t{h * 0x9E3779B9u} * tamanho) >> 32);; k = k + 1 == tamanho ? 0 : k + 1) {
                    const uint32_t r = vistas[k];
                    if (!r) {
                        vistas[k] = static_cast<uint32_t>(i + 1);
                        break;
                    }
                    if (hashes[r - 1] == h && *t.celula(r - 1, col_chave) == *t.celula(i, col_chave)) {
                        repetida[i] = 1;
                        break;
                    }
                }
            }
        }
    });
    hashes = std::vector<uint32_t>();  // not needed past the lookup: its room goes before the new table's
    return t.filtrar([&](size_t i) { return !repetida[i]; });
}

}  // namespace arbenta::processador
