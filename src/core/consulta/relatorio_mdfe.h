#pragma once
// The two layouts of the MDF-e tab's batch reports: the TXT report and the PDF report (A4 in
// landscape, at most 30 rows a page, the generation time and page number in every footer).
#include "core/consulta/formato_relatorio.h"
#include "core/consulta/item_lote.h"
#include "core/interacao.h"

#include <filesystem>
#include <string>
#include <vector>

namespace arbenta::consulta {

// The whole TXT report. The events' dates are read through ordenar_eventos_por_data, which logs
// a date it cannot read.
std::string montar_txt_mdfe(const CabecalhoRelatorio& cabecalho, const std::vector<ItemLote>& lote, const FuncaoLog& log);

// Puts the PDF report together in memory and writes it to `caminho` in one step. Each row of an
// item "COM MDF-E" with events logs its oldest event (obter_mdfe_mais_antigo). Throws
// pdf::ErroPdf (a text outside Latin-1, a file that cannot be written); `etapa` then names the
// step that failed.
void escrever_pdf_mdfe(const std::filesystem::path& caminho, const CabecalhoRelatorio& cabecalho,
                       const std::vector<ItemLote>& lote, const FuncaoLog& log, std::string& etapa);

}  // namespace arbenta::consulta
