#pragma once
// The TXT and PDF reports of a consultation batch, for both tabs: each reads the batch and the
// company it is given, finds or makes the company report folder, and replaces its file whole,
// in one step (a temporary file renamed over it), so a failed report leaves an earlier file as
// it was. Used by the report buttons (the company picked now, the program's settings) and by the
// end of a batch run (the copies of the company and the settings the run started with), on any
// thread: they only read their arguments.
//
// Files: "{prefixo}{cnpj}_{competencia}.txt" and ".pdf" in the folder of obter_pasta_relatorio.
// The saved file is announced as "📄 TXT salvo: {caminho}" or "📄 PDF salvo: {caminho}" (with the
// clickable line where the profile has one); a failure is one error line with the reason (the
// MDF-e PDF adds its trace). Neither throws.
#include "core/configuracoes.h"
#include "core/consulta/item_lote.h"
#include "core/consulta/perfil.h"
#include "core/consulta/saida_relatorio.h"
#include "core/empresa.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

// The company name printed in the PDF reports when the company has none (or there is no company).
inline constexpr std::string_view EMPRESA_NAO_CADASTRADA = "NÃO CADASTRADA";

// The path of the written TXT report, or nothing (an empty batch: the profile's line, if any).
std::optional<std::filesystem::path> gerar_relatorio_txt_automatico(const PerfilConsulta& perfil,
                                                                    const std::vector<ItemLote>& lote,
                                                                    const std::optional<Empresa>& empresa,
                                                                    const Configuracoes& configuracoes,
                                                                    const SaidaRelatorio& saida);

// The path of the written PDF report, or nothing (an empty batch: no line).
std::optional<std::filesystem::path> gerar_relatorio_pdf(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                                                         const std::optional<Empresa>& empresa,
                                                         const Configuracoes& configuracoes,
                                                         const SaidaRelatorio& saida);

}  // namespace arbenta::consulta
