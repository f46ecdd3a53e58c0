/*
 * Keeps the newest spreadsheet of each CNPJ and period in a folder and moves the older ones into a
 * subfolder. limpar_duplicados first lists and groups the whole folder, then sorts each group by
 * time and moves all but its first member. A failed move is reported in the result, while a failed
 * listing or time reading throws.
 */
#include "core/processador/duplicados.h"

#include "core/caminhos.h"
#include "core/planilha_nfe.h"

#include <algorithm>
#include <unordered_map>

namespace arbenta::processador {

namespace {

// Tries "a.csv", then "a (1).csv", "a (2).csv" and so on. An empty path means that no free name
// was found.
std::filesystem::path nome_livre(const std::filesystem::path& pasta, const std::filesystem::path& nome) {
    std::error_code ec;
    std::filesystem::path alvo = pasta / nome;
    const std::string base = utf8_caminho(nome.stem());
    const std::string ext = utf8_caminho(nome.extension());
    // A failed check counts as a taken name, so a file that may exist is not chosen as the target;
    // the limit below ends the loop if the checks keep failing.
    for (int n = 1; std::filesystem::exists(alvo, ec) || ec; ++n) {
        if (n > 100000) return {};
        alvo = pasta / caminho_utf8(base + " (" + std::to_string(n) + ")" + ext);
    }
    return alvo;
}

bool mover_para_duplicados(const std::filesystem::path& arquivo, const std::filesystem::path& pasta) {
    std::error_code ec;
    const std::filesystem::path destino_pasta = pasta / PASTA_DUPLICADOS;
    std::filesystem::create_directories(destino_pasta, ec);
    // Only ec tells of a failure: create_directories also returns false when the folder already
    // exists.
    if (ec) return false;
    const std::filesystem::path alvo = nome_livre(destino_pasta, arquivo.filename());
    if (alvo.empty()) return false;
    std::filesystem::rename(arquivo, alvo, ec);
    return !ec;
}

}  // namespace

ResultadoLimpeza limpar_duplicados(const std::filesystem::path& pasta) {
    struct Grupo {
        std::vector<std::filesystem::path> membros;
    };
    std::vector<Grupo> grupos;
    std::unordered_map<std::string, size_t> por_chave;

    // Not recursive, so files already in the subfolder are left out. Listing ends before the first
    // move, so the folder does not change under the iterator.
    for (const auto& entrada : std::filesystem::directory_iterator(pasta)) {
        std::error_code ec;
        if (!entrada.is_regular_file(ec)) continue;
        const auto nome = ler_nome_planilha_nfe(nome_arquivo_utf8(entrada.path()));
        if (!nome) continue;
        // The map holds an index into grupos, which stays valid as the vector grows and keeps the
        // groups in listing order.
        auto [it, novo] = por_chave.try_emplace(nome->chave_grupo(), grupos.size());
        if (novo) grupos.emplace_back();
        grupos[it->second].membros.push_back(entrada.path());
    }

    ResultadoLimpeza r;
    for (auto& g : grupos) {
        if (g.membros.size() == 1) {
            r.mantidos.push_back(g.membros.front());
            continue;
        }
        // The times of a group are read before any of its files moves, so an exception here leaves
        // that group whole, though earlier groups may already be done.
        std::vector<std::pair<std::filesystem::file_time_type, size_t>> tempos;
        for (size_t i = 0; i < g.membros.size(); ++i)
            tempos.emplace_back(std::filesystem::last_write_time(g.membros[i]), i);
        // Newest first, with ties in listing order: times 10, 30, 30 keep the second file and move
        // the third, then the first.
        std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        r.mantidos.push_back(g.membros[tempos.front().second]);
        for (size_t k = 1; k < tempos.size(); ++k) {
            const auto& arquivo = g.membros[tempos[k].second];
            (mover_para_duplicados(arquivo, pasta) ? r.removidos : r.nao_movidos).push_back(nome_arquivo_utf8(arquivo));
        }
    }
    return r;
}

}  // namespace arbenta::processador
