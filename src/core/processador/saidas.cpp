/*
 * Writes a note table out in two forms, a one-sheet workbook and a fixed-width text report. Both
 * walk the rows in table order and read cells as views through the table, so the table must stay
 * unchanged until the call returns. The workbook is filled in a single pass. The text report needs
 * two: the first measures every column, the second pads the cells to those widths. In both,
 * confirming the file is the last step, reached only when nothing before it has thrown.
 */
#include "core/processador/saidas.h"

#include "core/arquivo_em_gravacao.h"
#include "core/processador/texto.h"
#include "core/xlsx/escritor_xlsx.h"

#include "core/tarefas.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace arbenta::processador {

namespace {

// Rows of a table formatted apart, side by side.
constexpr size_t kLinhasPorParte = 512;

// The width of each column of the fixed-width table, in characters: its longest entry, the name
// included. Rows are walked in order, each row's cells together, ranges of rows side by side.
std::vector<size_t> larguras(const Tabela& t, PoolTarefas* pool) {
    std::vector<size_t> w(t.colunas());
    for (size_t c = 0; c < t.colunas(); ++c) w[c] = texto::contar_caracteres(t.coluna(c).nome);
    std::mutex trava;
    // Each range gathers its maxima in a vector of its own and takes the lock once, at its end, to
    // merge them into w. A maximum doesn't depend on the order in which ranges finish.
    executar_em_faixas(pool, t.linhas(), 8 * kLinhasPorParte, [&](size_t de, size_t ate) {
        std::vector<size_t> minhas(t.colunas(), 0);
        for (size_t i = de; i < ate; ++i) {
            t.antecipar(i);
            for (size_t c = 0; c < t.colunas(); ++c) {
                const Celula v = t.celula(i, c);
                // 3 is the length of "NaN", which gravar_txt prints for a missing cell; the two
                // must change together.
                minhas[c] = std::max(minhas[c], v ? texto::contar_caracteres(*v) : size_t{3});
            }
        }
        std::lock_guard<std::mutex> l(trava);
        for (size_t c = 0; c < w.size(); ++c) w[c] = std::max(w[c], minhas[c]);
    });
    return w;
}

void alinhar_direita(std::string& linha, std::string_view valor, size_t largura) {
    const size_t n = texto::contar_caracteres(valor);
    // Padding counts characters, not bytes: "São" is 4 bytes but 3 characters, so a width of 5
    // adds 2 blanks. A value wider than the column is appended whole, never cut.
    if (n < largura) linha.append(largura - n, ' ');
    linha.append(valor);
}

}  // namespace

void gravar_xlsx(const Tabela& tabela, const std::filesystem::path& caminho, PoolTarefas* pool) {
    // One row more than the table holds, for the column names.
    xlsx::EscritorXlsx livro(caminho, "Fora BA", tabela.linhas() + 1, tabela.colunas(), tabela.bytes_texto_previsto(), pool);
    livro.nova_linha();
    for (size_t c = 0; c < tabela.colunas(); ++c) livro.texto(static_cast<uint32_t>(c), tabela.coluna(c).nome);
    livro.escrever_linhas(tabela.linhas(), [&tabela](xlsx::LinhasXlsx& linhas, uint64_t de, uint64_t ate) {
        for (size_t i = de; i < ate; ++i) {
            tabela.antecipar(i);
            linhas.nova_linha();
            for (size_t c = 0; c < tabela.colunas(); ++c) {
                const Celula v = tabela.celula(i, c);
                // An empty text is skipped like a missing cell; the row itself has already been
                // started, so later rows keep their places.
                if (!v || v->empty()) continue;
                // The cell's text isn't parsed: the flag marks the added 0 of Valor, so 0.0 is
                // written.
                if (tabela.coluna(c).numero)
                    linhas.numero(static_cast<uint32_t>(c), 0.0);
                else
                    linhas.texto(static_cast<uint32_t>(c), *v);
            }
        }
    });
    livro.confirmar();
}

void gravar_txt(const Tabela& tabela, const CabecalhoTxt& cab, const std::filesystem::path& caminho, PoolTarefas* pool) {
    ArquivoEmGravacao arquivo(caminho);

    const std::string regua(100, '=');
    std::string bloco;
    for (const std::string& l : {regua, "RELATÓRIO FISCAL - " + cab.titulo_relatorio + " FORA DO ESTADO (BA)",
                                 "Empresa: " + cab.razao_social, "CNPJ: " + cab.nome_cnpj,
                                 "Período: " + cab.nome_comp, "Total de Notas: " + std::to_string(tabela.linhas()),
                                 "Valor Total: " + cab.total_formatado, regua, std::string()}) {
        bloco += l;
        bloco += "\r\n";
    }
    arquivo.escrever(bloco);

    const std::vector<size_t> w = larguras(tabela, pool);
    std::string linha;
    for (size_t c = 0; c < tabela.colunas(); ++c) {
        if (c) linha += ' ';
        alinhar_direita(linha, tabela.coluna(c).nome, w[c]);
    }
    // No line break here: each row brings its own in front, so the file ends without one even when
    // the table has no rows.
    arquivo.escrever(linha);
    // Runs of rows formatted side by side, written in order; each row after a line break.
    ResultadosEmOrdem em_ordem(pool, pool ? size_t{pool->threads()} + 2 : 1);
    for (size_t de = 0; de < tabela.linhas(); de += kLinhasPorParte) {
        // With 1200 rows the runs are 0-512, 512-1024 and 1024-1200.
        const size_t ate = std::min(tabela.linhas(), de + kLinhasPorParte);
        // Shared by the two lambdas below, the one that fills the text and the one that writes it,
        // since both may outlive this turn of the loop.
        auto texto = std::make_shared<std::string>();
        em_ordem.enviar(
            [&tabela, &w, texto, de, ate] {
                std::string& t = *texto;
                for (size_t i = de; i < ate; ++i) {
                    tabela.antecipar(i);
                    t += "\r\n";
                    for (size_t c = 0; c < tabela.colunas(); ++c) {
                        if (c) t += ' ';
                        const Celula v = tabela.celula(i, c);
                        alinhar_direita(t, v ? *v : std::string_view("NaN"), w[c]);
                    }
                }
            },
            [&arquivo, texto] { arquivo.escrever(*texto); });
    }
    // Must come before confirmar, so that the runs still pending reach the file first.
    em_ordem.terminar();
    arquivo.confirmar();
}

}  // namespace arbenta::processador
