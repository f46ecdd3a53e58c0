#pragma once
// Small workbooks for tests, written with libxlsxwriter.
#include <filesystem>
#include <string>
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

bool escrever_planilha_texto(const std::filesystem::path& arquivo, const std::vector<std::vector<std::string>>& linhas,
                             bool outra_folha = false);

}  // namespace arbenta::teste
