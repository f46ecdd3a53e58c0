#include "planilhas_teste.h"

#include "core/caminhos.h"

#include <xlsxwriter.h>

namespace arbenta::teste {

bool escrever_planilha_texto(const std::filesystem::path& arquivo, const std::vector<std::vector<std::string>>& linhas,
                             bool outra_folha) {
    lxw_workbook* wb = workbook_new(utf8_caminho(arquivo).c_str());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Planilha1");
    for (std::size_t l = 0; l < linhas.size(); ++l)
        for (std::size_t c = 0; c < linhas[l].size(); ++c)
            if (!linhas[l][c].empty())
                worksheet_write_string(ws, static_cast<lxw_row_t>(l), static_cast<lxw_col_t>(c), linhas[l][c].c_str(),
                                       nullptr);
    if (outra_folha) worksheet_write_string(workbook_add_worksheet(wb, "Outra"), 0, 0, "Nome", nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace arbenta::teste
