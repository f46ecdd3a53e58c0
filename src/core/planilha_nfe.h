#pragma once
// The name under which a downloaded NF-e spreadsheet is filed, and reading it back:
// "NFe_" + 14 CNPJ digits + "_" + yyyymm + "_" + hhmmss + extension.
#include <optional>
#include <string>

namespace arbenta {

// The extension of a downloaded file name, from outside input: only its final suffix, letters
// and digits only, with the point (".csv"); "" when there is none.
std::string extensao_segura(const std::string& nome_arquivo);

// "NFe_" + cnpj_digitos + "_" + periodo_aaaamm + "_" + hora_hhmmss + extensao_segura(extensao)
// (the extension may be given with or without its point, or as a whole file name).
std::string montar_nome_planilha_nfe(const std::string& cnpj_digitos, const std::string& periodo_aaaamm,
                                     const std::string& hora_hhmmss, const std::string& extensao);

struct NomePlanilhaNfe {
    std::string cnpj;     // 14 digits
    std::string periodo;  // yyyymm (6 digits)
    std::string hora;     // hhmmss (6 digits)
    // The group key of duplicate handling: cnpj + "_" + periodo.
    std::string chave_grupo() const { return cnpj + "_" + periodo; }
};

// Reads a name back when the whole name is "NFe_" + 14 digits + "_" + 6 digits + "_" + 6 digits
// + ".csv", letters in any case.
std::optional<NomePlanilhaNfe> ler_nome_planilha_nfe(const std::string& nome_arquivo);

}  // namespace arbenta
