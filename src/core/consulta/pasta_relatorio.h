#pragma once
// Where the batch reports of the consultation tabs are filed: under the fixed root ([legacy] root
// setting), "Downloads", "Destinatário", the year and the month of the batch's first key, the
// profile's "Consultas_..." folder, and one folder per company, found by its CNPJ digits or made.
//
// The company and the settings are arguments everywhere: the report buttons pass the company
// picked now and the settings of the program, a batch run the copy of the company and the settings
// it started with.
#include "core/configuracoes.h"
#include "core/consulta/item_lote.h"
#include "core/consulta/perfil.h"
#include "core/consulta/saida_relatorio.h"
#include "core/empresa.h"
#include "core/erro_com_detalhes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

// A report that cannot be filed; what() is the reason for the error line, its details "pasta do
// relatório".
class ErroRelatorio : public ErroComDetalhes {
public:
    explicit ErroRelatorio(const std::string& mensagem) : ErroComDetalhes(mensagem, "pasta do relatório") {}
};

// The fixed root of the reports (the settings' [legacy] root), created with any missing parent.
// The same whatever folder the program runs from. Throws ErroRelatorio.
std::filesystem::path obter_pasta_raiz(const Configuracoes& configuracoes);

// A company name made fit for a folder name: trimmed; the nine characters Windows forbids
// (< > : " / \ | ? *) and control characters removed; every run of white space one blank;
// trimmed again; trailing dots and blanks removed (Windows drops them). A name that is then one
// of Windows' device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension) gives
// the empty text.
std::string limpar_nome_windows(std::string_view nome);

// The company's `nome` as stored ("" when missing or no company), and its CNPJ digits.
std::string nome_empresa(const std::optional<Empresa>& empresa);
std::string cnpj_empresa(const std::optional<Empresa>& empresa);

// The name of a new company folder: the CNPJ digits, " - " and the cleaned name; the digits
// alone when the cleaned name is empty.
std::string nome_pasta_empresa(const std::string& cnpj, std::string_view nome);

// The company report folder for the batch's competence, creating what is missing. In order:
// no CNPJ digits fail with the profile's message (nothing is created); the competence of the
// batch's first 44-digit key (its failure is this one's); the base folder; the first real
// folder of the base folder (never a file or a link) whose name begins with the CNPJ digits
// (MDF-e: the name trimmed, or the digits among its first 20 characters); else a new company
// folder. The MDF-e profile logs each step and takes a failed listing as no match; the CT-e
// profile logs nothing and fails. Throws ErroRelatorio or ErroChave.
std::filesystem::path obter_pasta_relatorio(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                                            const std::optional<Empresa>& empresa, const Configuracoes& configuracoes,
                                            const SaidaRelatorio& saida);

inline std::filesystem::path obter_pasta_relatorio_fora_ba(const std::vector<ItemLote>& lote,
                                                           const std::optional<Empresa>& empresa,
                                                           const Configuracoes& configuracoes,
                                                           const SaidaRelatorio& saida) {
    return obter_pasta_relatorio(PERFIL_MDFE, lote, empresa, configuracoes, saida);
}
inline std::filesystem::path obter_pasta_relatorio_cte(const std::vector<ItemLote>& lote,
                                                       const std::optional<Empresa>& empresa,
                                                       const Configuracoes& configuracoes) {
    return obter_pasta_relatorio(PERFIL_CTE, lote, empresa, configuracoes, {});
}

}  // namespace arbenta::consulta
