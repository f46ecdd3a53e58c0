#pragma once
// The MDF-e event rows of an NF-e detail page, read from its source.
#include "core/consulta/eventos.h"
#include "core/interacao.h"

#include <string_view>
#include <vector>

namespace arbenta::consulta {

// Logs "📄 Tabelas encontradas: N" (every table, inner ones included), then walks the rows of
// the page's tables in document order, each row once with its own cells and text (what lies in
// a table nested inside it belongs to that table's rows). A row whose text, upper-cased, holds
// "MDF" or "MANIFESTO" gives one event from its first three data cells (td), its whole text
// standing in for an empty first cell; each is logged "✅ MDF-e localizado: {evento}". Ends with
// the total line, or "ℹ️ Nenhum MDF-e localizado na página.". Throws only when the page cannot
// be parsed at all (no memory); the total line is then not written.
std::vector<EventoMdfe> ler_eventos_mdfe(std::string_view fonte, const FuncaoLog& log);

}  // namespace arbenta::consulta
