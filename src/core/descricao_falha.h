#pragma once
// The one way a caught failure becomes what the user reads: its text and its details.
#include <exception>
#include <string>
#include <string_view>

namespace arbenta {

struct DescricaoFalha {
    std::string mensagem;  // the failure's own text
    std::string detalhes;  // where it happened
};

// A caught failure (never null): an ErroComDetalhes (core/erro_com_detalhes.h) gives its text and
// its details; another std::exception its what() and "exceção do sistema"; anything else
// `desconhecida` and "exceção sem descrição".
DescricaoFalha descrever_falha(const std::exception_ptr& falha, std::string_view desconhecida = "falha desconhecida");

}  // namespace arbenta
