#include "planilhas_teste.h"

#include "core/caminhos.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace arbenta::teste {

void escrever_zip(const std::filesystem::path& caminho, const std::vector<std::pair<std::string, std::string>>& entradas) {
    int erro = 0;
    zip_t* z = zip_open(utf8_caminho(caminho).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(z, nullptr);
    for (const auto& [nome, conteudo] : entradas) {
        zip_source_t* s = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        ASSERT_NE(s, nullptr);
        ASSERT_GE(zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

std::vector<std::pair<std::string, std::string>> pasta_manual_abas(const std::vector<AbaManual>& abas,
                                                                    const std::string& itens_sst) {
    const std::string ns = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string folhas, relacoes;
    std::vector<std::pair<std::string, std::string>> entradas;
    for (std::size_t i = 0; i < abas.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        folhas += R"(<sheet name=")" + abas[i].nome + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
        relacoes += R"(<Relationship Id="rId)" + n + R"(" Type=")" + tipo + R"(worksheet" Target="worksheets/sheet)" + n +
                    R"(.xml"/>)";
        if (abas[i].dados)
            entradas.emplace_back("xl/worksheets/sheet" + n + ".xml",
                                  "<worksheet" + ns + "><sheetData>" + *abas[i].dados + "</sheetData></worksheet>");
    }
    relacoes += R"(<Relationship Id="rIdSst" Type=")" + tipo + R"(sharedStrings" Target="sharedStrings.xml"/>)";
    entradas.emplace_back("xl/workbook.xml", "<workbook" + ns + "><sheets>" + folhas + "</sheets></workbook>");
    entradas.emplace_back("xl/_rels/workbook.xml.rels",
                          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                              relacoes + "</Relationships>");
    entradas.emplace_back("xl/sharedStrings.xml", "<sst" + ns + ">" + itens_sst + "</sst>");
    return entradas;
}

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
