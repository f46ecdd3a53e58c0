#pragma once
// A small PDF writer: landscape A4 pages measured in millimetres (origin at the top left), the
// core Helvetica fonts in WinAnsi encoding (nothing embedded), bordered text cells, lines,
// automatic page breaks, a footer run on every page, each page's content compressed when the
// page ends. The document is written to its file in one step once it is complete, or streamed
// page by page into a temporary file that replaces the target only when the document is saved.
#include "core/erro_com_detalhes.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::pdf {

// A failure of the writer: what() is the short text for the user, detalhes() the trail that
// says where it happened.
class ErroPdf : public ErroComDetalhes {
public:
    using ErroComDetalhes::ErroComDetalhes;
};

// UTF-8 text to Latin-1 bytes, one byte per character, as the WinAnsi fonts take them.
// Throws ErroPdf on invalid UTF-8 or on a character beyond U+00FF.
std::string utf8_para_latin1(std::string_view texto);

// Writes the bytes to caminho in one step: a temporary file in the same folder, then a rename
// over the target (core/arquivo_atomico.h). On failure (ErroPdf) no temporary file is left and an
// earlier file is unchanged.
void escrever_arquivo_atomico(const std::filesystem::path& caminho, std::string_view bytes);

enum class Estilo { normal, negrito, italico, negrito_italico };
enum class Alinhamento { esquerda, centro, direita };
// Where the writing position goes after a cell: to its right, to the left margin of the next
// line, or straight below the cell.
enum class Depois { direita, proxima_linha, abaixo };

// Sides of a cell's border; combine with |.
namespace borda {
inline constexpr unsigned nenhuma = 0;
inline constexpr unsigned esquerda = 1;
inline constexpr unsigned topo = 2;
inline constexpr unsigned direita = 4;
inline constexpr unsigned base = 8;
inline constexpr unsigned todas = esquerda | topo | direita | base;
}  // namespace borda

// Page geometry in millimetres. The defaults are one centimetre (28.35 pt) on three sides and
// the automatic break twice that above the bottom edge.
struct Margens {
    double esquerda = 10.00125;
    double topo = 10.00125;
    double direita = 10.00125;
    double quebra = 20.0025;  // a cell whose bottom would pass this distance from the bottom edge starts a new page
    double largura_linha = 0.2;
};

class DocumentoPdf {
public:
    // Drawn at the end of every page (automatic breaks off); the number counts from 1.
    // The font in use before the footer is restored afterwards.
    using Rodape = std::function<void(DocumentoPdf&, int pagina)>;

    explicit DocumentoPdf(const Margens& margens = {});
    ~DocumentoPdf();
    DocumentoPdf(const DocumentoPdf&) = delete;
    DocumentoPdf& operator=(const DocumentoPdf&) = delete;

    void definir_rodape(Rodape rodape);

    // From here on every finished page goes straight to a temporary file beside caminho (only
    // the offsets of its objects stay in memory); salvar(caminho) completes that file and renames
    // it over caminho. A failure, or a document destroyed before salvar, leaves no file and an
    // earlier file unchanged. Afterwards gerar() is not available and salvar() takes only this
    // path. Throws ErroPdf when the temporary file cannot be created.
    void transmitir_para(const std::filesystem::path& caminho);

    // Pages may be compressed on the pool's idle workers while the next ones are drawn.
    void usar_pool(PoolTarefas* pool);

    // A document for pages drawn apart (on another thread, say) that anexar_paginas then puts
    // after this document's pages: the same margins and footer (which must then bear being run
    // on that thread), this document's font, its first page open at the top-left corner inside
    // the margins and numbered on from `paginas_antes`. Its pages are kept for anexar_paginas,
    // never written by itself.
    std::unique_ptr<DocumentoPdf> criar_parte(int paginas_antes) const;
    // Ends the current page (footer), then puts the pages of `parte` (its open page ended too)
    // after this document's, in their order. No page is open afterwards.
    void anexar_paginas(DocumentoPdf& parte);

    // How many rows of cells `altura` high fit before the automatic break: from the writing
    // position on the current page, and on a new page.
    int linhas_que_cabem(double altura) const;
    int linhas_por_pagina(double altura) const;

    // Ends the current page (footer) and starts a new one at the top-left corner inside the margins.
    void adicionar_pagina();

    // Helvetica in the given style and size in points; kept across pages.
    void definir_fonte(Estilo estilo, double tamanho_pt);

    // A one-line cell at the writing position. largura 0 reaches the right margin. The text's
    // baseline is centred vertically; left and right alignment keep a tenth of the default margin
    // (1.000125 mm) from the border; a text wider than the cell runs over it. When the cell's
    // bottom would pass the break line a new page begins first and the cell keeps its x.
    void celula(double largura, double altura, std::string_view texto = {}, unsigned bordas = borda::nenhuma,
                Alinhamento alinhamento = Alinhamento::esquerda, Depois depois = Depois::direita);

    // To the left margin, down by altura or, without it, by the height of the last cell.
    void nova_linha(std::optional<double> altura = std::nullopt);

    void linha(double x1, double y1, double x2, double y2);

    // Width in millimetres of a UTF-8 text in the current font.
    double largura_texto(std::string_view texto) const;

    double x() const;
    double y() const;
    void definir_x(double x);
    // Also returns x to the left margin.
    void definir_y(double y);
    double largura_pagina() const;
    double altura_pagina() const;
    const Margens& margens() const;
    // The number of the current page, 0 before the first.
    int pagina() const;

    // Ends the last page (footer) and encodes the whole document in memory. Later calls return
    // the same bytes; nothing can be drawn afterwards.
    std::string gerar();
    // gerar(), then escrever_arquivo_atomico(); after transmitir_para, completes and renames the
    // streamed file instead.
    void salvar(const std::filesystem::path& caminho);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace arbenta::pdf
