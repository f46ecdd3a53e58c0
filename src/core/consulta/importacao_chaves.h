#pragma once
// The import of a key file into a consultation batch, for both tabs, without the dialogs: the tab
// checks that no run is in progress, creates the start folders, asks (CT-e) the origin, shows the
// file dialog, and hands the chosen file here, on a worker thread; back on the UI thread it then
// writes the log lines, replaces its batch when a new one is returned, and shows the box.
#include "core/consulta/item_lote.h"
#include "core/consulta/perfil.h"
#include "core/interacao.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

inline constexpr std::string_view TITULO_DIALOGO_IMPORTACAO = "Selecione o arquivo com as chaves";
// Logged as the chosen file begins to be read, away from the window ({arquivo}: its name).
inline constexpr std::string_view LOG_LENDO_ARQUIVO = "⏳ Lendo chaves do arquivo: {arquivo}";
// The CT-e tab's Yes/No/Cancel question: Yes "Destinatário", No "Emitente", Cancel ends the import.
inline constexpr std::string_view TITULO_ORIGEM_ARQUIVO = "Origem do Arquivo";
inline constexpr std::string_view TEXTO_ORIGEM_ARQUIVO =
    "De qual pasta deseja importar o arquivo?\n\n[ Sim ] - Destinatário\n[ Não ] - Emitente\n[ Cancelar ] - Sair";

// One filter of the file dialog: its name and its patterns separated by blanks.
struct FiltroArquivo {
    std::string nome;
    std::string padroes;
    bool operator==(const FiltroArquivo&) const = default;
};

// "Arquivos Excel" (*.xlsx *.xlsm), "Arquivos CSV" (*.csv), "Arquivos TXT" (*.txt), and where the
// profile offers it "Todos os arquivos" (*.*), in that order.
std::vector<FiltroArquivo> filtros_importacao(const PerfilConsulta& perfil);

// The start folders under the legacy root's "Downloads": "Destinatário", and "Emitente" when
// the profile asks the origin (empty otherwise).
struct PastasImportacao {
    std::filesystem::path destinatario;
    std::filesystem::path emitente;
};

// Creates the start folders when missing. std::nullopt when they cannot be created: the import
// then ends at once, with no box.
std::optional<PastasImportacao> criar_pastas_importacao(const PerfilConsulta& perfil);

enum class LeitorArquivo { Excel, Texto, Recusado };

// By the file's last extension in lower case: ".xlsx" and ".xlsm" the workbook reader; ".csv" and
// ".txt" the text reader; any other (none included) the text reader where the profile reads
// other extensions as text, otherwise refused.
LeitorArquivo escolher_leitor(const std::filesystem::path& caminho, const PerfilConsulta& perfil);

struct CaixaImportacao {
    TipoCaixa tipo;
    std::string titulo;
    std::string texto;
};

struct ResultadoImportacao {
    // The new batch, one pending entry per distinct key in file order; absent when the batch is
    // to stay as it was.
    std::optional<std::vector<ItemLote>> novo_lote;
    // The log lines, in order: the readers' lines, then the report.
    std::vector<std::string> linhas_log;
    // The box to show at the end (always set).
    CaixaImportacao caixa{TipoCaixa::Info, "", ""};
    std::size_t importadas = 0;
    std::size_t bahia = 0;       // Bahia keys set aside, every occurrence (profiles that drop them)
    std::size_t duplicadas = 0;  // further occurrences of a taken key
    bool incompleta = false;     // the reader stopped before the end of the file
};

// Reads the chosen file with the profile's reader and builds the new batch and the report.
// Never throws: any failure becomes the profile's "Erro" box. Touches no widget: it may run on
// any thread.
ResultadoImportacao importar_arquivo_chaves(const std::filesystem::path& caminho, const PerfilConsulta& perfil);

}  // namespace arbenta::consulta
