/*
 * Collects MDF-e events from the table rows of a page and reports progress through the caller's
 * log function. Rows are chosen by their words, not by column headings, and cells are then read by
 * position.
 */
#include "core/consulta/leitura_mdfe.h"

#include "core/html/documento_html.h"
#include "core/texto.h"

#include <string>
#include <utility>

namespace arbenta::consulta {

std::vector<EventoMdfe> ler_eventos_mdfe(std::string_view fonte, const FuncaoLog& log) {
    const html::DocumentoHtml doc(fonte);
    log("📄 Tabelas encontradas: " + std::to_string(doc.elementos("table").size()));

    std::vector<EventoMdfe> eventos;
    for (const html::Elemento linha : doc.elementos("tr")) {
        // A row outside any table is passed over.
        if (!doc.ancestral(linha, "table")) continue;
        const std::string texto_linha = doc.texto(linha, "table");
        const std::string maiusculo = maiusculas(texto_linha);
        if (maiusculo.find("MDF") == std::string::npos && maiusculo.find("MANIFESTO") == std::string::npos) continue;

        const auto celulas = doc.elementos(linha, "td", "table");
        // A missing cell reads as empty text, so a row with two cells gives an event whose third
        // field is empty, and a row with none falls back to its whole text.
        const auto celula = [&](std::size_t i) { return i < celulas.size() ? doc.texto(celulas[i], "table") : std::string(); };
        EventoMdfe e{celula(0), celula(1), celula(2)};
        if (e.evento.empty()) e.evento = texto_linha;
        log("✅ MDF-e localizado: " + e.evento);
        eventos.push_back(std::move(e));
    }

    if (eventos.empty()) {
        log("ℹ️ Nenhum MDF-e localizado na página.");
    } else {
        log("✅ Total de MDF-e encontrados: " + std::to_string(eventos.size()));
    }
    return eventos;
}

}  // namespace arbenta::consulta
