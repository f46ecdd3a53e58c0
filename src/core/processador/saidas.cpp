/*
 * Writes a table, in its own row order, as an XLSX sheet or as a fixed-width text report. The two
 * writers share no state and only read the table, which lets the caller run them at once on the
 * same extract. Both stream row by row and confirm the output as their last step, so an exception
 * midway leaves it unconfirmed. The text report walks the table twice, since widths must be known
 * before the first line.
 */
#include "core/processador/saidas.h"

#include "core/arquivo_em_gravacao.h"
#include "core/processador/texto.h"
#include "core/xlsx/escritor_xlsx.h"

#include <algorithm>
#include <vector>

namespace arbenta::processador {

namespace {

// The width of each column of the fixed-width table, in characters: its longest entry, the name
// included. Rows are walked in order, each row's cells together.
std::vector<size_t> larguras(const Tabela& t) {
    std::vector<size_t> w(t.colunas());
    for (size_t c = 0; c < t.colunas(); ++c) w[c] = texto::contar_caracteres(t.coluna(c).nome);
    for (size_t i = 0; i < t.linhas(); ++i) {
        t.antecipar(i);
        for (size_t c = 0; c < t.colunas(); ++c) {
            const Celula v = t.celula(i, c);
            // A missing cell counts 3, the length of the "NaN" that gravar_txt prints for it; the
            // two must change together.
            w[c] = std::max(w[c], v ? texto::contar_caracteres(*v) : size_t{3});
        }
    }
    return w;
}

// Pads by characters, not bytes, so accented text still lines up. With width 8, "Valor" gets 3
// spaces; a longer value would go in whole, never cut.
void alinhar_direita(std::string& linha, std::string_view valor, size_t largura) {
    const size_t n = texto::contar_caracteres(valor);
    if (n < largura) linha.append(largura - n, ' ');
    linha.append(valor);
}

}  // namespace

void gravar_xlsx(const Tabela& tabela, const std::filesystem::path& caminho, PoolTarefas* pool) {
    // One row more than the table holds, for the header.
    xlsx::EscritorXlsx livro(caminho, "Fora BA", tabela.linhas() + 1, tabela.colunas(), tabela.bytes_texto_previsto(), pool);
    livro.nova_linha();
    for (size_t c = 0; c < tabela.colunas(); ++c) livro.texto(static_cast<uint32_t>(c), tabela.coluna(c).nome);
    for (size_t i = 0; i < tabela.linhas(); ++i) {
        tabela.antecipar(i);
        livro.nova_linha();
        for (size_t c = 0; c < tabela.colunas(); ++c) {
            const Celula v = tabela.celula(i, c);
            if (!v || v->empty()) continue;
            // The cell's text is not parsed: a number column is written as 0 whatever it holds,
            // which fits the constant "0" column that padronizar adds.
            if (tabela.coluna(c).numero)
                livro.numero(static_cast<uint32_t>(c), 0.0);
            else
                livro.texto(static_cast<uint32_t>(c), *v);
        }
    }
    livro.confirmar();
}

void gravar_txt(const Tabela& tabela, const CabecalhoTxt& cab, const std::filesystem::path& caminho) {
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

    const std::vector<size_t> w = larguras(tabela);
    std::string linha;
    linha.reserve(size_t{1} << 16);
    for (size_t c = 0; c < tabela.colunas(); ++c) {
        if (c) linha += ' ';
        alinhar_direita(linha, tabela.coluna(c).nome, w[c]);
    }
    for (size_t i = 0; i < tabela.linhas(); ++i) {
        tabela.antecipar(i);
        // The line break comes before each row, so the last one ends without it.
        linha += "\r\n";
        for (size_t c = 0; c < tabela.colunas(); ++c) {
            if (c) linha += ' ';
            const Celula v = tabela.celula(i, c);
            alinhar_direita(linha, v ? *v : std::string_view("NaN"), w[c]);
        }
        // Checked after whole rows: past 61440 bytes the buffer is written out, leaving 4096 of
        // the reserved 65536 for the next row; a longer row just makes it grow.
        if (linha.size() > (1u << 16) - 4096) {
            arquivo.escrever(linha);
            linha.clear();
        }
    }
    arquivo.escrever(linha);
    arquivo.confirmar();
}

}  // namespace arbenta::processador
