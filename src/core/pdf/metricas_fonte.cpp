/*
 * Reads the glyph widths of four Helvetica styles from libharu and serves them as tables indexed
 * by style, then byte. The first call of larguras_fonte loads them through carregar, and later
 * calls share that static copy. A failed load is recorded in Metricas and turns into an ErroPdf in
 * larguras_fonte.
 */
#include "core/pdf/metricas_fonte.h"

#include "core/pdf/documento_pdf.h"

#include <hpdf.h>

#include <mutex>

namespace arbenta::pdf {

namespace {

using Tabela = std::array<std::uint16_t, 256>;

struct Metricas {
    std::array<Tabela, 4> larguras{};
    bool ok = false;
};

void HPDF_STDCALL ignorar_erro(HPDF_STATUS, HPDF_STATUS, void* dados) { *static_cast<bool*>(dados) = true; }

// The widths are read once from libharu's own font definitions, so the layout measures text
// exactly as the fonts' metrics say.
Metricas carregar() {
    Metricas m;
    bool erro = false;
    HPDF_Doc doc = HPDF_New(ignorar_erro, &erro);
    if (!doc) return m;
    // e runs through the values of Estilo, so index 1 holds negrito; a further style needs a
    // larger array and a larger bound here.
    for (int e = 0; e < 4; ++e) {
        HPDF_Font fonte = HPDF_GetFont(doc, nome_fonte(static_cast<Estilo>(e)), "WinAnsiEncoding");
        if (!fonte) break;
        for (int b = 0; b < 256; ++b) {
            const HPDF_BYTE byte = static_cast<HPDF_BYTE>(b);
            const HPDF_TextWidth tw = HPDF_Font_TextWidth(fonte, &byte, 1);
            m.larguras[static_cast<std::size_t>(e)][static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(tw.width);
        }
    }
    m.ok = !erro;
    HPDF_Free(doc);
    return m;
}

}  // namespace

const char* nome_fonte(Estilo estilo) {
    switch (estilo) {
        case Estilo::negrito: return "Helvetica-Bold";
        case Estilo::italico: return "Helvetica-Oblique";
        case Estilo::negrito_italico: return "Helvetica-BoldOblique";
        case Estilo::normal: break;
    }
    return "Helvetica";
}

const Tabela& larguras_fonte(Estilo estilo) {
    // Initialised once even when several threads call; a failed load is kept too, so later calls
    // throw again without a retry.
    static const Metricas m = carregar();
    if (!m.ok) throw ErroPdf("as medidas das fontes do PDF não estão disponíveis", "larguras_fonte: libharu falhou");
    return m.larguras[static_cast<std::size_t>(estilo)];
}

}  // namespace arbenta::pdf
