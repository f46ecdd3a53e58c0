#pragma once
// The handling of one NF-e spreadsheet within a run: its extract (XLSX, TXT, PDF) and its totals
// (PDFs), the parts written side by side on the run's pool, their log lines in the run's ordered
// log in the order a run one after the other writes them.
#include "core/processador/log_ordenado.h"
#include "core/processador/motor.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::processador {

// What every spreadsheet of a run shares.
struct ContextoExecucao {
    AbaProcessador& aba;
    std::filesystem::path pasta;  // the processed folder S
    PoolTarefas* pool;            // for the parts of a spreadsheet; none: one after the other
    LogOrdenado& log;
};

struct ResultadoPlanilha {
    bool sucesso = false;  // handled without a failure
    std::size_t linhas = 0;  // rows read
    TemposFases tempos;
};

// Spreadsheet k of the run, whose company is `razao_social`. Every failure is logged after the
// lines written before it and ends the spreadsheet's handling; the outputs that follow the failed
// step are not written. Then marks k done in the log. Never throws.
ResultadoPlanilha processar_planilha(const ContextoExecucao& contexto, std::size_t k,
                                     const std::filesystem::path& arquivo, const std::string& razao_social);

}  // namespace arbenta::processador
