#pragma once
// The NF-e spreadsheet as read: a ";"-separated Latin-1 CSV file turned into UTF-8, in one pass,
// in pieces read side by side; of each row only what a projection keeps (by default all of it).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::processador {

// A cell: its text, or std::nullopt when the field is missing (empty in the file).
using Celula = std::optional<std::string_view>;

// A hint to the processor to fetch memory that is about to be read. (The empty volatile asm
// keeps GCC from taking the callers for functions without effects and dropping their calls.)
inline void antecipar_memoria(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
    __asm__ __volatile__("" : : "r"(p));
#else
    (void)p;
#endif
}

class ErroLeitura : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most columns a spreadsheet's header may name: what a worksheet holds. A header line with more
// fields is refused before its names are kept (a line of millions of separators).
inline constexpr size_t MAXIMO_COLUNAS_CSV = 16384;

// A data row as read, before anything of it is kept: one cell per column of the header.
class LinhaLida {
public:
    LinhaLida(const char* texto, const uint32_t* fins, size_t colunas) : texto_(texto), fins_(fins), colunas_(colunas) {}
    size_t colunas() const { return colunas_; }
    Celula celula(size_t c) const {
        const uint32_t ini = c ? fins_[c - 1] : 0;
        if (ini == fins_[c]) return std::nullopt;
        return std::string_view(texto_ + ini, fins_[c] - ini);
    }

private:
    const char* texto_;
    const uint32_t* fins_;
    size_t colunas_;
};

class SaidaLinha;

// What the reading keeps of each data row. projetar runs on the reading threads, several rows at
// once, so it must not change the projection.
class Projecao {
public:
    virtual ~Projecao() = default;
    // The header's names as the table has them, once, before any row.
    virtual void preparar(const std::vector<std::string>& nomes) = 0;
    // Writes the cells it keeps of the row (the others are missing) and its mark. False keeps no
    // row at all: it counts among the rows read, and the table does not hold it.
    virtual bool projetar(const LinhaLida& linha, SaidaLinha& saida) const = 0;
};

class ParteLida;

// Where a projection writes the row it keeps: cells in column order, each the text as read, a part
// of it, or a text of its own written in place.
class SaidaLinha {
public:
    // Column `coluna` holds `texto`, an empty text too (a cell the reading never makes, but a
    // projection's own text may be empty); a column not written is missing.
    void celula(size_t coluna, std::string_view texto);
    // Room for `maximo` bytes of column `coluna`'s own text; confirmar(n) keeps the first n.
    char* reservar(size_t coluna, size_t maximo);
    void confirmar(size_t n);
    // A byte of the projection's own, kept with the row (PlanilhaCsv::marca).
    void marcar(uint8_t marca) { marca_ = marca; }

private:
    friend class ParteLida;
    explicit SaidaLinha(ParteLida& p) : p_(p) {}
    void ate(size_t coluna);
    ParteLida& p_;
    size_t proxima_ = 0;  // the next column to be written
    uint8_t marca_ = 0;
};

class Montagem;

class PlanilhaCsv {
public:
    PlanilhaCsv();
    ~PlanilhaCsv();
    PlanilhaCsv(PlanilhaCsv&&) noexcept;
    PlanilhaCsv& operator=(PlanilhaCsv&&) noexcept;

    // Column names: trimmed, a repeated name followed by "." and its repeat count ("Valor.1").
    const std::vector<std::string>& nomes() const { return nomes_; }
    // The rows kept, in the file's order.
    size_t linhas() const { return inicio_.size(); }
    // The data rows read, kept or not (lines skipped by the rules of the format not counted).
    size_t linhas_lidas() const { return lidas_; }
    size_t colunas() const { return nomes_.size(); }
    // Bytes of cell text held (UTF-8).
    size_t bytes_texto() const { return tamanho_texto_; }

    Celula celula(size_t linha, size_t coluna) const {
        const size_t idx = linha * nomes_.size() + coluna;
        const uint32_t ini = coluna ? fim_celula(idx - 1) : 0;
        const uint32_t fim = fim_celula(idx);
        if (ini == fim) return vazia(idx) ? Celula(std::string_view()) : std::nullopt;
        return std::string_view(inicio_[linha] + ini, fim - ini);
    }
    // The projection's mark of a row (0 without one).
    uint8_t marca(size_t linha) const { return marcas_.empty() ? 0 : marcas_[linha]; }

    // Asks the processor to fetch a row before it is read: its cell ends, or (once those are
    // near) its text. For loops over rows in an order other than the file's.
    void antecipar_posicoes(size_t linha) const {
        antecipar_memoria(&inicio_[linha]);
        const size_t primeira = linha * nomes_.size();
        for (size_t c = 0; c < nomes_.size(); c += 16) {
            antecipar_memoria(fim16_.empty() ? static_cast<const void*>(&fim_[primeira + c]) : &fim16_[primeira + c]);
        }
    }
    void antecipar_texto(size_t linha) const {
        const char* t = inicio_[linha];
        const size_t n = nomes_.empty() ? 0 : std::min<size_t>(fim_celula((linha + 1) * nomes_.size() - 1), 512);
        for (size_t b = 0; b < n; b += 64) antecipar_memoria(t + b);
    }

private:
    friend class Montagem;
    uint32_t fim_celula(size_t idx) const { return fim16_.empty() ? fim_[idx] : fim16_[idx]; }
    bool vazia(size_t idx) const { return !vazias_.empty() && std::binary_search(vazias_.begin(), vazias_.end(), idx); }

    std::vector<std::string> nomes_;
    std::vector<std::unique_ptr<char, void (*)(void*)>> blocos_;  // the cells' text, in blocks
    size_t tamanho_texto_ = 0;
    size_t lidas_ = 0;
    std::vector<const char*> inicio_;  // per row: where its first cell begins
    // Per cell, row by row: where it ends, from its row's start; in two bytes each when every row
    // is shorter than 64 KB (the usual case: half the memory).
    std::vector<uint32_t> fim_;
    std::vector<uint16_t> fim16_;
    std::vector<uint8_t> marcas_;  // per row, when a projection marks them
    std::vector<uint64_t> vazias_;  // cells (row * columns + column) present but empty, in order
};

// How a spreadsheet is read.
struct OpcoesLeitura {
    // What is kept of each row; none: every row whole.
    Projecao* projecao = nullptr;
    // The pieces of a large file are read side by side on it; none: one after the other.
    PoolTarefas* pool = nullptr;
    // Bytes per piece; 0: from the file's size and the pool's threads.
    size_t tamanho_parte = 0;
    // Runs once the header is read, before the rows (tests: a file that changes while read).
    std::function<void()> durante_leitura;
};

// The rules of the bytes (Latin-1, one byte one character):
// - NUL bytes are no text and are dropped wherever they stand;
// - the first line that is not blank is the header; lines of blanks and tabs only are skipped;
// - lines end with LF, CRLF or CR; inside double quotes ";" and line breaks are text and a doubled
//   quote stands for one; text after a closing quote belongs to the same field;
// - a line with more fields than the header is skipped, one with fewer gets missing cells; but when
//   every data line has exactly one field more than the header and that field is empty (a
//   separator closing each data line), the extra field is dropped and the lines are kept.
// Throws ErroLeitura when there is no header line (an empty file), or the header has more than
// MAXIMO_COLUNAS_CSV fields.
PlanilhaCsv analisar_csv_latin1(std::string_view bytes, const OpcoesLeitura& opcoes = {});

// Reads a whole file once, its pieces side by side. Throws ErroLeitura, also ("o arquivo mudou
// durante a leitura") when the file does not keep its size and modification time while it is
// read, or ends before the size it had when the reading began.
PlanilhaCsv ler_csv_latin1(const std::filesystem::path& arquivo, const OpcoesLeitura& opcoes = {});

}  // namespace arbenta::processador
