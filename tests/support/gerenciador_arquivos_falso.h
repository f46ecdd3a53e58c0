#pragma once
// Records the folders and files that the program asks the file manager to show.
#include "platform/gerenciador_arquivos.h"

#include <vector>

namespace arbenta::teste {

class GerenciadorArquivosFalso : public plataforma::GerenciadorArquivos {
public:
    std::vector<std::filesystem::path> pastas_abertas;
    std::vector<std::filesystem::path> arquivos_mostrados;
    bool falhar = false;  // every call then fails, as a file manager that cannot be started
    bool abrir_pasta(const std::filesystem::path& pasta) override {
        pastas_abertas.push_back(pasta);
        return !falhar;
    }
    bool mostrar_arquivo(const std::filesystem::path& arquivo) override {
        arquivos_mostrados.push_back(arquivo);
        return !falhar;
    }
};

}  // namespace arbenta::teste
