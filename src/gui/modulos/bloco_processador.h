#pragma once
// The "Proc. CSV" tab: the NF-e spreadsheet processor. The user picks a folder of spreadsheets or
// one spreadsheet, chooses the reports, and starts the engine on a background thread.
#include "gui/comum/cartoes.h"
#include "gui/comum/execucao_aba.h"
#include "gui/modulos/bloco_aba.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace arbenta::gui {

class BlocoProcessador : public BlocoAba {
public:
    BlocoProcessador(QWidget* parent, ArbentaApp* app);

    // Mode switch: valor is the chosen segment's text ("Processar Pasta" or "Processar Arquivo").
    void ao_mudar_modo(const QString& valor);
    void acao_selecionar_destinatario();
    void acao_selecionar_emitente();
    // The folder or file dialog (by mode), opened in diretorio_inicial (created when missing);
    // tipo is the word shown in its texts.
    void realizar_selecao(const std::filesystem::path& diretorio_inicial, const QString& tipo);
    // Checks the selection and starts the engine on a background thread.
    void iniciar_proc();
    // Opens the results folder of the current selection in the file manager.
    void abrir_pasta_res();

    // The name of a registered CNPJ, or "NÃO CADASTRADA NO SISTEMA" (UI thread).
    std::string buscar_razao_social_por_cnpj(const std::string& cnpj) const;

    // One line in the log box (UI thread; the worker logs through its InteracaoAba).
    void log_msg(const std::string& mensagem) { caixa_log->log_msg(mensagem); }
    void limpar_log();

    // The options, as the check boxes stand (UI thread).
    bool proc_gerar_txt() const;
    bool proc_gerar_pdf() const;
    bool proc_gerar_total() const;

    // Makes "📂 RESULTADOS" usable and blue; it stays so.
    void habilitar_resultados();
    // The worker has ended: "▶️ INICIAR" is usable again.
    void ao_terminar_execucao();

    // Tab state (nothing of it is stored between program runs).
    std::string proc_modo = "pasta";           // "pasta" or "arquivo"
    std::filesystem::path proc_pasta_sel;      // the processed folder
    std::filesystem::path proc_arq_sel;        // the chosen file, in file mode

    AbaTrabalho cartoes;
    CaixaLog* caixa_log = nullptr;
    QWidget* seg_modo_proc = nullptr;
    QButtonGroup* grupo_modo = nullptr;
    QPushButton* btn_modo_pasta = nullptr;
    QPushButton* btn_modo_arquivo = nullptr;
    QPushButton* btn_destinatario = nullptr;
    QPushButton* btn_emitente = nullptr;
    QLabel* lbl_status = nullptr;
    QLabel* lbl_info_empresa = nullptr;
    QCheckBox* chk_gerar_txt = nullptr;
    QCheckBox* chk_gerar_pdf = nullptr;
    QCheckBox* chk_gerar_total = nullptr;
    QPushButton* btn_iniciar = nullptr;
    QPushButton* btn_abrir_res = nullptr;
    QPushButton* btn_clear = nullptr;

private:
    void setup_ui();
    void montar_origem(Cartao& cartao);
    void montar_opcoes(Cartao& cartao);
    void mostrar_info_arquivo(const std::filesystem::path& arquivo);

    ExecucaoAba execucao_{ponte()};
};

}  // namespace arbenta::gui
