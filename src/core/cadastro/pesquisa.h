#pragma once
// The search rule shared by every company picker and by the register's card list.
#include "core/empresa.h"

#include <cstddef>
#include <string>

namespace arbenta::cadastro {

inline constexpr std::size_t MAX_RESULTADOS = 50;
inline constexpr const char* TEXTO_NENHUMA_ENCONTRADA = "Nenhuma empresa encontrada";
inline constexpr const char* TEXTO_DIGITE_PARA_PESQUISAR = "Digite para pesquisar...";

struct ResultadoPesquisa {
    // Copies of the matching records, in list order, at most MAX_RESULTADOS. Copies, so that a
    // pick or a card keeps its record when the register is sorted or replaced afterwards.
    ListaEmpresas empresas;
    // What a picker shows instead of buttons when nothing matched: TEXTO_NENHUMA_ENCONTRADA for a
    // non-empty term, TEXTO_DIGITE_PARA_PESQUISAR for an empty one; "" when something matched.
    // The register's card list shows nothing instead and ignores it.
    std::string texto_vazio;
};

// The term, trimmed and lower-cased, matches a record when it occurs in the lower-cased `nome`
// or in `cnpj` exactly as stored (punctuation included); a missing key counts as "". An empty
// term matches every record. Walks the list in order and stops at MAX_RESULTADOS matches.
ResultadoPesquisa pesquisar_empresas(const ListaEmpresas& lista, const std::string& termo);

}  // namespace arbenta::cadastro
