#pragma once
// The rules of the "Empresas" tab without its widgets: sort, save, remove, load for editing.
// None of these writes the store: the caller writes the list with salvar_empresas_json()
// afterwards and shows the boxes (the texts are below).
#include "core/empresa.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace arbenta::cadastro {

// Texts of the tab's boxes.
inline constexpr const char* TITULO_ERRO = "Erro";
inline constexpr const char* TEXTO_CAMPOS_OBRIGATORIOS = "Campos obrigatórios.";
inline constexpr const char* TITULO_ATUALIZAR = "Atualizar";
inline constexpr const char* TEXTO_EMPRESA_EXISTE = "Empresa existe. Atualizar?";
inline constexpr const char* TITULO_SUCESSO = "Sucesso";
inline constexpr const char* TEXTO_SALVO = "Salvo!";
inline constexpr const char* TITULO_CONFIRMAR = "Confirmar";

// The five entries of the form, as typed.
struct CamposEmpresa {
    std::string nome, cnpj, ie, usuario, senha;
};

// The form filled from a record ("✏️ Editar"): a missing or non-text key gives "".
CamposEmpresa campos_da_empresa(const Empresa& empresa);

// The record the form saves: the five keys in order, each trimmed; nothing when the trimmed
// name, login or password is empty.
std::optional<Empresa> montar_empresa(const CamposEmpresa& campos);

// Position of the first record whose `nome` equals the name exactly.
std::optional<std::size_t> localizar_por_nome(const ListaEmpresas& lista, const std::string& nome);

// Stable sort by the upper-cased `nome`, comparing Unicode code points (no collation): digits and
// punctuation before letters, "Á" after "Z"; equal upper-cased names keep their order.
void ordenar_empresas(ListaEmpresas& lista);

enum class ResultadoSalvar {
    CamposObrigatorios,  // show TITULO_ERRO / TEXTO_CAMPOS_OBRIGATORIOS; nothing changed
    Recusada,            // the update question was answered no; nothing changed, write nothing
    Adicionada,          // appended and sorted: write the list, rebuild the cards
    Atualizada,          // replaced whole and sorted: write the list, rebuild the cards
};

// The save of "💾 SALVAR EMPRESA" applied to the list. When the name exists, confirmar_atualizacao
// (TITULO_ATUALIZAR / TEXTO_EMPRESA_EXISTE) is called once; on true the new record replaces the
// first record of that name whole (keys beyond the five dropped). After an add or an update the
// whole list is sorted. On a successful write the caller shows TEXTO_SALVO and empties the form;
// on a failed write it leaves the form as it is (the list keeps the change).
ResultadoSalvar salvar_empresa(ListaEmpresas& lista, const CamposEmpresa& campos,
                               const std::function<bool()>& confirmar_atualizacao);

// The name that a removal removes: the given name whenever one is given, even an empty one
// (a card passes its own record's `nome`, which may be empty); only when no name is given at
// all, the trimmed text of the form's name entry.
std::string nome_a_remover(const std::optional<std::string>& nome_dado, const std::string& texto_cad_nome);

// The removal question (TITULO_CONFIRMAR): "Remover '{nome}'?".
std::string pergunta_remover(const std::string& nome);

// Removes every record whose `nome` equals the name exactly, keeping the others in order.
// Returns how many were removed. The caller writes the list after a confirmed removal even
// when nothing was removed.
std::size_t remover_empresas_por_nome(ListaEmpresas& lista, const std::string& nome);

}  // namespace arbenta::cadastro
