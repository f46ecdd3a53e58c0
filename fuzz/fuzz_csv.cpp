// The NF-e spreadsheet reader: from bytes, from a file (read in windows), and in about sixteen
// pieces read side by side (each guessed start checked against where the piece before it ended).
// All must agree, and every cell must lie inside the table's text.
#include "comum.h"
#include "core/processador/planilha_csv.h"
#include "core/tarefas.h"

#include <algorithm>
#include <functional>
#include <string_view>

using namespace arbenta;

namespace {

// Every cell of the table in one text (or "erro" when the reader refused the input).
std::string achatar(const std::function<processador::PlanilhaCsv()>& ler) {
    std::string texto;
    try {
        const auto p = ler();
        texto = std::to_string(p.linhas_lidas()) + '\x1d';
        for (std::size_t l = 0; l < p.linhas(); ++l) {
            for (std::size_t c = 0; c < p.colunas(); ++c) {
                if (const auto celula = p.celula(l, c)) texto.append(*celula).push_back('\x1f');
                texto.push_back('\x1e');
            }
        }
    } catch (const processador::ErroLeitura&) {
        return "erro";
    }
    return texto;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const std::string_view bytes(reinterpret_cast<const char*>(dados), n);
    const std::string memoria = achatar([&] { return processador::analisar_csv_latin1(bytes); });
    const auto arquivo = fuzz::arquivo_de_trabalho("planilha.csv");
    fuzz::gravar(arquivo, dados, n);
    const std::string do_arquivo = achatar([&] { return processador::ler_csv_latin1(arquivo); });
    if (memoria != do_arquivo) fuzz::falhou("o arquivo lido em partes difere dos mesmos bytes lidos de uma vez");
    static PoolTarefas pool(3);
    processador::OpcoesLeitura opcoes;
    opcoes.pool = &pool;
    // About sixteen pieces, their edges anywhere (a piece of a few bytes for a short input).
    opcoes.tamanho_parte = std::max<std::size_t>(1, n / 16) + n % 7;
    const std::string em_partes = achatar([&] { return processador::analisar_csv_latin1(bytes, opcoes); });
    if (memoria != em_partes) fuzz::falhou("as partes lidas lado a lado diferem dos bytes lidos de uma vez");
    return 0;
}
