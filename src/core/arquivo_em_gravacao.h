#pragma once
// A file written piece by piece (and patched where its headers need it) under a temporary name
// in its target's folder, and renamed over the target in one step once complete. Until then the
// target, or its absence, stays as it was; a file given up (a failure, or one destroyed before
// confirmar) leaves nothing behind. The temporary file is always created new, never opened
// through a name or link that already exists.
#include "core/erro_com_detalhes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace arbenta {

// A failure to write a file: what() is the short text for the user, detalhes() says which step
// failed on which path.
class ErroArquivo : public ErroComDetalhes {
public:
    using ErroComDetalhes::ErroComDetalhes;
};

// How the new file is made, beyond its bytes.
struct OpcoesGravacao {
    // Given to the finished file before it takes the target's name (a copy keeps its source's time).
    std::optional<std::filesystem::file_time_type> tempo;
    // Created readable and writable by its owner only (POSIX 0600; on Windows the user's profile
    // ACLs apply), before any byte goes in.
    bool somente_dono = false;
    // The bytes reach the disk before the name does, so that a crash right after the rename never
    // leaves an empty file under the target's name.
    bool sincronizar = false;
    // The new file gets the permissions of the file it replaces, when there is one (POSIX; on
    // Windows the folder's ACLs apply).
    bool permissoes_do_destino = false;
};

// True for the names ArquivoEmGravacao gives its temporary files: ".{name}.{8 hex digits}.tmp".
bool e_nome_temporario_de_gravacao(std::string_view nome);

// Removes from the folder (not from its subfolders) the temporary files of ArquivoEmGravacao that
// were last written longer ago than `idade`: what a write cut off by a kill or a power cut left.
// Other names, folders and links are never touched; a failure is passed over. Answers how many
// files were removed.
std::size_t remover_temporarios_antigos(const std::filesystem::path& pasta,
                                        std::chrono::seconds idade = std::chrono::hours(24));

class ArquivoEmGravacao {
public:
    // Creates the temporary file. Throws ErroArquivo.
    explicit ArquivoEmGravacao(std::filesystem::path destino, OpcoesGravacao opcoes = {});
    ~ArquivoEmGravacao();
    ArquivoEmGravacao(const ArquivoEmGravacao&) = delete;
    ArquivoEmGravacao& operator=(const ArquivoEmGravacao&) = delete;

    // Appends bytes. Throws ErroArquivo.
    void escrever(std::string_view bytes);
    // Overwrites bytes already written, from `posicao` on (headers whose contents are known only
    // at the end); later writes append again. Throws ErroArquivo.
    void reescrever(std::uint64_t posicao, std::string_view bytes);
    // Bytes written so far.
    std::uint64_t tamanho() const { return tamanho_; }

    // Writes everything out, closes the file and renames it over the target. On a failure
    // (ErroArquivo) the temporary file is removed and the target is unchanged.
    void confirmar();

    const std::filesystem::path& destino() const { return destino_; }
    const std::filesystem::path& temporario() const { return temporario_; }

private:
    [[noreturn]] void falhar(const std::string& acao, const std::string& causa);

    std::filesystem::path destino_;
    OpcoesGravacao opcoes_;
    std::filesystem::path temporario_;
    std::FILE* arquivo_ = nullptr;
    std::uint64_t tamanho_ = 0;
    bool criado_ = false;  // the temporary file is ours to remove
    bool confirmado_ = false;
};

}  // namespace arbenta
