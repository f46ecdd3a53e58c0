#include "core/arquivo_atomico.h"

namespace arbenta {

void escrever_arquivo_atomico(const std::filesystem::path& caminho, std::string_view bytes) {
    ArquivoEmGravacao arquivo(caminho);
    arquivo.escrever(bytes);
    arquivo.confirmar();
}

}  // namespace arbenta
