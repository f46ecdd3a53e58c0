#pragma once
// The NF-e spreadsheet as read: a ";"-separated Latin-1 CSV file turned into UTF-8 once, every
// cell a slice of one text buffer.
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

class AnalisadorCsv;

// The most columns a spreadsheet's header may name: what a worksheet holds. A header line with more
// fields is refused before its names are kept (a line of millions of separators).
inline constexpr size_t MAXIMO_COLUNAS_CSV = 16384;

class PlanilhaCsv {
public:
    // Column names: trimmed, a repeated name followed by "." and its repeat count ("Valor.1").
    const std::vector<std::string>& nomes() const { return nomes_; }
    size_t linhas() const { return inicio_.size(); }
    size_t colunas() const { return nomes_.size(); }
    // Bytes of cell text held (UTF-8).
    size_t bytes_texto() const { return tamanho_texto_; }

    Celula celula(size_t linha, size_t coluna) const {
        const size_t idx = linha * nomes_.size() + coluna;
        const uint32_t ini = coluna ? fim_celula(idx - 1) : 0;
        const uint32_t fim = fim_celula(idx);
        if (ini == fim) return std::nullopt;
        return std::string_view(texto_.get() + inicio_[linha] + ini, fim - ini);
    }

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
        const char* t = texto_.get() + inicio_[linha];
        const size_t n = nomes_.empty() ? 0 : std::min<size_t>(fim_celula((linha + 1) * nomes_.size() - 1), 512);
        for (size_t b = 0; b < n; b += 64) antecipar_memoria(t + b);
    }

private:
    friend class AnalisadorCsv;
    std::vector<std::string> nomes_;
    std::unique_ptr<char[]> texto_;  // every cell's text, row after row
    size_t tamanho_texto_ = 0;
    std::vector<uint64_t> inicio_;   // per row: where its first cell begins in texto_
    uint32_t fim_celula(size_t idx) const { return fim16_.empty() ? fim_[idx] : fim16_[idx]; }

    // Per cell, row by row: where it ends, from its row's start; in two bytes each when every row
    // is shorter than 64 KB (the usual case: half the memory).
    std::vector<uint32_t> fim_;
    std::vector<uint16_t> fim16_;
};

// Reads the bytes of a ";"-separated Latin-1 file (one byte, one character):
// - NUL bytes are no text and are dropped wherever they stand;
// - the first line that is not blank is the header; lines of blanks and tabs only are skipped;
// - lines end with LF, CRLF or CR; inside double quotes ";" and line breaks are text and a doubled
//   quote stands for one; text after a closing quote belongs to the same field;
// - a line with more fields than the header is skipped, one with fewer gets missing cells; but when
//   every data line has exactly one field more than the header and that field is empty (a
//   separator closing each data line), the extra field is dropped and the lines are kept.
// Throws ErroLeitura when there is no header line (an empty file).
PlanilhaCsv analisar_csv_latin1(std::string_view bytes);

// Reads a whole file and analyses it. A file larger than a reading window is read twice, first
// to size the text and then to decode it; `entre_leituras`, when given, runs between the two.
// Throws ErroLeitura, also ("o arquivo mudou durante a leitura") when the second reading does not
// find the bytes of the first: fewer or more of them, or others.
PlanilhaCsv ler_csv_latin1(const std::filesystem::path& arquivo, const std::function<void()>& entre_leituras = {});

}  // namespace arbenta::processador
