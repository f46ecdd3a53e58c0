#pragma once
// The report buttons of both consultation tabs, "📤 Gerar TXT" (exportar_resultado_lote) and
// "📄 Gerar PDF" (exportar_resultado_pdf), without widgets: the tab calls them on the UI thread
// with its batch as it is now (a run may be going on), the company picked now, the program's
// settings, its log and its boxes. The reports log through `saida`; the boxes and the MDF-e tab's question go to `ui`.
#include "core/configuracoes.h"
#include "core/consulta/item_lote.h"
#include "core/consulta/perfil.h"
#include "core/consulta/saida_relatorio.h"
#include "core/empresa.h"
#include "core/interacao.h"

#include <optional>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

inline constexpr std::string_view TITULO_CONFIRMAR_PDF = "Confirmar geração de PDF";
inline constexpr std::string_view TEXTO_LOTE_NAO_CARREGADO = "Nenhum lote carregado.";

// Writes the TXT report; "Relatório gerado" / "OK" with its path, or an "Erro" box (CT-e: an
// empty batch is an "Aviso" box and writes nothing).
void exportar_resultado_lote(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                             const std::optional<Empresa>& empresa, const Configuracoes& configuracoes,
                             const SaidaRelatorio& saida, InteracaoUsuario& ui);

// An empty batch: "Aviso" box. Otherwise (MDF-e: after the summary question, answered Yes) writes
// the PDF report; "OK" box with its path, or an "Erro" box.
void exportar_resultado_pdf(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                            const std::optional<Empresa>& empresa, const Configuracoes& configuracoes,
                            const SaidaRelatorio& saida, InteracaoUsuario& ui);

}  // namespace arbenta::consulta
