#pragma once
// Records the folders and files that the program asks the file manager to show, and answers
// with `falha` (set: the file manager could not open them, for that reason).
#include "platform/gerenciador_arquivos.h"

#include <optional>
#include <string>
#include <vector>

namespace arbenta::teste {

class GerenciadorArquivosFalso : public plataforma::GerenciadorArquivos {
public:
    std::vector<std::filesystem::path> pastas_abertas;
    std::vector<std::filesystem::path> arquivos_mostrados;
    std::optional<std::string> falha;
    std::optional<std::string> abrir_pasta(const std::filesystem::path& pasta) override {
        pastas_abertas.push_back(pasta);
        return falha;
    }
    std::optional<std::string> mostrar_arquivo(const std::filesystem::path& arquivo) override {
        arquivos_mostrados.push_back(arquivo);
        return falha;
    }
};

}  // namespace arbenta::teste
