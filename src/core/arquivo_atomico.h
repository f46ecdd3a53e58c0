#pragma once
// Writing a whole file in one step: the bytes go to a new temporary file in the target's folder,
// which is then renamed over the target (ArquivoEmGravacao). The temporary file is always
// created new (never opened through an existing name or link), and the rename replaces the
// target's name itself: a link standing at the target is replaced, not followed. On failure no
// temporary file is left and an earlier file of the target's name is unchanged.
#include "core/arquivo_em_gravacao.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string_view>

namespace arbenta {

// The failure of a one-step write (what() for the user, detalhes() the step and the paths).
using ErroGravacao = ErroArquivo;

// Throws ErroGravacao.
void escrever_arquivo_atomico(const std::filesystem::path& caminho, std::string_view bytes,
                              const OpcoesGravacao& opcoes = {});
// The bytes come from `escrever`, which writes them to the stream it is given; an exception it
// throws removes the temporary file and passes on unchanged.
void escrever_arquivo_atomico(const std::filesystem::path& caminho, const std::function<void(std::ostream&)>& escrever,
                              const OpcoesGravacao& opcoes = {});

}  // namespace arbenta
