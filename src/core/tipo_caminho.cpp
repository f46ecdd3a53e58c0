/*
 * Answers what stands at a path without following a link there: the folder and file tests take the
 * type from symlink_status, then ask e_link to rule a link out.
 */
#include "core/tipo_caminho.h"

#include "core/windows_api.h"

#include <system_error>

namespace arbenta {

bool e_link(const std::filesystem::path& caminho) {
#ifdef _WIN32
    const DWORD atributos = GetFileAttributesW(caminho.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass for a link.
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    std::error_code erro;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(caminho, erro));
#endif
}

bool pasta_real(const std::filesystem::path& caminho) {
    std::error_code erro;
    return std::filesystem::symlink_status(caminho, erro).type() == std::filesystem::file_type::directory && !erro &&
           !e_link(caminho);
}

bool arquivo_real(const std::filesystem::path& caminho) {
    std::error_code erro;
    return std::filesystem::symlink_status(caminho, erro).type() == std::filesystem::file_type::regular && !erro &&
           !e_link(caminho);
}

}  // namespace arbenta
