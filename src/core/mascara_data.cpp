/*
 * Rebuilds a date field's text from its digits alone, so slashes typed, missing or misplaced make
 * no difference and masking an already masked text changes nothing.
 */
#include "core/mascara_data.h"

#include <cctype>

namespace arbenta {

namespace {

std::string minusculas(std::string s) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool tecla_de_apagar(const std::string& nome_tecla) {
    const std::string nome = minusculas(nome_tecla);
    return nome == "backspace" || nome == "delete";
}

std::string mascarar_data(const std::string& texto) {
    std::string digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9') digitos += c;
    }
    if (digitos.size() <= 2) return digitos;
    if (digitos.size() <= 4) return digitos.substr(0, 2) + "/" + digitos.substr(2);
    // substr stops at the end of the string, so a partial year works: "01022" gives "01/02/2".
    return digitos.substr(0, 2) + "/" + digitos.substr(2, 2) + "/" + digitos.substr(4, 4);
}

std::optional<std::string> formatar_data(const std::string& texto, const std::string& nome_tecla) {
    // Tested before masking: deleting the slash of "12/34" leaves "1234", which the mask would
    // turn straight back into "12/34".
    if (tecla_de_apagar(nome_tecla)) return std::nullopt;
    std::string mascarado = mascarar_data(texto);
    if (mascarado == texto) return std::nullopt;
    return mascarado;
}

}  // namespace arbenta
