#pragma once
// Older duplicate downloads of one NF-e spreadsheet (same CNPJ and period) in one folder.
#include <filesystem>
#include <string>
#include <vector>

namespace arbenta::processador {

// The folder, under the processed folder, that receives the older duplicates.
inline constexpr const char* PASTA_DUPLICADOS = "Duplicados";

struct ResultadoLimpeza {
    std::vector<std::filesystem::path> mantidos;  // the newest of each group, in group order
    std::vector<std::string> removidos;           // names of the older members moved away
    std::vector<std::string> nao_movidos;         // names of older members that could not be moved
};

// Looks at the files of `pasta` itself whose whole name is an NF-e spreadsheet name, grouped by
// CNPJ and period in the order the file system lists them; in each group the member last modified
// stays (equal times: the first listed) and every other one is moved into pasta/"Duplicados"
// (a name already there gets " (n)" before its extension). A member that cannot be moved is
// neither kept nor counted as moved, and is named in nao_movidos. Throws std::filesystem::filesystem_error when the folder cannot be
// listed or a file's time cannot be read.
ResultadoLimpeza limpar_duplicados(const std::filesystem::path& pasta);

}  // namespace arbenta::processador
