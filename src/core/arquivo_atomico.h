#pragma once
// Writing a file in one step: the bytes go to a new temporary file in the target's folder, which
// is then renamed over the target. The temporary file is always created new (never opened
// through an existing name or link), and the rename replaces the target's name itself: a link
// standing at the target is replaced, not followed. On failure no temporary file is left and an
// earlier file of the target's name is unchanged.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace arbenta {

// What failed: what() is the short text for the user, detalhes() the step and the paths.
class ErroGravacao : public std::runtime_error {
public:
    ErroGravacao(const std::string& mensagem, std::string detalhes);
    const std::string& detalhes() const noexcept { return detalhes_; }

private:
    std::string detalhes_;
};

// How the new file is made, beyond its bytes.
struct OpcoesGravacao {
    // Given to the finished file before it takes the target's name (a copy keeps its source's time).
    std::optional<std::filesystem::file_time_type> tempo;
    // Created readable and writable by its owner only (POSIX 0600; on Windows the user's profile
    // ACLs apply), before any byte goes in.
    bool somente_dono = false;
    // The bytes reach the disk before the name does, so that a crash right after the rename never
    // leaves an empty file under the target's name.
    bool sincronizar = false;
};

// Throws ErroGravacao.
void escrever_arquivo_atomico(const std::filesystem::path& caminho, std::string_view bytes,
                              const OpcoesGravacao& opcoes = {});
// The bytes come from `escrever`, which writes them to the stream it is given; an exception it
// throws removes the temporary file and passes on unchanged.
void escrever_arquivo_atomico(const std::filesystem::path& caminho, const std::function<void(std::ostream&)>& escrever,
                              const OpcoesGravacao& opcoes = {});

}  // namespace arbenta
