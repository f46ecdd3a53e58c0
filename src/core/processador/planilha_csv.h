#pragma once
// The NF-e spreadsheet as read: a ";"-separated Latin-1 CSV file turned into UTF-8, in one pass,
// in pieces read side by side; of each row only what a projection keeps (by default all of it).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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
    size_t reservado_ = 0;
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
        const char* r = inicio_[linha];
        const auto formato = static_cast<unsigned char>(r[1]);
        const char* fins = r + 2;
        size_t n = nomes_.size();
        size_t posicao = coluna;
        if (formato & ESPARSO) {
            const auto* mapa = reinterpret_cast<const unsigned char*>(r + 4);
            if (!((mapa[coluna >> 3] >> (coluna & 7)) & 1)) return std::nullopt;
            posicao = 0;
            for (size_t b = 0; b < (coluna >> 3); ++b) posicao += static_cast<size_t>(std::popcount(mapa[b]));
            posicao += static_cast<size_t>(std::popcount(static_cast<unsigned>(mapa[coluna >> 3] & ((1u << (coluna & 7)) - 1))));
            uint16_t k;
            std::memcpy(&k, r + 2, 2);
            n = k;
            fins = r + 4 + bytes_mapa_;
        }
        const size_t largura = largura_fins(formato);
        const char* texto = fins + n * largura;
        const uint32_t ini = posicao ? fim_celula(fins, posicao - 1, largura) : 0;
        const uint32_t fim = fim_celula(fins, posicao, largura);
        // Every row's record keeps its cells' ends; an empty cell of a record without a map is
        // missing (only a projection's own text may be present and empty, in a record with one).
        if (ini == fim && !(formato & ESPARSO)) return std::nullopt;
        return std::string_view(texto + ini, fim - ini);
    }
    // The projection's mark of a row (0 without one).
    uint8_t marca(size_t linha) const { return static_cast<uint8_t>(inicio_[linha][0]); }

    // Asks the processor to fetch a row before it is read: where its record is, or (once that is
    // near) the record. For loops over rows in an order other than the file's.
    void antecipar_posicoes(size_t linha) const { antecipar_memoria(&inicio_[linha]); }
    void antecipar_texto(size_t linha) const {
        const char* r = inicio_[linha];
        for (size_t b = 0; b < 256; b += 64) antecipar_memoria(r + b);
    }

private:
    friend class Montagem;
    friend class ParteLida;
    // A row's record: its mark, its format, [the count of its cells and a map of the columns
    // they are], the end of each cell from the text's start (one byte each, two, or four), the
    // text.
    static constexpr unsigned char LARGO = 1;    // ends in four bytes (a row of 64 KB or more)
    static constexpr unsigned char ESPARSO = 2;  // only the cells the map names
    static constexpr unsigned char CURTO = 4;    // ends in one byte (a row of less than 256 bytes)
    static size_t largura_fins(unsigned char formato) { return formato & LARGO ? 4 : formato & CURTO ? 1 : 2; }
    static uint32_t fim_celula(const char* fins, size_t i, size_t largura) {
        if (largura == 1) return static_cast<unsigned char>(fins[i]);
        if (largura == 4) {
            uint32_t v;
            std::memcpy(&v, fins + 4 * i, 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, fins + 2 * i, 2);
        return v;
    }
    size_t tamanho_registro(const char* r) const {
        const auto formato = static_cast<unsigned char>(r[1]);
        size_t n = nomes_.size(), cabeca = 2;
        if (formato & ESPARSO) {
            uint16_t k;
            std::memcpy(&k, r + 2, 2);
            n = k;
            cabeca = 4 + bytes_mapa_;
        }
        const size_t largura = largura_fins(formato);
        return cabeca + n * largura + (n ? fim_celula(r + cabeca, n - 1, largura) : 0);
    }

    std::vector<std::string> nomes_;
    size_t bytes_mapa_ = 0;
    std::vector<std::unique_ptr<char, void (*)(void*)>> blocos_;  // the rows' records, in blocks
    size_t tamanho_texto_ = 0;
    size_t lidas_ = 0;
    std::vector<const char*> inicio_;  // per row: its record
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
