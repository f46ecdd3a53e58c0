#include "core/erro_com_detalhes.h"

#include <utility>

namespace arbenta {

ErroComDetalhes::ErroComDetalhes(const std::string& mensagem, std::string detalhes)
    : std::runtime_error(mensagem), detalhes_(std::move(detalhes)) {}

}  // namespace arbenta
