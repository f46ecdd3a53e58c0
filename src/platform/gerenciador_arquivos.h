#pragma once
// Opening a folder in the file manager, and the file manager with one file selected.
// Paths are passed as single arguments, never through a shell.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace arbenta::plataforma {

class GerenciadorArquivos {
public:
    virtual ~GerenciadorArquivos() = default;
    // Nothing when the file manager took the folder; otherwise why it could not be opened
    // (Portuguese, for the user).
    virtual std::optional<std::string> abrir_pasta(const std::filesystem::path& pasta) = 0;
    virtual std::optional<std::string> mostrar_arquivo(const std::filesystem::path& arquivo) = 0;
};

// Explorer on Windows; xdg-open (and the desktop's FileManager1 service to select a file,
// falling back to opening its folder) elsewhere.
std::unique_ptr<GerenciadorArquivos> criar_gerenciador_arquivos();

#ifndef _WIN32
// The Linux file manager through the opener `programa` (xdg-open), whose exit code tells whether
// a file manager took the folder. An opener still running after `espera` has started a program
// in the foreground (a desktop without its own opener): that counts as opened, and the opener is
// left running.
std::unique_ptr<GerenciadorArquivos> criar_gerenciador_xdg(std::filesystem::path programa,
                                                           std::chrono::milliseconds espera);
#endif

}  // namespace arbenta::plataforma
