#pragma once
// The fiscal PDF report of a set of NF-e notes: title, header lines, one table, grand total.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::processador {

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

// The notes of a report, read one at a time from wherever they are kept.
class FonteNotas {
public:
    virtual ~FonteNotas() = default;
    virtual std::size_t quantidade() const = 0;
    virtual NotaRelatorio nota(std::size_t i) const = 0;
    // The note's value as str_para_float reads it (a source that holds the values read says so).
    // Asked from several threads at once, each note once.
    virtual double valor(std::size_t i) const;
    // Every note's value, when the source holds them already (the report then reads them there).
    virtual const std::vector<double>* valores() const { return nullptr; }
};

using RegistrarLog = std::function<void(const std::string&)>;

// The characters of the name a note's row shows.
inline constexpr std::size_t CARACTERES_NOME = 60;
// A note's row shows the recipient's name, or the issuer's when the recipient's reads "N/A" or
// "nan" (a missing cell prints as "nan").
inline bool mostra_emitente(const std::optional<std::string_view>& destinatario) {
    return !destinatario || *destinatario == "N/A" || *destinatario == "nan";
}

// Writes the report to caminho_saida, or nothing for an empty table: the pages go to a temporary
// file as they are drawn, which replaces caminho_saida once the report is complete. Logs one line
// on success ("   📕 Gerado PDF: <name>") or two on failure (then no file is left and an earlier
// one is unchanged); never throws. With a pool, pages are compressed on its idle workers.
void gerar_relatorio_pdf(const FonteNotas& notas, const std::string& titulo_relatorio, const std::string& razao_social,
                         const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log,
                         PoolTarefas* pool = nullptr);
// The same for notes held in a vector.
void gerar_relatorio_pdf(const std::vector<NotaRelatorio>& notas, const std::string& titulo_relatorio,
                         const std::string& razao_social, const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log);

}  // namespace arbenta::processador
