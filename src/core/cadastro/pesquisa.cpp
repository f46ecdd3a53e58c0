/*
 * Filters the company list by name or CNPJ for the pickers, up to a fixed number of matches.
 */
#include "core/cadastro/pesquisa.h"

#include "core/texto.h"

namespace arbenta::cadastro {

ResultadoPesquisa pesquisar_empresas(const ListaEmpresas& lista, const std::string& termo) {
    ResultadoPesquisa r;
    const std::string t = aparar(minusculas(termo));
    for (const Empresa& e : lista) {
        if (r.empresas.size() >= MAX_RESULTADOS) break;
        if (minusculas(campo(e, "nome")).find(t) != std::string::npos || campo(e, "cnpj").find(t) != std::string::npos)
            r.empresas.push_back(e);
    }
    // An empty term is found in every name, so with one this is reached only when the list itself
    // is empty.
    if (r.empresas.empty()) r.texto_vazio = t.empty() ? TEXTO_DIGITE_PARA_PESQUISAR : TEXTO_NENHUMA_ENCONTRADA;
    return r;
}

}  // namespace arbenta::cadastro
