#pragma once
// What the processor keeps of an NF-e spreadsheet's rows as it reads them: every cell of a note
// out of the state (the extract prints them all), and of the others only what the totals sort,
// count and print; each row marked with its side of the state and its set of the totals. The
// cells are kept as the processing would make them: the state trimmed and in upper case, keys
// without apostrophes; a date only as far as the totals read it, a name as far as they print it.
#include "core/processador/colunas_padrao.h"
#include "core/processador/motor.h"
#include "core/processador/planilha_csv.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::processador {

class ProjecaoNotas : public Projecao {
public:
    // The mark of a note out of the state; the low bits hold its set of the totals.
    static constexpr uint8_t FORA_DO_ESTADO = 0x80;
    enum Conjunto : uint8_t { VENDA = 0, DEV_COMPRA = 1, DEV_VENDA = 2, CANCELADA = 3 };
    static Conjunto conjunto(uint8_t marca) { return static_cast<Conjunto>(marca & 3); }

    // `totais`: the totals are written (their cells are kept); `nome_cnpj`: the company's CNPJ
    // digits ("Geral" without them), which tell a sales return.
    ProjecaoNotas(bool totais, std::string nome_cnpj);

    void preparar(const std::vector<std::string>& nomes) override;
    bool projetar(const LinhaLida& linha, SaidaLinha& saida) const override;

    const ColunasDetectadas& detectadas() const { return det_; }
    // "UF Dest." (the company issued the notes), else "UF Emit."; none: no extract.
    const std::optional<size_t>& coluna_uf() const { return col_uf_; }
    bool uf_destino() const { return uf_destino_; }
    const FontesPadrao& fontes_extrato() const { return fontes_extrato_; }
    const FontesPadrao& fontes_totais() const { return fontes_totais_; }

private:
    enum class Trato : uint8_t { COPIAR, UF, SEM_APOSTROFOS, DATA, NOME, EMITENTE };
    struct Guardada {
        size_t coluna;
        Trato trato;
    };

    Celula como_nos_totais(const LinhaLida& linha, const std::optional<size_t>& coluna, std::string& outro) const;
    Conjunto classificar(const LinhaLida& linha) const;
    void escrever(const LinhaLida& linha, const Guardada& g, bool com_emitente, SaidaLinha& saida) const;

    bool totais_;
    std::string nome_cnpj_;
    ColunasDetectadas det_;
    std::optional<size_t> col_uf_;
    bool uf_destino_ = false;
    FontesPadrao fontes_extrato_, fontes_totais_;
    std::vector<Guardada> extrato_;  // every column, in order
    std::vector<Guardada> totais_guardadas_;  // the totals' columns, in order
};

}  // namespace arbenta::processador
