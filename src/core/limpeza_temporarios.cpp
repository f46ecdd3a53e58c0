#include "core/limpeza_temporarios.h"

#include "core/arquivo_em_gravacao.h"
#include "core/caminhos.h"
#include "core/config.h"

#include <algorithm>
#include <string>

namespace arbenta {

namespace fs = std::filesystem;

namespace {

// The folders right below `pasta` whose names `aceita`.
template <typename Filtro>
std::vector<fs::path> subpastas(const fs::path& pasta, Filtro aceita) {
    std::vector<fs::path> r;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code e;
        if (it->is_directory(e) && aceita(nome_arquivo_utf8(it->path()))) r.push_back(it->path());
    }
    return r;
}

bool so_digitos(const std::string& s, std::size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<fs::path> pastas_com_gravacoes() {
    std::vector<fs::path> r;
    std::error_code ec;
    for (const fs::path& p : {config::CONFIG_DIR(), config::BACKUP_DIR(), config::BACKUPS_MANUAIS_DIR(), fs::current_path(ec)}) {
        std::error_code e;
        if (!p.empty() && fs::is_directory(p, e)) r.push_back(p);
    }
    // Reports: Downloads/Destinatário/<year>/<month>/Consultas_.../<company>.
    const fs::path raiz = config::CAMINHO_LEGADO() / "Downloads" / caminho_utf8("Destinatário");
    for (const auto& ano : subpastas(raiz, [](const std::string& n) { return so_digitos(n, 4); })) {
        for (const auto& mes : subpastas(ano, [](const std::string& n) { return so_digitos(n, 2); })) {
            for (const auto& consultas : subpastas(mes, [](const std::string& n) { return n.rfind("Consultas_", 0) == 0; })) {
                for (const auto& empresa : subpastas(consultas, [](const std::string&) { return true; })) r.push_back(empresa);
            }
        }
    }
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

std::size_t remover_temporarios_antigos_das_pastas() {
    std::size_t n = 0;
    for (const auto& p : pastas_com_gravacoes()) n += remover_temporarios_antigos(p);
    return n;
}

}  // namespace arbenta
