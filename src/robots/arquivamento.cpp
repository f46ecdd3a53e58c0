#include "robots/arquivamento.h"

#include "core/caminhos.h"

#include <stdexcept>
#include <system_error>

namespace arbenta::robots {

namespace fs = std::filesystem;

void mover_sem_substituir(const fs::path& origem, const fs::path& destino) {
    std::error_code ec;
    if (fs::exists(destino, ec)) throw std::runtime_error("o arquivo " + caminho_exibido(destino) + " já existe");
    // A hard link is created only when the name is free, so nothing is ever replaced.
    fs::create_hard_link(origem, destino, ec);
    if (ec) {
        if (fs::exists(destino)) throw std::runtime_error("o arquivo " + caminho_exibido(destino) + " já existe");
        fs::copy_file(origem, destino, fs::copy_options::none);  // fails when the name is taken
    }
    // The file is filed now: a copy left behind in the watched folder (held open elsewhere) is
    // harmless, since a later capture never takes a name that was there before its request.
    fs::remove(origem, ec);
}

bool arquivo_vazio(const fs::path& arquivo) {
    std::error_code ec;
    const auto tamanho = fs::file_size(arquivo, ec);
    return !ec && tamanho == 0;
}

std::string texto_arquivo_vazio(const std::string& nome) { return "O arquivo " + nome + " veio vazio."; }

}  // namespace arbenta::robots
