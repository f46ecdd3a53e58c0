#pragma once
// The note table: a view over one spreadsheet as read (its rows in some order, some of them) with
// columns renamed, added as constants, or replaced by transformed texts. Cells are never copied
// one by one: a view holds row numbers, and a transformed column one buffer of text.
#include "core/processador/planilha_csv.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::processador {

// The texts of a column replaced as a whole, by spreadsheet row: each a part of the text it
// replaced, or a text of its own.
struct ColunaDerivada {
    static constexpr uint32_t AUSENTE = UINT32_MAX;
    std::string texto;                    // the texts of its own
    std::shared_ptr<const void> fonte;    // what holds the replaced texts, when not the spreadsheet
    std::vector<const char*> inicio;
    std::vector<uint32_t> tamanho;        // AUSENTE for a missing cell
};

struct Coluna {
    static constexpr size_t SEM_ORIGEM = static_cast<size_t>(-1);
    std::string nome;
    size_t origem = SEM_ORIGEM;                      // the spreadsheet's column, when it reads from there
    std::shared_ptr<const ColunaDerivada> derivada;  // or its own texts
    std::shared_ptr<const std::string> constante;    // or one text in every row
    bool numero = false;                             // the constant is a number (the added 0 of Valor)
};

class Tabela {
public:
    Tabela() = default;
    // Every row and column of the spreadsheet, in the file's order.
    explicit Tabela(std::shared_ptr<const PlanilhaCsv> planilha);

    size_t linhas() const { return linhas_.size(); }
    size_t colunas() const { return colunas_.size(); }
    const Coluna& coluna(size_t c) const { return colunas_[c]; }
    // The first column of this name.
    std::optional<size_t> indice(std::string_view nome) const;
    // At least as many bytes as the cells' texts hold together (the whole spreadsheet's text
    // counts for the columns read from it).
    uint64_t bytes_texto_previsto() const;
    // The spreadsheet's row number of row i.
    uint32_t linha_origem(size_t i) const { return linhas_[i]; }
    // The mark the reading gave row i.
    uint8_t marca(size_t i) const { return planilha_->marca(linhas_[i]); }

    Celula celula(size_t i, size_t c) const {
        const Coluna& col = colunas_[c];
        const uint32_t r = linhas_[i];
        if (col.origem != Coluna::SEM_ORIGEM) return planilha_->celula(r, col.origem);
        if (col.derivada) {
            const uint32_t n = col.derivada->tamanho[r];
            if (n == ColunaDerivada::AUSENTE) return std::nullopt;
            return std::string_view(col.derivada->inicio[r], n);
        }
        return std::string_view(*col.constante);
    }

    // Called with each row of a loop over the table, prepares the rows a little ahead of it (the
    // rows of a sorted table lie all over the spreadsheet's memory). Only for a spreadsheet too
    // large for the processor's caches; a small one is there already.
    void antecipar(size_t i) const {
        constexpr size_t longe = 16, perto = 6;
        if (!planilha_ || planilha_->bytes_texto() < (size_t{8} << 20)) return;
        if (i + longe < linhas_.size()) {
            const uint32_t r = linhas_[i + longe];
            planilha_->antecipar_posicoes(r);
            for (const Coluna& col : colunas_) {
                if (!col.derivada) continue;
                antecipar_memoria(&col.derivada->inicio[r]);
                antecipar_memoria(&col.derivada->tamanho[r]);
            }
        }
        if (i + perto < linhas_.size()) {
            const uint32_t r = linhas_[i + perto];
            planilha_->antecipar_texto(r);
            for (const Coluna& col : colunas_) {
                if (col.derivada) antecipar_memoria(col.derivada->inicio[r]);
            }
        }
    }

    void renomear(size_t c, std::string nome) { colunas_[c].nome = std::move(nome); }
    // Appends a column holding one text in every row.
    void adicionar_constante(std::string nome, std::string texto, bool numero = false);
    // Replaces the texts of column c. For each present cell `f` gives its new text: a part of the
    // cell's text, as a view into it, or nothing after appending the new text to `saida`. A
    // missing cell stays missing.
    using Transformacao = std::function<std::optional<std::string_view>(std::string_view celula, std::string& saida)>;
    void transformar(size_t c, const Transformacao& f);

    // The rows for which pred(i) holds, in their order. pred is asked twice for each row (to
    // count, then to take), and must answer the same.
    template <class Pred>
    Tabela filtrar(Pred pred) const {
        Tabela t;
        t.planilha_ = planilha_;
        t.colunas_ = colunas_;
        size_t n = 0;
        for (size_t i = 0; i < linhas_.size(); ++i) n += pred(i) ? 1 : 0;
        t.linhas_.reserve(n);
        for (size_t i = 0; i < linhas_.size(); ++i) {
            if (pred(i)) t.linhas_.push_back(linhas_[i]);
        }
        return t;
    }
    // Puts the rows in a new order, in the room they hold: row k becomes the spreadsheet's row
    // origem(k) (a row number from linha_origem, taken before the first change).
    template <class Origem>
    void reordenar(Origem origem) {
        for (size_t k = 0; k < linhas_.size(); ++k) linhas_[k] = origem(k);
    }

private:
    std::shared_ptr<const PlanilhaCsv> planilha_;
    std::vector<Coluna> colunas_;
    std::vector<uint32_t> linhas_;
};

// A text that reads as day/month/four-digit year ("2/5/2024", "02/05/2024"), as yyyymmdd.
std::optional<uint32_t> ler_data_dia_mes_ano(std::string_view texto);

// The table sorted, ascending and stable, by the date in the first ten characters of
// Data_Emissao (undated rows last), then by Numero_NFe as text (missing numbers last). A table
// without Data_Emissao, or without rows, comes back unchanged. With a pool, a large table is
// sorted in parts side by side, then merged.
Tabela ordenar_por_data(Tabela tabela, PoolTarefas* pool = nullptr);

}  // namespace arbenta::processador
