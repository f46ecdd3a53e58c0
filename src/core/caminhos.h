#pragma once
// UTF-8 text <-> filesystem paths, the same on Windows (wide paths) and Linux.
#include <filesystem>
#include <string>

namespace arbenta {

std::filesystem::path caminho_utf8(const std::string& texto);
std::string utf8_caminho(const std::filesystem::path& caminho);
// The file name of a path as UTF-8 text.
std::string nome_arquivo_utf8(const std::filesystem::path& caminho);

}  // namespace arbenta
