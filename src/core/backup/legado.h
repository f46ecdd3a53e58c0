#pragma once
// Import of a previous installation's company file "empresas.json" (plain JSON or a Fernet
// token) into the company store. Everything here runs on the UI thread during start-up; the
// question and the progress window belong to the caller (JanelaMigracao).
#include "core/empresa.h"
#include "core/interacao.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::backup {

// Where the import reads and writes, and the keys it tries.
struct ParametrosMigracao {
    std::filesystem::path pasta_legado;   // the previous installation's "Config" folder
    std::filesystem::path arquivo_loja;   // FILE_EMPRESAS
    std::filesystem::path pasta_backups;  // BACKUP_DIR ("backups_auto")
    std::string chave_loja;               // the store key
    std::string material_1;               // legacy key materials; empty = not set, skipped
    std::string material_2;
};

// The parameters of this installation: the config folders and the settings of this run.
ParametrosMigracao parametros_da_instalacao();

// The Fernet key of a legacy key material: its bytes filled up with "_" to 32 or cut to the
// first 32, in URL-safe Base64.
std::string chave_de_material(const std::string& material);

// The text of the old file's bytes: UTF-8 without a leading byte-order mark, trimmed; when the
// bytes are not UTF-8 or that text is blank, the bytes read as Latin-1 (as UTF-8), trimmed.
std::string decodificar_texto_legado(const std::string& bytes);

// The JSON value of the old file, or nothing when there is no file, no text, no key that opens
// the token (store key, then material_1, then material_2; unset materials skipped) or no valid
// JSON ("Erro ao converter JSON antigo: " with the position only goes to the console).
std::optional<nlohmann::ordered_json> ler_arquivo_empresas_legado(const std::filesystem::path& arquivo,
                                                                  const std::string& chave_loja,
                                                                  const std::vector<std::string>& materiais);

// The list of records of the old file's value: an array as it is; of an object, the first
// member (in the file's order) holding an array, else the object as the only record. Nothing
// for an empty value (empty array or object) and for a value that is neither array nor object.
std::optional<ListaEmpresas> lista_do_valor_legado(nlohmann::ordered_json valor);

// The import proper. False ("Migração Parcial") when the folder or the file is missing, nothing
// could be read, or the value holds no list. Before the store is written, the old file is kept
// in pasta_backups as "empresas_<stamp>.json", outside every rotation: a token as its bytes, a
// plain file as a Fernet token of its bytes under the store key. The store is written atomically.
// Throws (text without secrets) when the copy or the store cannot be written; the store is then
// left as it was.
bool migrar_dados_legado(const ParametrosMigracao& p);

// The number of companies for the question: an array's size, or the size of an object's member
// "empresas"; 0 for a token, anything else and any failure.
int contar_empresas_legado(const std::filesystem::path& arquivo);

// The question "Dados Antigos Encontrados" for a count (0: the sentence without a count).
std::string texto_pergunta_migracao(const std::filesystem::path& pasta_legado, int quantidade);

struct PerguntaMigracao {
    std::string titulo;
    std::string texto;
};

// The decision of start-up: prints the console lines and answers the question to ask, or
// nothing when the store exists with content, or there is no old folder or file.
std::optional<PerguntaMigracao> verificar_dados_legado(const ParametrosMigracao& p);

// What the caller shows. Every call comes on the UI thread.
class JanelaMigracao {
public:
    virtual ~JanelaMigracao() = default;
    virtual bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) = 0;
    // The modal progress window "Migrando Dados...", drawn once before the import runs.
    virtual void abrir_progresso() = 0;
    virtual void fechar_progresso() = 0;
    virtual void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) = 0;
};

// The box that ends an import: "Migração Concluída", "Migração Parcial" or "Erro na Migração".
struct CaixaResultado {
    TipoCaixa tipo;
    std::string titulo;
    std::string texto;
};

// Runs the import and answers its box (the failure also goes to the console). Never throws.
CaixaResultado executar_migracao(const ParametrosMigracao& p);

// The previous installation's import at start-up, whole: decides, asks, and on "yes" opens the
// progress window, imports, closes it and shows the result. "no" prints a console line; the question comes again at the next
// start while the store is missing or empty.
void verificar_e_migrar_dados_legado(const ParametrosMigracao& p, JanelaMigracao& janela);

}  // namespace arbenta::backup
