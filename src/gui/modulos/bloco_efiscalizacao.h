#pragma once
// The "e-Fiscalização" tab: the company's login on the e-Fiscalização portal at one of seven
// destinations, the year of the DAE list, and the loading window kept over the program while a
// DAE list is exported.
#include "gui/modulos/bloco_com_seletor.h"

#include <QPointer>
#include <QString>

#include <array>
#include <string>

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

    // "⬇️ ACESSAR": without a picked company, the "Atenção" box and nothing starts.
    void run_thread();
    // "🛑 PARAR": with nothing running, says so; closes the loading window.
    void parar_robo();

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

private:
    void setup_ui();
    void criar_modulo();
    void criar_botoes();
    // The builder behind mostrar_carregamento (UI thread only).
    void _criar_tela_carregamento(const QString& mensagem);

    QPointer<JanelaCarregamento> loading_window_;
    // True while the combo box's own edit is being finished: a match it finds there is typed
    // text, not a pick from the list.
    bool editando_destino_ = false;
};

}  // namespace arbenta::gui
