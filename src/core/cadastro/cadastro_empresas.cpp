/*
 * Keeps the company list in memory and moves it to and from the encrypted store, emitting alterada
 * after each reload or successful save.
 */
#include "core/cadastro/cadastro_empresas.h"

#include "core/loja.h"

#include <stdexcept>

namespace arbenta::cadastro {

CadastroEmpresas::CadastroEmpresas(std::filesystem::path arquivo, std::filesystem::path pasta_copias, std::string chave,
                                   bool chave_valida, QObject* parent)
    : QObject(parent),
      arquivo_(std::move(arquivo)),
      pasta_copias_(std::move(pasta_copias)),
      chave_(std::move(chave)),
      chave_valida_(chave_valida) {}

ListaEmpresas CadastroEmpresas::ler() const {
    if (!chave_valida_) return {};
    return loja::carregar_empresas(arquivo_, chave_);
}

std::optional<std::string> CadastroEmpresas::recarregar() {
    loja::CargaLoja carga;
    // Without a valid key carga keeps its defaults, so the list is emptied and listeners are still
    // told.
    if (chave_valida_) carga = loja::ler_loja(arquivo_, chave_);
    lista_ = std::move(carga.lista);
    emit alterada();
    if (carga.ilegivel) return carga.motivo;
    return std::nullopt;
}

void CadastroEmpresas::salvar() {
    if (!chave_valida_) throw std::runtime_error("a chave do cadastro não é válida");
    (void)loja::criar_backup_automatico(arquivo_, pasta_copias_);
    // Throws before the signal, so listeners never hear of a list that was not stored.
    loja::gravar_empresas(arquivo_, chave_, lista_, pasta_copias_);
    emit alterada();
}

}  // namespace arbenta::cadastro
