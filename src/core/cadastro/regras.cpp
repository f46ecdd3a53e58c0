/*
 * Turns the company form into records and applies saves and removals to the list in memory,
 * leaving the storage to the caller. A save builds a trimmed record, looks up its name, replaces
 * or appends, then sorts. Matching uses the exact `nome` while sorting uses its upper-cased form,
 * so "Acme" and "ACME" are two records that sort as equals.
 */
#include "core/cadastro/regras.h"

#include "core/texto.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace arbenta::cadastro {

CamposEmpresa campos_da_empresa(const Empresa& empresa) {
    return {campo(empresa, "nome"), campo(empresa, "cnpj"), campo(empresa, "ie"), campo(empresa, "usuario"),
            campo(empresa, "senha")};
}

std::optional<Empresa> montar_empresa(const CamposEmpresa& campos) {
    const std::string nome = aparar(campos.nome);
    const std::string usuario = aparar(campos.usuario);
    const std::string senha = aparar(campos.senha);
    // Tested after trimming, so a name of blanks alone counts as missing; cnpj and ie may be
    // empty.
    if (nome.empty() || usuario.empty() || senha.empty()) return std::nullopt;
    return nova_empresa(nome, aparar(campos.cnpj), aparar(campos.ie), usuario, senha);
}

std::optional<std::size_t> localizar_por_nome(const ListaEmpresas& lista, const std::string& nome) {
    for (std::size_t i = 0; i < lista.size(); ++i)
        if (campo(lista[i], "nome") == nome) return i;
    return std::nullopt;
}

void ordenar_empresas(ListaEmpresas& lista) {
    // UTF-8 byte order is code point order, so the upper-cased names compare as plain bytes.
    std::vector<std::string> chaves;
    chaves.reserve(lista.size());
    // chaves[i] belongs to lista[i], so the sort moves indices and the records stay in place until
    // it ends.
    for (const Empresa& e : lista) chaves.push_back(maiusculas(campo(e, "nome")));
    std::vector<std::size_t> ordem(lista.size());
    std::iota(ordem.begin(), ordem.end(), std::size_t{0});
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
        // The casts matter where char is signed: the byte 0xC3 that starts "Á" would be negative
        // and sort before "Z" (0x5A).
        return std::lexicographical_compare(chaves[a].begin(), chaves[a].end(), chaves[b].begin(), chaves[b].end(),
                                            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    ListaEmpresas ordenada;
    ordenada.reserve(lista.size());
    // Each index occurs once in ordem, so no record is moved from twice.
    for (std::size_t i : ordem) ordenada.push_back(std::move(lista[i]));
    lista = std::move(ordenada);
}

ResultadoSalvar salvar_empresa(ListaEmpresas& lista, const CamposEmpresa& campos,
                               const std::function<bool()>& confirmar_atualizacao) {
    std::optional<Empresa> nova = montar_empresa(campos);
    if (!nova) return ResultadoSalvar::CamposObrigatorios;
    ResultadoSalvar resultado = ResultadoSalvar::Adicionada;
    // The name is taken from the built record, so it is the trimmed one that is compared.
    if (const auto i = localizar_por_nome(lista, campo(*nova, "nome"))) {
        // Asked before the list is touched, so a refusal leaves it unchanged.
        if (!confirmar_atualizacao()) return ResultadoSalvar::Recusada;
        lista[*i] = std::move(*nova);
        resultado = ResultadoSalvar::Atualizada;
    } else {
        lista.push_back(std::move(*nova));
    }
    // Positions found before this call no longer hold after it.
    ordenar_empresas(lista);
    return resultado;
}

std::string nome_a_remover(const std::optional<std::string>& nome_dado, const std::string& texto_cad_nome) {
    return nome_dado ? *nome_dado : aparar(texto_cad_nome);
}

std::string pergunta_remover(const std::string& nome) {
    return "Remover '" + nome + "'?";
}

std::size_t remover_empresas_por_nome(ListaEmpresas& lista, const std::string& nome) {
    const auto antes = lista.size();
    std::erase_if(lista, [&](const Empresa& e) { return campo(e, "nome") == nome; });
    return antes - lista.size();
}

}  // namespace arbenta::cadastro
