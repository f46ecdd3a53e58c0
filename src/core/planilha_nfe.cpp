/*
 * Builds the file names of NF-e spreadsheets and takes them apart again. montar_nome_planilha_nfe
 * joins the given parts unchecked and passes only the extension through extensao_segura.
 * ler_nome_planilha_nfe is stricter, accepting fixed positions and ".csv" alone, so a name built
 * with another extension does not read back.
 */
#include "core/planilha_nfe.h"

#include <cctype>

namespace arbenta {

namespace {
// False when the range runs past the end. The cast matters because isdigit is undefined for
// negative char values.
bool digitos(const std::string& s, size_t ini, size_t n) {
    if (ini + n > s.size()) return false;
    for (size_t i = ini; i < ini + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}
bool igual_sem_caixa(const std::string& s, size_t ini, const char* alvo) {
    for (size_t i = 0; alvo[i]; ++i) {
        if (ini + i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[ini + i])) != std::tolower(static_cast<unsigned char>(alvo[i])))
            return false;
    }
    return true;
}
}  // namespace

std::string extensao_segura(const std::string& nome_arquivo) {
    std::string nome = nome_arquivo;
    // The folder part goes first, so a point in it does not count: "a.b/nota" has no extension.
    if (auto barra = nome.find_last_of("/\\"); barra != std::string::npos) nome = nome.substr(barra + 1);
    const auto ponto = nome.rfind('.');
    if (ponto == std::string::npos) return {};
    std::string sufixo;
    for (size_t i = ponto + 1; i < nome.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(nome[i]);
        // Other characters are dropped, not refused: "x.c-s v" gives ".csv". The limit of 128
        // keeps the result ASCII whatever the locale.
        if (c < 128 && std::isalnum(c)) sufixo += static_cast<char>(c);
    }
    if (sufixo.empty()) return {};
    return "." + sufixo;
}

std::string montar_nome_planilha_nfe(const std::string& cnpj_digitos, const std::string& periodo_aaaamm,
                                     const std::string& hora_hhmmss, const std::string& extensao) {
    // A bare "csv" gets a point in front so that extensao_segura finds a suffix; an empty
    // extension becomes "." and ends as "".
    const std::string ext = extensao.find('.') == std::string::npos ? extensao_segura("." + extensao)
                                                                   : extensao_segura(extensao);
    return "NFe_" + cnpj_digitos + "_" + periodo_aaaamm + "_" + hora_hhmmss + ext;
}

std::optional<NomePlanilhaNfe> ler_nome_planilha_nfe(const std::string& n) {
    // NFe_ (4) + 14 + _ + 6 + _ + 6 + .csv (4) = 36
    if (n.size() != 36) return std::nullopt;
    // The length check above makes n[18] and n[25] valid. The digits sit at 4 to 17, 19 to 24 and
    // 26 to 31, and the extension starts at 32.
    if (!igual_sem_caixa(n, 0, "nfe_") || !digitos(n, 4, 14) || n[18] != '_' || !digitos(n, 19, 6) || n[25] != '_' ||
        !digitos(n, 26, 6) || !igual_sem_caixa(n, 32, ".csv")) {
        return std::nullopt;
    }
    return NomePlanilhaNfe{n.substr(4, 14), n.substr(19, 6), n.substr(26, 6)};
}

}  // namespace arbenta
