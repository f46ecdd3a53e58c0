#pragma once
// The fiscal PDF report of a set of NF-e notes: title, header lines, one table, grand total.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::pdf {

// One note of the report; texts in UTF-8, std::nullopt for a missing cell.
struct NotaRelatorio {
    std::optional<std::string> numero_nfe;    // Numero_NFe
    std::optional<std::string> data_emissao;  // Data_Emissao
    std::optional<std::string> chave_acesso;  // Chave_Acesso
    std::optional<std::string> destinatario;  // Destinatario
    std::optional<std::string> emitente;      // Emitente
    std::optional<std::string> valor;         // Valor (text, or "0" for the number 0)
};

using RegistrarLog = std::function<void(const std::string&)>;

// Writes the report to caminho_saida, or nothing for an empty table. Logs one line on success
// ("   📕 Gerado PDF: <name>") or two on failure; never throws.
void gerar_relatorio_pdf(const std::vector<NotaRelatorio>& notas, const std::string& titulo_relatorio,
                         const std::string& razao_social, const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log);

}  // namespace arbenta::pdf
