#pragma once
// Reading generated PDFs back with poppler-utils (pdftotext, pdfinfo, pdffonts). A missing
// tool fails the test with a clear message: these tests are not skipped.
#include <filesystem>
#include <string>
#include <vector>

namespace arbenta::teste {

// pdftotext -layout of the whole document, or of one page (pagina >= 1).
std::string texto_pdf(const std::filesystem::path& pdf, int pagina = 0);

// Page count by pdfinfo.
int paginas_pdf(const std::filesystem::path& pdf);

// One font of pdffonts' table.
struct FontePdf {
    std::string nome;
    std::string tipo;
    std::string codificacao;
    bool embutida = true;
};
std::vector<FontePdf> fontes_pdf(const std::filesystem::path& pdf, int pagina = 0);

// One word with its box in points from the page's top-left corner (pdftotext -bbox).
struct PalavraPdf {
    int pagina = 0;
    std::string texto;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
std::vector<PalavraPdf> palavras_pdf(const std::filesystem::path& pdf);

constexpr double kPontosPorMm = 72.0 / 25.4;

}  // namespace arbenta::teste
