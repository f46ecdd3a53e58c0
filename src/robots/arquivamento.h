#pragma once
// Filing a captured download under its final name.
#include <filesystem>

namespace arbenta::robots {

// Moves the captured file to destino without ever replacing an existing file. Throws
// std::runtime_error (or std::filesystem::filesystem_error) with the reason; the captured file
// is then left where it was.
void mover_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino);

}  // namespace arbenta::robots
