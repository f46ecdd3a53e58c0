#pragma once
// At start: the temporary files that writes cut off (a kill, a power cut) left in the folders
// this program writes, older than a day, are removed.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace arbenta {

// The folders this program writes whole files into, as far as they are known at start: Config,
// its copies, the backup tab's folder, the working folder (the MDF-e page dump) and the company
// folders of the consultation reports under the previous installation's root. Only folders that
// exist.
std::vector<std::filesystem::path> pastas_com_gravacoes();

// remover_temporarios_antigos over pastas_com_gravacoes(); answers how many files went.
std::size_t remover_temporarios_antigos_das_pastas();

}  // namespace arbenta
