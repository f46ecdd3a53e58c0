#pragma once
// Filing a captured download under its final name.
#include <filesystem>
#include <string>

namespace arbenta::robots {

// Moves the captured file to destino without ever replacing an existing file. Throws
// std::runtime_error (or std::filesystem::filesystem_error) with the reason; the captured file
// is then left where it was.
void mover_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino);

// True when the captured file holds no byte (a download that is not a success, though filed).
bool arquivo_vazio(const std::filesystem::path& arquivo);
// The warning of an empty download, by the name it was filed under: "O arquivo {nome} veio vazio."
std::string texto_arquivo_vazio(const std::string& nome);

}  // namespace arbenta::robots
