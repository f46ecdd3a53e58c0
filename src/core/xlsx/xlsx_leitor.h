#pragma once
// Reads XLSX/XLSM workbooks: every cell of every sheet as text (shared strings, inline strings,
// numbers as written in the file, booleans, and the cached value of formula cells).
//
// The workbook is read into memory and every part is looked up inside the archive only; no name
// from the archive ever reaches the filesystem. Parts are parsed as a stream while they are
// unpacked: no XML tree is built, and only cells with text are kept. Anything that is not a
// readable workbook (damaged zip, missing parts, malformed XML, a document type declaration) or
// that goes past one of the caps of a read (Limites) throws ErroXlsx.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::xlsx {

class ErroXlsx : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Celula {
    int linha = 0;    // 0-based row
    int coluna = 0;   // 0-based column (A = 0)
    std::string texto;  // UTF-8
};

// One row of a sheet with its cells that hold text, by column.
struct LinhaPlanilha {
    int linha = 0;
    std::vector<const Celula*> celulas;  // ascending column; they point into Planilha::celulas

    // The text of a column, or "" when that cell holds none.
    const std::string& texto(int coluna) const;
};

struct Planilha {
    std::string nome;
    std::vector<Celula> celulas;  // in the file's order (row by row); cells without text are left out

    // The rows that hold text, ascending, each with its cells ascending by column; a cell that
    // the file writes twice keeps its later text. Sparse: a cell in column XFD costs one entry.
    // The rows point into celulas and are valid while the sheet lives unchanged.
    std::vector<LinhaPlanilha> como_linhas() const;

    // The sheet as a dense grid of rows, missing cells as "" (rows up to the last used one).
    // Each row is as long as its own last used cell, so rows may differ in length. A grid that
    // would hold far more empty places than cells (more than 1,000,000 plus 4 per cell: a few
    // cells far apart) throws ErroXlsx instead of taking gigabytes; como_linhas reads any sheet.
    std::vector<std::vector<std::string>> como_grade() const;
};

// Cap on the unpacked size of any one entry of the archive (guards against zip bombs).
inline constexpr std::size_t LIMITE_ENTRADA_PADRAO = std::size_t{512} * 1024 * 1024;

// The caps of one read (one call, all sheets together). A workbook that passes one is refused.
struct Limites {
    std::size_t bytes_arquivo = std::size_t{128} * 1024 * 1024;  // the workbook file itself
    std::size_t bytes_entrada = LIMITE_ENTRADA_PADRAO;           // one part, unpacked
    std::size_t bytes_lidos = std::size_t{1024} * 1024 * 1024;   // all parts read, unpacked
    std::size_t celulas = 500'000;                               // cells with text kept (or handed over)
    std::size_t elementos_celula = 10'000'000;                   // cell elements read, empty ones too
    std::size_t bytes_texto = std::size_t{16} * 1024 * 1024;     // the text of those cells
    std::size_t bytes_celula = std::size_t{16} * 1024 * 1024;    // one cell's text, one shared string's
    std::size_t bytes_compartilhados = std::size_t{16} * 1024 * 1024;  // the shared strings' text, held for the read
};

// All sheets in workbook order. Throws ErroXlsx when the file is not a readable workbook.
std::vector<Planilha> ler_planilhas(const std::filesystem::path& arquivo);

// The same, with another cap per entry (bytes).
std::vector<Planilha> ler_planilhas(const std::filesystem::path& arquivo, std::size_t limite_entrada);

// Reads the sheets one by one in workbook order and hands each to ao_ler as soon as it is read,
// so that a failure in a later sheet (ErroXlsx) comes after the earlier sheets were delivered.
void percorrer_planilhas(const std::filesystem::path& arquivo, const std::function<void(const Planilha&)>& ao_ler,
                         std::size_t limite_entrada = LIMITE_ENTRADA_PADRAO);
void percorrer_planilhas(const std::filesystem::path& arquivo, const std::function<void(const Planilha&)>& ao_ler,
                         const Limites& limites);

// One cell with text as it streams by; its text is valid during the call only.
struct CelulaLida {
    int linha = 0;
    int coluna = 0;
    std::string_view texto;
};

// Reads the sheets one by one in workbook order as a stream, keeping no cell: ao_abrir_aba (may be
// empty) with the sheet's name as its cells begin, then ao_ler for each of its cells with text,
// in the file's order. The caps on cells with text and their text count what is handed over.
// A failure (ErroXlsx) comes after every cell read before it was handed over.
void percorrer_celulas(const std::filesystem::path& arquivo, const std::function<void(const std::string& aba)>& ao_abrir_aba,
                       const std::function<void(const CelulaLida&)>& ao_ler, const Limites& limites);

// Only the first sheet of the workbook (the later sheets are not read). Throws ErroXlsx when the
// file is not a readable workbook or has no sheet.
Planilha ler_primeira_planilha(const std::filesystem::path& arquivo);
Planilha ler_primeira_planilha(const std::filesystem::path& arquivo, const Limites& limites);

// "AB12" -> row 11, column 27 (0-based). False when the text is not a cell reference within the
// sheet limits (XFD1048576).
bool converter_referencia(const std::string& referencia, int& linha, int& coluna);

}  // namespace arbenta::xlsx
