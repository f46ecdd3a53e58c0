#pragma once
// Reads XLSX/XLSM workbooks: every cell of every sheet as text (shared strings, inline strings,
// numbers as written in the file, booleans, and the cached value of formula cells).
#include <filesystem>
#include <stdexcept>
#include <string>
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

struct Planilha {
    std::string nome;
    std::vector<Celula> celulas;  // in the file's order (row by row)

    // The sheet as a dense grid of rows, missing cells as "" (rows up to the last used one).
    std::vector<std::vector<std::string>> como_grade() const;
};

// All sheets in workbook order. Throws ErroXlsx when the file is not a readable workbook.
std::vector<Planilha> ler_planilhas(const std::filesystem::path& arquivo);

}  // namespace arbenta::xlsx
