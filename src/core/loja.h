#pragma once
// The company store "empresas.enc": one Fernet token over the JSON array of the register, and
// its rolling copies in BACKUP_DIR.
#include "core/empresa.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::loja {

class ErroLoja : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Records are flat objects: no JSON text of the store, of a backup or of a previous
// installation may nest arrays and objects deeper than this (the list itself is level 1).
inline constexpr int PROFUNDIDADE_MAXIMA_JSON = 32;

// The plaintext of the store: what json.dumps(lista, indent=4, ensure_ascii=False) writes
// (UTF-8, four blanks, no BOM, no final newline; "[]" for an empty list). Throws ErroLoja when a
// record nests deeper than PROFUNDIDADE_MAXIMA_JSON allows (nothing is written then).
std::string serializar(const ListaEmpresas& lista);

// Parses JSON text without ever quoting it in the error (the text may hold passwords):
// throws ErroLoja("JSON inválido na posição N") (any failure of the parse, a number too large
// for a double included: never another exception), or ErroLoja naming the limit when arrays and
// objects nest deeper than PROFUNDIDADE_MAXIMA_JSON (refused while parsing, before it is built).
// A large list is parsed in pieces side by side, on `pool` when given (else on workers of its own).
nlohmann::ordered_json analisar_json(const std::string& texto, PoolTarefas* pool = nullptr);

// The elements of a parsed array moved into a list (no copy of any record).
ListaEmpresas mover_para_lista(nlohmann::ordered_json&& array);

// Decrypts a store token and parses it. Throws ErroLoja / fernet::ErroFernet. The result may
// be any JSON value.
nlohmann::ordered_json abrir_token(const std::string& bytes_token, const std::string& chave);

// The whole file. Throws ErroLoja naming the file only.
std::string ler_bytes(const std::filesystem::path& arquivo);

// True when the bytes are a store token that opens under the key as a JSON array.
bool abre_como_lista(const std::string& bytes, const std::string& chave);

// True when the file opens under the key as a JSON array (the check of a restore).
bool arquivo_e_loja_valida(const std::filesystem::path& arquivo, const std::string& chave);

// What a load found.
struct CargaLoja {
    ListaEmpresas lista;
    // The file exists and is not empty, but does not open under the key as a JSON array (any
    // failure of the load, or another JSON value such as an object). The program then starts
    // with an empty register and the user is told (texto_aviso_loja_ilegivel).
    bool ilegivel = false;
    // Why, in Portuguese, without any content of the file.
    std::string motivo;
};

// Loads the store file: the array's elements as stored, or an empty list when the file is
// missing, unreadable or holds no array. Prints the console lines; never throws.
CargaLoja ler_loja(const std::filesystem::path& arquivo, const std::string& chave);
// The same, the list only.
ListaEmpresas carregar_empresas(const std::filesystem::path& arquivo, const std::string& chave);

// The warning shown once at start for an unreadable store: the problem, and where the first save
// keeps the unreadable file's copy ("empresas_ilegivel_<stamp>.enc" in pasta_backups).
std::string texto_aviso_loja_ilegivel(const std::filesystem::path& arquivo, const std::filesystem::path& pasta_backups,
                                      const std::string& motivo);

// Encrypts the list and writes it atomically (temporary file in the same folder, then rename).
// Before the first write over a store that does not open under the key, keeps a byte copy of it
// in pasta_backups as "empresas_ilegivel_<stamp>.enc". Throws on failure (text without secrets).
void gravar_empresas(const std::filesystem::path& arquivo, const std::string& chave, const ListaEmpresas& lista,
                     const std::filesystem::path& pasta_backups);

// Writes bytes to a file atomically: a temporary file in the same folder, on the disk before it
// takes the name; the new file keeps the permissions of the one it replaces. Throws ErroLoja
// with the reason as the user reads it ("o disco está cheio").
void gravar_atomico(const std::filesystem::path& arquivo, const std::string& bytes);

// Writes bytes as a copy with a given modification time, atomically (a failed write leaves
// nothing under that name). Throws ErroLoja.
void gravar_copia(const std::filesystem::path& arquivo, const std::string& bytes, std::filesystem::file_time_type tempo);

// Copies a file byte for byte. With manter_tempo the copy gets the source's modification time,
// otherwise the current time; the time is set explicitly on every platform. The copy is made
// under a temporary name in the target's folder and renamed when complete: a failed copy (a full
// disk) leaves nothing behind and an earlier file of the target's name as it was. Throws ErroLoja.
void copiar_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino, bool manter_tempo);

// The local time as "%Y%m%d_%H%M%S".
std::string carimbo_agora();

// Rolling copy before a save: "empresas_backup_<stamp>.json" in pasta_backups, keeping the
// newest ten by name. Returns the new copy's path, or nothing when the store is missing or the
// copy failed (silently).
std::optional<std::filesystem::path> criar_backup_automatico(const std::filesystem::path& arquivo_loja,
                                                             const std::filesystem::path& pasta_backups);

}  // namespace arbenta::loja
