#pragma once
// What a path itself is, a link at it not followed. On Windows MinGW's library does not see links
// (its symlink_status follows them); there a reparse point, a symbolic link or a junction, is
// told by the file's attributes.
#include <filesystem>

namespace arbenta {

bool e_link(const std::filesystem::path& caminho);
// A folder that is not a link to one.
bool pasta_real(const std::filesystem::path& caminho);
// A regular file that is not a link to one.
bool arquivo_real(const std::filesystem::path& caminho);

}  // namespace arbenta
