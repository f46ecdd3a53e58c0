#pragma once
// The MDF-e tab's reading of the NF-e detail page that its browser shows.
#include "core/consulta/resultado_extracao.h"
#include "core/interacao.h"
#include "robots/consulta/espera_extracao.h"

#include <atomic>
#include <filesystem>

namespace arbenta::robots::consulta {

// The page dump, in the process's working folder: the source of the last page read.
inline constexpr const char* ARQUIVO_DUMP_MDFE = "debug_mdfe.html";

// Logs "🔍 Procurando informações de MDF-e na página...", waits (TemposExtracao), takes the page
// source, writes it to `arquivo_dump` in one step (the fixed name; a failed write is passed over
// without a line) and reads its MDF-e rows (ler_eventos_mdfe). Never throws: a page that cannot
// be read (the browser closed by the stop button, no page source, the run stopped) is logged as
// "❌ Erro ao extrair MDF-e: {motivo}" and gives a failed result, not an empty list.
::arbenta::consulta::ExtracaoMdfe extrair_mdfe_da_pagina(SessaoWebDriver& sessao, InteracaoUsuario& interacao,
                                                         const std::atomic<bool>* rodando = nullptr,
                                                         const TemposExtracao& tempos = {},
                                                         const std::filesystem::path& arquivo_dump = ARQUIVO_DUMP_MDFE);

}  // namespace arbenta::robots::consulta
