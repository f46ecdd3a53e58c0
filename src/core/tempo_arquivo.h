#pragma once
// A file's modification time to the file system's own precision. MinGW's standard library reads
// and sets it in whole seconds only (a copy "with the source's time" lost the fraction there);
// on Windows these go through the file's FILETIME (100 ns) instead.
#include <filesystem>
#include <system_error>

namespace arbenta {

std::filesystem::file_time_type tempo_modificacao(const std::filesystem::path& arquivo, std::error_code& ec);
void definir_tempo_modificacao(const std::filesystem::path& arquivo, std::filesystem::file_time_type tempo,
                               std::error_code& ec);

}  // namespace arbenta
