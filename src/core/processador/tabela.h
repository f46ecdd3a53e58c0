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

namespace arbenta::processador {

// The texts of a column replaced as a whole, by spreadsheet row.
struct ColunaDerivada {
    static constexpr uint32_t AUSENTE = UINT32_MAX;
    std::string texto;
    std::vector<uint64_t> inicio;
    std::vector<uint32_t> tamanho;  // AUSENTE for a missing cell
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
    // The spreadsheet's row number of row i.
    uint32_t linha_origem(size_t i) const { return linhas_[i]; }

    Celula celula(size_t i, size_t c) const {
        const Coluna& col = colunas_[c];
        const uint32_t r = linhas_[i];
        if (col.origem != Coluna::SEM_ORIGEM) return planilha_->celula(r, col.origem);
        if (col.derivada) {
            const uint32_t n = col.derivada->tamanho[r];
            if (n == ColunaDerivada::AUSENTE) return std::nullopt;
            return std::string_view(col.derivada->texto.data() + col.derivada->inicio[r], n);
        }
        return std::string_view(*col.constante);
    }

    void renomear(size_t c, std::string nome) { colunas_[c].nome = std::move(nome); }
    // Appends a column holding one text in every row.
    void adicionar_constante(std::string nome, std::string texto, bool numero = false);
    // Replaces the texts of column c: `f` appends the new text of a present cell to `saida`;
    // a missing cell stays missing.
    void transformar(size_t c, const std::function<void(std::string_view celula, std::string& saida)>& f);

    // The rows for which pred(i) holds, in their order.
    template <class Pred>
    Tabela filtrar(Pred pred) const {
        Tabela t;
        t.planilha_ = planilha_;
        t.colunas_ = colunas_;
        for (size_t i = 0; i < linhas_.size(); ++i) {
            if (pred(i)) t.linhas_.push_back(linhas_[i]);
        }
        return t;
    }
    // Puts the rows in the order of `posicoes` (positions of this table).
    void reordenar(const std::vector<uint32_t>& posicoes);

private:
    std::shared_ptr<const PlanilhaCsv> planilha_;
    std::vector<Coluna> colunas_;
    std::vector<uint32_t> linhas_;
};

// A text that reads as day/month/four-digit year ("2/5/2024", "02/05/2024"), as yyyymmdd.
std::optional<uint32_t> ler_data_dia_mes_ano(std::string_view texto);

// The table sorted, ascending and stable, by the date in the first ten characters of
// Data_Emissao (undated rows last), then by Numero_NFe as text (missing numbers last). A table
// without Data_Emissao, or without rows, comes back unchanged.
Tabela ordenar_por_data(Tabela tabela);

}  // namespace arbenta::processador
