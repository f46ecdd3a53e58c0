#pragma once
// The notes of a table without repeated access keys: the first row of each key stays.
#include "core/processador/tabela.h"

#include <cstddef>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::processador {

// Removes every apostrophe from the keys of column col_chave, then drops every row whose key
// repeats an earlier row's. Rows without a key (missing, empty or "N/A") are never taken for
// repeats. With a pool, a large table is done in parts side by side: each part takes the keys of
// one range of hashes, in the table's order.
Tabela chaves_unicas(Tabela t, size_t col_chave, PoolTarefas* pool = nullptr);

}  // namespace arbenta::processador
