#pragma once
// The backup tab's copies of the company store in the "Backups" folder: naming, retention, the
// list offered for a restore, the restore itself, delete all and the newest-copy label. File work
// only; the boxes, the restore window and the label belong to the tab.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace arbenta::backup {

enum class TipoCopia { Manual, Agendada, Seguranca };

// "backup_", "backup_auto_" or "backup_antes_restauracao_" + stamp + ".json".
std::string nome_copia(TipoCopia tipo, const std::string& carimbo);

// A line for the tab's log (called on the thread that does the file work).
using FuncaoLog = std::function<void(const std::string&)>;

// Copies the store into pasta under the kind's name with the stamp (the local time as
// "%Y%m%d_%H%M%S", loja::carimbo_agora() for the tab's copies); a copy of the same name is replaced. The copy's modification time is now.
// Creates pasta when missing. Throws loja::ErroLoja / std::filesystem::filesystem_error.
std::filesystem::path criar_copia(const std::filesystem::path& arquivo_loja, const std::filesystem::path& pasta,
                                  TipoCopia tipo, const std::string& carimbo);

struct CopiaBackup {
    std::filesystem::path caminho;
    std::string nome;  // UTF-8
    std::filesystem::file_time_type modificado;
    std::uintmax_t tamanho = 0;
};

// Every file of pasta whose name matches "backup_*.json" (all three kinds), newest modification
// time first (equal times: greater name first). An empty list when pasta does not exist.
// Throws std::filesystem::filesystem_error when the folder cannot be read.
std::vector<CopiaBackup> listar_copias(const std::filesystem::path& pasta);

// "Manter últimos" as a count to keep: decimal digits with blanks around them (an optional
// sign). Nothing for any other text, the empty text included.
std::optional<long long> ler_qtd_manter(const std::string& texto);

// Retention: keeps the newest N copies and deletes the rest, oldest last, logging
// "🗑️ Backup antigo removido: <name>" for each. Deletes nothing when the text is no whole number
// (console line "Erro ao limpar backups: ...") or is zero or less. A failure ends it at that
// copy (console line); it never throws. Answers the names deleted.
std::vector<std::string> limpar_backups_antigos(const std::filesystem::path& pasta, const std::string& texto_qtd,
                                                const FuncaoLog& log);

// How many copies the restore window offers.
inline constexpr std::size_t MAXIMO_COPIAS_RESTAURACAO = 20;

// The copies the restore window offers: the newest 20, newest first. Throws like listar_copias.
std::vector<CopiaBackup> copias_para_restaurar(const std::filesystem::path& pasta);

// A size in kilobytes (bytes / 1024) with two decimals after a point: 1536 -> "1.50 KB".
std::string formatar_tamanho_kb(std::uintmax_t bytes);

// A file time as local time in a strftime format (for example "%d/%m/%Y %H:%M:%S").
std::string formatar_tempo_arquivo(std::filesystem::file_time_type tempo, const char* formato);

// The restore window's line: "<name> - dd/mm/yyyy HH:MM:SS - 1.50 KB".
std::string texto_item_restauracao(const CopiaBackup& copia);

// The newest-copy label: "Último backup: dd/mm/yyyy HH:MM:SS (<name>)", or
// "Nenhum backup realizado" with no copy or on any failure; nothing (label left unchanged) when
// pasta does not exist.
std::optional<std::string> texto_ultimo_backup(const std::filesystem::path& pasta);

// The chosen file does not open under the store key as a JSON array.
class ErroCopiaInvalida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Restore: checks first that the chosen file opens under the key as a JSON array (otherwise
// throws ErroCopiaInvalida and changes nothing); then, when the store exists, copies it into
// pasta as a safety copy with the stamp; then writes the chosen bytes over the store atomically.
// Answers the safety copy's path, if one was made. Other failures throw loja::ErroLoja /
// std::filesystem::filesystem_error; steps already done stay done. The caller then reloads the
// register from the store and refreshes the pickers and the register's cards.
std::optional<std::filesystem::path> restaurar_copia(const std::filesystem::path& escolhida,
                                                     const std::filesystem::path& arquivo_loja,
                                                     const std::filesystem::path& pasta, const std::string& chave,
                                                     const std::string& carimbo);

// Delete all: deletes every copy (all three kinds) and answers how many were listed. Throws
// std::filesystem::filesystem_error on the first failure; copies already deleted stay deleted.
std::size_t apagar_todas_copias(const std::filesystem::path& pasta);

}  // namespace arbenta::backup
