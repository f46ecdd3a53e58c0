#pragma once
// The two layouts of the CT-e tab's batch reports: the TXT report and the PDF report (A4 in
// landscape, headers on the first page only, no footer).
#include "core/consulta/formato_relatorio.h"
#include "core/consulta/item_lote.h"

#include <filesystem>
#include <string>
#include <vector>

namespace arbenta::consulta {

// The whole TXT report.
std::string montar_txt_cte(const CabecalhoRelatorio& cabecalho, const std::vector<ItemLote>& lote);

// Puts the PDF report together in memory and writes it to `caminho` in one step. Throws
// pdf::ErroPdf (a text outside Latin-1, a file that cannot be written); `etapa` then names the
// step that failed.
void escrever_pdf_cte(const std::filesystem::path& caminho, const CabecalhoRelatorio& cabecalho,
                      const std::vector<ItemLote>& lote, std::string& etapa);

}  // namespace arbenta::consulta
