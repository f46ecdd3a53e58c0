#pragma once
// The out-of-state extract as files: XLSX and fixed-width TXT. Both are written to a temporary
// file in the target folder and renamed into place, so a failed write leaves any earlier file of
// that name as it was. Failures throw ErroArquivo.
#include "core/processador/tabela.h"

#include <filesystem>
#include <string>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::processador {

// One sheet: the column names, then one row per note; every cell a text cell (a text starting
// with "=" stays text), a missing cell left empty, a numeric constant column written as numbers.
// With a pool, a large sheet is made and compressed in runs of rows on its workers.
void gravar_xlsx(const Tabela& tabela, const std::filesystem::path& caminho, PoolTarefas* pool = nullptr);

struct CabecalhoTxt {
    std::string titulo_relatorio;  // "VENDAS" or "COMPRAS"
    std::string razao_social;
    std::string nome_cnpj;
    std::string nome_comp;
    std::string total_formatado;   // formatar_moeda_br of the sum of Valor
};

// The TXT report: the header block, an empty line, then the table with right-aligned columns as
// wide (in characters) as their longest entry, one blank between columns, "NaN" for a missing
// cell; UTF-8 without BOM; CRLF after every line but the table's last.
// With a pool, the rows are measured and formatted in runs side by side.
void gravar_txt(const Tabela& tabela, const CabecalhoTxt& cabecalho, const std::filesystem::path& caminho,
                PoolTarefas* pool = nullptr);

}  // namespace arbenta::processador
