// The HTML reader and the consultations' page readers. The text handed to the parser is always
// valid UTF-8, and a protocol taken from a page (the one text that shapes an XPath) is only digits.
#include "comum.h"
#include "core/consulta/leitura_cte.h"
#include "core/consulta/leitura_mdfe.h"
#include "core/html/conversao_utf8.h"
#include "core/html/documento_html.h"
#include "core/html/texto_indexado.h"

#include <string_view>

using namespace arbenta;

namespace {

// Reads the sequence length from the lead byte's high bits, then wants each following byte to have
// the form 10xxxxxx. For instance 0xC3 shifted right by 5 is 0x6, so it needs one more byte; a
// lone 0x80 matches no case and gives 0.
bool utf8_valido(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Refuses a bad lead byte and a sequence cut off by the end of the text; the loop below
        // may read s[i + k] only because of this test.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// An empty text passes too, so the caller also asks protocolo_valido.
bool so_digitos(std::string_view s) {
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const std::string_view fonte(reinterpret_cast<const char*>(dados), n);
    if (!utf8_valido(html::converter_para_utf8(fonte))) fuzz::falhou("texto convertido não é UTF-8");

    const html::DocumentoHtml doc(fonte);
    for (const auto tabela : doc.elementos("table")) {
        for (const auto linha : doc.elementos(tabela, "tr", "table")) {
            for (const auto celula : doc.elementos(linha, "td")) (void)doc.texto(celula);
            (void)doc.ancestral(linha, "table");
        }
        (void)doc.seguinte(tabela, "p", "linha");
    }
    (void)doc.texto_compacto(doc.documento(), "script");
    (void)doc.texto_pagina();
    // The indexed texts are the texts of each element, and a piece of one is found in it.
    const auto texto = doc.textos(html::DocumentoHtml::Juncao::Blanco);
    const auto compacto = doc.textos(html::DocumentoHtml::Juncao::Nada);
    for (const char* tag : {"tr", "label", "a", "p"}) {
        for (const auto e : doc.elementos(tag)) {
            const std::string t = doc.texto(e);
            if (texto.de(e) != t) fuzz::falhou("texto indexado difere do texto do elemento");
            if (compacto.de(e) != doc.texto_compacto(e)) fuzz::falhou("texto compacto indexado difere");
            if (!texto.localizar(t.substr(t.size() / 2, 8)).em(e)) fuzz::falhou("trecho do texto não encontrado");
        }
    }

    (void)consulta::ler_eventos_mdfe(fonte, [](const std::string&) {});
    if (const auto protocolo = consulta::localizar_protocolo_cte(fonte)) {
        if (!consulta::protocolo_valido(*protocolo) || !so_digitos(*protocolo)) fuzz::falhou("protocolo com outros caracteres");
        (void)consulta::xpath_link_protocolo(*protocolo, true);
    }
    (void)consulta::extrair_chave_cte_do_html(fonte);
    return 0;
}
