#pragma once
// Helpers shared by the import and the copies (not part of the library's interface).
#include <filesystem>
#include <string>

namespace arbenta::backup::detalhe {

// The whole file. Throws loja::ErroLoja naming the file only.
std::string ler_bytes(const std::filesystem::path& arquivo);

// True when the bytes are a store token that opens under the key as a JSON array.
bool abre_como_lista(const std::string& bytes, const std::string& chave);

}  // namespace arbenta::backup::detalhe
