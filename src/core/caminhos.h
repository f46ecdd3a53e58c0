#pragma once
// UTF-8 text <-> filesystem paths, the same on Windows (wide paths) and Linux.
#include <filesystem>
#include <string>

namespace arbenta {

std::filesystem::path caminho_utf8(const std::string& texto);
// The path as UTF-8 text in the generic form ("/" between names): for files, libraries and
// settings, not for the user.
std::string utf8_caminho(const std::filesystem::path& caminho);
// The path as the user reads it in logs, boxes and reports: UTF-8, every separator the
// platform's own ("\" on Windows, "/" elsewhere).
std::string caminho_exibido(const std::filesystem::path& caminho);
// The file name of a path as UTF-8 text.
std::string nome_arquivo_utf8(const std::filesystem::path& caminho);

}  // namespace arbenta
