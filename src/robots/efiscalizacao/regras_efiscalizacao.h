#pragma once
// The fixed rules of the e-Fiscalização robot that need no browser: the portal's addresses, how
// a destination's text is read, the CNPJ branch suffix, the year of a DAE list and the name it
// is filed under.
#include <filesystem>
#include <optional>
#include <string>

namespace arbenta::robots::efiscalizacao {

// Paths on the e-Fiscalização host.
inline constexpr const char* CAMINHO_LOGIN = "/efiscalizacao/jsp/login/login.jsf";
inline constexpr const char* CAMINHO_CAIXA_MENSAGENS = "/efiscalizacao/jsp/login/caixaMensagem.jsf";
inline constexpr const char* CAMINHO_CREDENCIAMENTO =
    "/efiscalizacao/jsp/emailCredenciamento/editarEmailCredenciamento.jsf";

// True when the text holds the fragment (exact bytes, letter case included).
bool contem(const std::string& texto, const char* fragmento);

// A DAE-list run: the destination's text holds "Relação de DAEs".
bool execucao_dae(const std::string& destino);

// The report link the destination opens under the report menu: "DAE Anual", "Resumo Fiscal" or
// "Extrato de", tested in that order; nothing for a text that names none of the three reports.
std::optional<std::string> link_relatorio(const std::string& destino);

// The branch suffix of a CNPJ (punctuation dropped): digits 9 to 14, the four-digit branch number
// and the two check digits, when exactly 14 digits remain; nothing otherwise.
std::optional<std::string> sufixo_cnpj(const std::string& cnpj);
// The six digits as the fiscal summary takes them: NNNN-NN.
std::string sufixo_formatado(const std::string& sufixo);

// A year as the DAE list takes it: exactly four ASCII digits. It names a folder, so nothing else
// ever gets through ("../x", an absolute path, blanks, other scripts' digits).
bool ano_dae_valido(const std::string& ano);
// The year's folder under the DAE folder. Throws std::invalid_argument for an invalid year.
std::filesystem::path pasta_ano_dae(const std::filesystem::path& dae_dir, const std::string& ano);
// CNPJ digits, "_", the year, "_", the time stamp (yyyymmdd_hhmmss) and ".pdf".
std::string nome_arquivo_dae(const std::string& cnpj_digitos, const std::string& ano, const std::string& carimbo);

// The fiscal summary's search button is enabled once its computed "opacity" is exactly "1" and
// its computed "pointer-events" is not "none".
bool botao_habilitado(const std::string& opacidade, const std::string& eventos_ponteiro);

}  // namespace arbenta::robots::efiscalizacao
