#pragma once
// The fiscal PDF report of a set of NF-e notes: title, header lines, one table, grand total.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::pdf {

// One note of the report; texts in UTF-8, std::nullopt for a missing cell. The texts are views:
// whatever holds them must outlive the call of gerar_relatorio_pdf.
struct NotaRelatorio {
    std::optional<std::string_view> numero_nfe;    // Numero_NFe
    std::optional<std::string_view> data_emissao;  // Data_Emissao
    std::optional<std::string_view> chave_acesso;  // Chave_Acesso
    std::optional<std::string_view> destinatario;  // Destinatario
    std::optional<std::string_view> emitente;      // Emitente
    std::optional<std::string_view> valor;         // Valor (text, or "0" for the number 0)
};

using RegistrarLog = std::function<void(const std::string&)>;

// Writes the report to caminho_saida, or nothing for an empty table. Logs one line on success
// ("   📕 Gerado PDF: <name>") or two on failure; never throws.
void gerar_relatorio_pdf(const std::vector<NotaRelatorio>& notas, const std::string& titulo_relatorio,
                         const std::string& razao_social, const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log);

}  // namespace arbenta::pdf
