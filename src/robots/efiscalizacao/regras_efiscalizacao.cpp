/*
 * Text and path rules that the robot consults between its browser steps. They keep no state and
 * call no browser, so their results depend on the arguments alone. The destination and CNPJ
 * readers answer an unknown input with nothing, while the folder rule throws.
 */
#include "robots/efiscalizacao/regras_efiscalizacao.h"

#include "core/configuracoes.h"
#include "core/empresa.h"

#include <algorithm>
#include <stdexcept>

namespace arbenta::robots::efiscalizacao {

bool contem(const std::string& texto, const char* fragmento) { return texto.find(fragmento) != std::string::npos; }

bool execucao_dae(const std::string& destino) { return contem(destino, "Relação de DAEs"); }

std::optional<std::string> link_relatorio(const std::string& destino) {
    if (contem(destino, "Relação de DAEs")) return "DAE Anual";
    if (contem(destino, "Resumo Fiscal")) return "Resumo Fiscal";
    if (contem(destino, "Extrato de Débitos")) return "Extrato de";
    return std::nullopt;
}

std::optional<std::string> sufixo_cnpj(const std::string& cnpj) {
    const std::string digitos = somente_digitos(cnpj);
    if (digitos.size() != 14) return std::nullopt;
    // For "12.345.678/0001-95" the digits are "12345678000195"; dropping the first eight leaves
    // "000195".
    return digitos.substr(8);
}

// Takes the six digits sufixo_cnpj() yields: "000195" becomes "0001-95". A text under four
// characters makes substr(4) throw std::out_of_range.
std::string sufixo_formatado(const std::string& sufixo) { return sufixo.substr(0, 4) + "-" + sufixo.substr(4); }

bool ano_dae_valido(const std::string& ano) {
    return ano.size() == 4 && std::all_of(ano.begin(), ano.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::filesystem::path pasta_ano_dae(const std::filesystem::path& dae_dir, const std::string& ano) {
    // Checked before the join, because operator/ with an absolute right side would discard
    // dae_dir.
    if (!ano_dae_valido(ano)) throw std::invalid_argument("ano inválido para a pasta dos DAEs");
    return dae_dir / ano;
}

std::string nome_arquivo_dae(const std::string& cnpj_digitos, const std::string& ano, const std::string& carimbo) {
    return cnpj_digitos + "_" + ano + "_" + carimbo + ".pdf";
}

bool botao_habilitado(const std::string& opacidade, const std::string& eventos_ponteiro) {
    return opacidade == "1" && eventos_ponteiro != "none";
}

}  // namespace arbenta::robots::efiscalizacao
