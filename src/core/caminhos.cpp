/*
 * Converts between UTF-8 strings and paths through char8_t strings, which std::filesystem reads as
 * UTF-8 on every platform instead of using the local narrow encoding.
 */
#include "core/caminhos.h"

namespace arbenta {

std::filesystem::path caminho_utf8(const std::string& texto) {
    return std::filesystem::path(std::u8string(texto.begin(), texto.end()));
}

std::string utf8_caminho(const std::filesystem::path& caminho) {
    const std::u8string u = caminho.generic_u8string();
    return std::string(u.begin(), u.end());
}

std::string caminho_exibido(const std::filesystem::path& caminho) {
    std::filesystem::path p = caminho;
    // make_preferred changes the path in place, hence the copy. On Windows "a/b" becomes "a\b".
    const std::u8string u = p.make_preferred().u8string();
    return std::string(u.begin(), u.end());
}

std::string nome_arquivo_utf8(const std::filesystem::path& caminho) {
    const std::u8string u = caminho.filename().u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace arbenta
