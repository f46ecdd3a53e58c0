#pragma once
// The "e-Fiscalização" tab: the company's login on the e-Fiscalização portal at one of seven
// destinations, the year of the DAE list, and the loading window kept over the program while a
// DAE list is exported.
#include "gui/comum/execucao_aba.h"
#include "gui/modulos/bloco_com_seletor.h"
#include "robots/efiscalizacao/robo_efiscalizacao.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace arbenta::gui {

class JanelaCarregamento;

// The destinations of the combo box, in its order; the DAE list is the default.
inline constexpr std::array<const char*, 7> DESTINOS_EFISCALIZACAO = {
    "🏠 Página Inicial",   "🔧 Alteração de Credenciamento", "🔍 Consulta de Inconsistências",
    "📊 Extrato de Débitos", "📬 Mensagens DTE",               "📊 Relação de DAEs",
    "📊 Resumo Fiscal Completo",
};
inline constexpr const char* DESTINO_PADRAO_EFISCALIZACAO = "📊 Relação de DAEs";

// The layout, the picker, empresa_selecionada(), atualizar_lista(), log_msg() and limpar_log()
// come from BlocoComSeletor.
class BlocoEfiscalizacao : public BlocoComSeletor {
public:
    BlocoEfiscalizacao(QWidget* parent, ArbentaApp* app);
    ~BlocoEfiscalizacao() override;

    // Picks a copy of the record (label, credentials, log line).
    void selecionar(const Empresa& empresa) { seletor->selecionar(empresa); }

    // "⬇️ ACESSAR": checks the pick and, on a DAE-list run, the year and the company's CNPJ (a
    // box "Atenção" and nothing starts); takes the run's values at once, lets go of the browser
    // the last run left open and starts the robot.
    void run_thread();
    // "🛑 PARAR": clears the run flag and closes the browser the tab holds (the running one, or
    // the one the last run left open); with none, says so. Closes the loading window.
    void parar_robo();
    // True from "⬇️ ACESSAR" until the worker has ended (UI thread).
    bool execucao_em_andamento() const { return execucao_.em_andamento(); }
    // The browser the tab holds, if any.
    std::shared_ptr<robots::Navegador> driver() const;

    // Given to the robot of each run (tests: short waits, a headless browser).
    robots::efiscalizacao::TemposRoboEfiscalizacao tempos_robo;
    std::vector<std::string> argumentos_extras_navegador;

    // A value picked from the destination list (typing never calls it): the DAE list shows the
    // year row and enables the folder button; any other value hides the row and disables it.
    void ao_mudar_modulo(const QString& escolha);
    // "📂 ABRIR PASTA DAEs": DAE_DIR in the file manager, or the box saying it does not exist.
    void abrir_pasta_daes();

    // The loading window, from any thread: the work is queued on the UI thread in call order and
    // the call returns at once. Opening while one is open, and changing or closing while none
    // is, do nothing.
    void mostrar_carregamento(const std::string& mensagem = "Baixando arquivo...");
    void atualizar_carregamento(const std::string& mensagem);
    void fechar_carregamento();
    // The open loading window, or nullptr (UI thread).
    JanelaCarregamento* loading_window() const;
    // The same three steps on the UI thread itself, as the queued work runs them.
    void _criar_tela_carregamento(const QString& mensagem);
    void _mudar_mensagem_carregamento(const QString& mensagem);
    void _fechar_tela_carregamento();

    // The destination as the combo box shows it (a typed text as typed), the year's text, the
    // check box.
    std::string destino() const;
    std::string ano_dae() const;
    bool minimizar_pos_login() const;

    // The picked company's login and password, shown read-only and masked.
    std::string efisc_user;
    std::string efisc_pass;

    QLineEdit* ent_user = nullptr;
    QLineEdit* ent_pass = nullptr;
    QCheckBox* chk_minimizar = nullptr;
    QComboBox* cbox_modulo = nullptr;
    QFrame* frame_ano_dae = nullptr;
    QLineEdit* entry_ano_dae = nullptr;
    QFrame* frame_btn_dae = nullptr;
    QPushButton* btn_abrir_dae = nullptr;
    QPushButton* btn_run = nullptr;
    QPushButton* btn_stop = nullptr;
    QPushButton* btn_clear = nullptr;

    struct Execucao;  // one run: its robot and what it reaches of the tab

private:
    void setup_ui();
    void criar_modulo();
    void criar_botoes();
    // A box "Atenção" with the text.
    void atencao(const QString& texto);

    QPointer<JanelaCarregamento> loading_window_;
    ExecucaoAba execucao_{ponte()};
    // The last run's robot: it holds the browser that run left open, for "🛑 PARAR".
    std::shared_ptr<Execucao> ultima_;
    // True while the combo box's own edit is being finished: a match it finds there is typed
    // text, not a pick from the list.
    bool editando_destino_ = false;
};

}  // namespace arbenta::gui
