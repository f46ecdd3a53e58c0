#pragma once
// The "MDF-e" and "CT-e" tabs are twins: this one class builds and runs both, driven by the tab's
// profile (consulta::PerfilConsulta) and painted in the tab's colours (CoresConsulta). Its
// options, the single key, the batch imported from a file with its summary line and list, the run
// buttons, the result box and the log; the start and the stop of the run's worker
// (consulta::TrabalhadorConsulta, made by fabrica_trabalhador at the click) and the end of every
// run.
#include "core/consulta/aba_consulta.h"
#include "core/consulta/importacao_chaves.h"
#include "core/consulta/lote_consulta.h"
#include "core/consulta/saida_relatorio.h"
#include "core/consulta/perfil.h"
#include "gui/comum/execucao_aba.h"
#include "gui/modulos/bloco_com_seletor.h"
#include "gui/modulos/cores_consulta.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace arbenta::gui {

class BlocoConsulta : public BlocoComSeletor {
public:
    ~BlocoConsulta() override;

    const consulta::PerfilConsulta& perfil() const { return perfil_; }
    const CoresConsulta& cores() const { return cores_; }

    // ---- UI thread only -------------------------------------------------------------------

    // Replaces the whole result box with the text, as plain text; the empty text empties it.
    void exibir_resultado(const std::string& texto);
    // The log line "> " + msg; where the profile has link lines, under it the clickable line
    // "   📂 Clique aqui para abrir a pasta: " + the path when the file exists now, else
    // "   ⚠️ Arquivo não encontrado ou caminho inválido". Each clickable line opens its own file.
    void log_msg_link(const std::string& msg, const std::filesystem::path& caminho);
    // The file manager on the file's folder with the file selected; the "Aviso" box when the file
    // is gone, the "Erro" box when the file manager cannot be opened.
    void abrir_pasta_arquivo(const std::filesystem::path& caminho);
    // Empties the log (its link lines with it) and the result box.
    void limpar_log() override;

    // The batch (chaves_lote) and its display.
    const consulta::LoteConsulta& lote() const { return lote_; }
    void atualizar_resumo_lote();
    void atualizar_lista_lote();
    // Sets one entry and refreshes the summary line and the list; false (nothing refreshed) for a
    // position outside the batch.
    bool atualizar_item_lote(std::ptrdiff_t indice, std::string status, std::string mensagem = {},
                             std::optional<consulta::Eventos> eventos = std::nullopt);

    // The buttons' actions.
    // "📥 Importar Arquivo": the chosen file is read on a worker thread, the tab's buttons disabled
    // and the window responsive meanwhile; the new batch, the log lines and the box come once it
    // has been read.
    void importar_arquivo_chaves();
    void exportar_resultado_lote();  // "📤 Gerar TXT"
    void exportar_resultado_pdf();   // "📄 Gerar PDF"
    // Where the reports log: the log box, with the clickable saved-file line where the tab has one.
    consulta::SaidaRelatorio saida_relatorio();
    void limpar_lote();              // "🧹 Limpar Lote"
    void run_thread();               // "🔍 BUSCAR INDIVIDUAL": starts the worker's logic()
    void run_lote_thread();          // "▶️ INICIAR LOTE": starts the worker's logic_lote()
    void parar_robo();               // "🛑 PARAR": never blocks

    // The six options as the check boxes stand.
    consulta::OpcoesConsulta opcoes() const;
    // The key field's text (chave_nfe), as typed.
    std::string chave_nfe() const;
    // From a start that passed its checks until the worker has ended and the tab was told.
    bool execucao_em_andamento() const { return execucao_.em_andamento(); }
    // From the file's choice until its keys are in the batch (or the import gave up).
    bool importacao_em_andamento() const { return importando_; }
    // The run flag (robo_rodando): raised as a run begins, cleared by the stop and the run's end.
    bool robo_rodando() const { return execucao_.robo_rodando()->load(); }

    // Makes the worker of each run: the portal robot (robots::consulta::fabrica_robo_consulta) from
    // the start; tests put their own. When unset, or when it makes none, a start that passed its
    // checks starts nothing.
    consulta::FabricaTrabalhadorConsulta fabrica_trabalhador;
    // The pause between the worker's return and the end of its run (tests shorten it).
    std::chrono::milliseconds pausa_fim{2000};

    // The picked company's login and password, shown read-only in the credentials box.
    std::string sefaz_user;
    std::string sefaz_pass;

    QCheckBox* chk_headless_login = nullptr;
    QCheckBox* chk_headless_consulta = nullptr;
    QCheckBox* chk_headless_detalhada = nullptr;
    QCheckBox* chk_headless_relogin = nullptr;
    QCheckBox* chk_headless_extracao = nullptr;
    QCheckBox* chk_gerar_pdf = nullptr;
    QLineEdit* ent_user = nullptr;
    QLineEdit* ent_pass = nullptr;
    QLineEdit* ent_chave = nullptr;
    QPushButton* btn_importar = nullptr;
    QPushButton* btn_exportar = nullptr;
    QPushButton* btn_exportar_pdf = nullptr;
    QPushButton* btn_limpar = nullptr;
    QLabel* lbl_resumo = nullptr;
    QPlainTextEdit* txt_lote = nullptr;
    QPushButton* btn_buscar = nullptr;
    QPushButton* btn_lote = nullptr;
    QPushButton* btn_parar = nullptr;
    QPushButton* btn_limpar_log = nullptr;
    QPlainTextEdit* texto_resultado = nullptr;

    struct Execucao;  // one run: its view of the tab and its worker

protected:
    BlocoConsulta(QWidget* parent, ArbentaApp* app, const consulta::PerfilConsulta& perfil, const CoresConsulta& cores,
                  AbaSeletor aba);

private:
    void setup_ui(AbaSeletor aba);
    void criar_opcoes();
    void criar_chave();
    void criar_caixa_lote();
    void criar_botoes_execucao();
    void criar_resultado();
    void aviso(std::string_view texto);
    // Begins a run with the values taken at the click: flag raised, start buttons disabled, the
    // worker on its thread.
    void iniciar_execucao(bool em_lote, consulta::ValoresConsulta valores);
    // The run is over (UI thread): entries left "CONSULTANDO" become "ERRO", the start buttons
    // come back.
    void terminar_execucao();
    // The chosen file read on a worker thread, then terminar_importacao on the UI thread.
    void iniciar_importacao(const std::filesystem::path& arquivo);
    void terminar_importacao(consulta::ResultadoImportacao resultado);
    // Every button of the tab, as an import begins (false) and ends (true).
    void habilitar_botoes(bool habilitados);

    // Batch list: how many whole lines the box shows, and whether a line is among them when the
    // first line shown is primeira_visivel.
    int linhas_visiveis_lote() const;
    bool linha_visivel(std::size_t linha, int primeira_visivel) const;

    const consulta::PerfilConsulta& perfil_;
    const CoresConsulta cores_;
    consulta::LoteConsulta lote_;
    std::size_t geracao_lista_ = 0;  // the batch the list shows (LoteConsulta::geracao)
    bool seguir_consulta_ = true;    // the list keeps the entry being consulted in view
    ExecucaoAba execucao_{ponte()};
    std::shared_ptr<Execucao> atual_;  // the run in progress, if any
    bool parada_pedida_ = false;       // the stop button was pressed during the current run
    bool importando_ = false;          // a key file is being read
};

}  // namespace arbenta::gui
