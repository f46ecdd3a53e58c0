#pragma once
// The engine of the "Proc. CSV" tab: duplicate handling, then for each NF-e spreadsheet the
// out-of-state extract (XLSX, TXT, PDF) and the totals split (PDFs). It runs without a display:
// everything it needs from its tab goes through AbaProcessador and InteracaoUsuario.
// The spreadsheets are handled side by side on a pool of worker threads, and the parts of one
// spreadsheet too; the log shows their lines in the order a run one after the other has.
#include "core/empresa.h"
#include "core/interacao.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::processador {

inline constexpr const char* PASTA_FORA_DO_ESTADO = "Fora do Estado";
inline constexpr const char* PASTA_TOTAIS = "Relatorios Totais SEFAZ";
inline constexpr const char* NAO_CADASTRADA = "NÃO CADASTRADA NO SISTEMA";
// The text of a failure that tells nothing of itself (no std::exception), in the log and the boxes.
inline constexpr const char* ERRO_DESCONHECIDO = "erro desconhecido";

// The tab's selection, read once at the start of a run.
struct SelecaoProcessador {
    std::string modo;                // proc_modo: "pasta" or "arquivo"
    std::filesystem::path pasta;     // proc_pasta_sel (S)
    std::filesystem::path arquivo;   // proc_arq_sel (file mode)
};

// What the engine asks of its tab besides log lines and boxes. Every call may come from any of
// the run's threads, several at once; the program answers each on the UI thread.
class AbaProcessador {
public:
    virtual ~AbaProcessador() = default;
    virtual SelecaoProcessador ler_selecao() = 0;
    // The options, read when a spreadsheet's handling reaches its outputs.
    virtual bool gerar_txt() = 0;    // proc_gerar_txt
    virtual bool gerar_pdf() = 0;    // proc_gerar_pdf
    virtual bool gerar_total() = 0;  // proc_gerar_total
    // buscar_razao_social_por_cnpj over lista_empresas for each CNPJ, in one visit of the UI
    // thread before the spreadsheets are handled; the names in the CNPJs' order.
    virtual std::vector<std::string> buscar_razoes_sociais(const std::vector<std::string>& cnpjs) = 0;
    // File mode: the chosen file was an older duplicate; the tab's selection becomes `arquivo`.
    virtual void definir_arquivo_selecionado(const std::filesystem::path& arquivo) = 0;
    // The run has handled at least one spreadsheet: its results exist.
    virtual void resultados_disponiveis() = 0;
};

// Seconds spent per phase of a run, added up over its spreadsheets and their parts, whichever
// thread ran them (for the benchmark).
struct TemposFases {
    double leitura = 0;  // reading and decoding the files
    double regras = 0;   // columns, classification, duplicate keys, sorting
    double xlsx = 0;
    double txt = 0;
    double pdf = 0;
};

// The worker `logic`: one whole run, its spreadsheets handled on `threads` worker threads (0:
// one per core). Never throws; a failure outside one spreadsheet's handling ends in the "Erro
// Fatal" box. Log lines and boxes all go out from the calling thread.
void logic(AbaProcessador& aba, InteracaoUsuario& ui, TemposFases* tempos = nullptr, unsigned threads = 0);

// The `nome` of the first company whose CNPJ digits equal those of cnpj_buscado; "NÃO CADASTRADA
// NO SISTEMA" when there is no digit, no such company, or it has no `nome`.
std::string buscar_razao_social_por_cnpj(const ListaEmpresas& lista_empresas, const std::string& cnpj_buscado);

// The first run of 14 digits in a file name.
std::optional<std::string> extrair_cnpj_nome_arquivo(std::string_view nome_arquivo);

// nome_cnpj + " - " + the name without the characters Windows forbids in file names (and without
// control characters), trimmed; "EMPRESA NAO IDENTIFICADA" when nothing is left of the name.
std::string montar_nome_pasta_empresa(const std::string& nome_cnpj, const std::string& razao_social);

// The detected columns of a spreadsheet (indices into its column names).
struct ColunasDetectadas {
    std::optional<size_t> valor, tipo, situacao, chave;
};
ColunasDetectadas detectar_colunas(const std::vector<std::string>& nomes);

}  // namespace arbenta::processador
