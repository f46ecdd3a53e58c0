#pragma once
// Opening a folder in the file manager, and the file manager with one file selected.
// Paths are passed as single arguments, never through a shell.
#include <filesystem>
#include <memory>

namespace arbenta::plataforma {

class GerenciadorArquivos {
public:
    virtual ~GerenciadorArquivos() = default;
    virtual bool abrir_pasta(const std::filesystem::path& pasta) = 0;
    virtual bool mostrar_arquivo(const std::filesystem::path& arquivo) = 0;
};

// Explorer on Windows; xdg-open (and the desktop's FileManager1 service to select a file,
// falling back to opening its folder) elsewhere.
std::unique_ptr<GerenciadorArquivos> criar_gerenciador_arquivos();

}  // namespace arbenta::plataforma
