#pragma once
// Small workbooks for tests, written with libxlsxwriter.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arbenta::teste {

// A workbook whose first sheet "Planilha1" holds the rows as text cells ("" leaves the cell out);
// with outra_folha, a second sheet "Outra" holds "Nome" in A1. False when it could not be written.
// A 44-digit access key of a Bahia NF-e of April 2024 issued under cnpj_emitente (14 digits),
// with the note's number as digits 26-34.
inline std::string chave_nfe(const std::string& cnpj_emitente, int numero) {
    const std::string n = std::to_string(numero);
    return "292404" + cnpj_emitente + "55001" + std::string(9 - n.size(), '0') + n + "1000000001";
}

// Writes a zip archive with the given entries (name -> content), for workbooks made by hand.
// Fails the current test when it cannot be written (call under ASSERT_NO_FATAL_FAILURE).
void escrever_zip(const std::filesystem::path& caminho, const std::vector<std::pair<std::string, std::string>>& entradas);

// The entries of a workbook made by hand: one sheet per (name, <sheetData> body), in order, and
// the shared strings' <si> items. A sheet without a body has no part in the archive.
struct AbaManual {
    std::string nome;
    std::optional<std::string> dados;
};
std::vector<std::pair<std::string, std::string>> pasta_manual_abas(const std::vector<AbaManual>& abas,
                                                                    const std::string& itens_sst = "");

bool escrever_planilha_texto(const std::filesystem::path& arquivo, const std::vector<std::vector<std::string>>& linhas,
                             bool outra_folha = false);

}  // namespace arbenta::teste
