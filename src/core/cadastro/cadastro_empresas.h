#pragma once
// The company register of a run: the list that the store holds, loaded at start, changed by the
// register tab and replaced by a restore. Every change that reaches the store is announced once
// (alterada), and whoever shows companies (the pickers, the register's cards) refreshes on it.
// Used on the UI thread only.
#include "core/empresa.h"

#include <QObject>

#include <filesystem>
#include <optional>
#include <string>

namespace arbenta::cadastro {

class CadastroEmpresas : public QObject {
    Q_OBJECT
public:
    // arquivo: FILE_EMPRESAS; pasta_copias: BACKUP_DIR (rolling copies); chave: the store key,
    // or nothing usable when chave_valida is false (then nothing is read or written).
    CadastroEmpresas(std::filesystem::path arquivo, std::filesystem::path pasta_copias, std::string chave,
                     bool chave_valida, QObject* parent = nullptr);

    const ListaEmpresas& lista() const { return lista_; }
    // For changes in place; salvar() writes and announces them.
    ListaEmpresas& lista() { return lista_; }

    // The stored list (empty when missing, unreadable, holding no array, or without a valid key).
    ListaEmpresas ler() const;
    // Replaces the list by the stored one and announces it. Answers why the store could not be
    // read when it exists, is not empty and does not open under the key as a list (the list is
    // then empty), for the start-up warning; nothing otherwise.
    std::optional<std::string> recarregar();
    // Rolling copy of the store, then the encrypted atomic write of the list; announces it.
    // Throws on failure (text without secrets); the list keeps its changes and nothing is announced.
    void salvar();

    // False when the store key is not valid: nothing is loaded, every save is refused.
    bool disponivel() const { return chave_valida_; }

signals:
    void alterada();

private:
    std::filesystem::path arquivo_;
    std::filesystem::path pasta_copias_;
    std::string chave_;
    bool chave_valida_;
    ListaEmpresas lista_;
};

}  // namespace arbenta::cadastro
