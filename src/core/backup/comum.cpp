/*
 * Reads a whole file into memory and tests whether bytes open as a list, answering false where the
 * opening throws.
 */
#include "core/backup/comum.h"

#include "core/caminhos.h"
#include "core/loja.h"

#include <fstream>
#include <sstream>

namespace arbenta::backup::detalhe {

std::string ler_bytes(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw loja::ErroLoja("não foi possível ler " + nome_arquivo_utf8(arquivo));
    std::ostringstream ss;
    ss << f.rdbuf();
    // An empty file sets the fail bit on ss, not the bad bit on f, so it gives an empty string.
    if (f.bad()) throw loja::ErroLoja("não foi possível ler " + nome_arquivo_utf8(arquivo));
    return ss.str();
}

bool abre_como_lista(const std::string& bytes, const std::string& chave) {
    try {
        return loja::abrir_token(bytes, chave).is_array();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace arbenta::backup::detalhe
