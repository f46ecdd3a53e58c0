#pragma once
// Records the folders and files that the program asks the file manager to show, and answers
// with `resultado` (false: the file manager could not be started).
#include "platform/gerenciador_arquivos.h"

#include <vector>

namespace arbenta::teste {

class GerenciadorArquivosFalso : public plataforma::GerenciadorArquivos {
public:
    std::vector<std::filesystem::path> pastas_abertas;
    std::vector<std::filesystem::path> arquivos_mostrados;
    bool resultado = true;
    bool abrir_pasta(const std::filesystem::path& pasta) override {
        pastas_abertas.push_back(pasta);
        return resultado;
    }
    bool mostrar_arquivo(const std::filesystem::path& arquivo) override {
        arquivos_mostrados.push_back(arquivo);
        return resultado;
    }
};

}  // namespace arbenta::teste
