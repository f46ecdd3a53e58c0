#pragma once
// The six standard columns of the extract and of the totals (Data_Emissao, Emitente, Valor,
// Chave_Acesso, Numero_NFe, Destinatario): which of a spreadsheet's columns takes each name, known
// from the header alone, and the names given to a table.
#include "core/interacao.h"
#include "core/processador/motor.h"
#include "core/processador/tabela.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::processador {

// The spreadsheet's column that takes each standard name; none: the column is added at the end
// ("Valor" as the number 0, the others as "N/A").
struct FontesPadrao {
    std::optional<size_t> data, emitente, valor, chave, numero, destinatario;
};

// When two columns could take one standard name, the first source that the table of standard
// columns lists takes it and the other keeps its own name. The extract takes "Valor" before the
// detected value column and its key from "Chave de Acesso" only; the totals take the detected
// value and key columns first.
FontesPadrao fontes_padrao(const std::vector<std::string>& nomes, const ColunasDetectadas& det, bool totais);

// The six standard columns, by their index in a table.
struct ColunasPadrao {
    size_t data = 0, emitente = 0, valor = 0, chave = 0, numero = 0, destinatario = 0;
};

// Gives a table whose columns are the spreadsheet's the standard names of `fontes`, adding what is
// missing; logs the totals' renaming of the value column and `aviso_valor` when "Valor" is added.
ColunasPadrao padronizar(Tabela& t, const FontesPadrao& fontes, const ColunasDetectadas& det, bool totais,
                         const std::string& aviso_valor, InteracaoUsuario& ui);

}  // namespace arbenta::processador
