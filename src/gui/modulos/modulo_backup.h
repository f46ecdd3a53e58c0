#pragma once
// The "Backup" tab: manual copies of the company store, restore, retention, delete all, and the
// backup scheduler with its own log. The rules live in core/backup; this object holds the widgets
// and keeps the scheduler's snapshot of the fields current.
#include "core/backup/agendador.h"
#include "gui/modulos/bloco_aba.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace arbenta::gui {

class JanelaRestauracao;

class ModuloBackup : public BlocoAba {
public:
    ModuloBackup(QWidget* parent, ArbentaApp* app);
    ~ModuloBackup() override;

    // The folder "Backups" beside the executable.
    std::filesystem::path pasta_backups;

    // "diario", "semanal" or "mensal", following the radio buttons.
    QString modo_backup = QStringLiteral("diario");

    QRadioButton* rb_diario = nullptr;
    QRadioButton* rb_semanal = nullptr;
    QRadioButton* rb_mensal = nullptr;
    QWidget* grupo_diario = nullptr;
    QWidget* grupo_semanal = nullptr;
    QWidget* grupo_mensal = nullptr;
    QLineEdit* ent_backup_horario = nullptr;
    QLineEdit* ent_backup_horario_semanal = nullptr;
    QLineEdit* ent_backup_horario_mensal = nullptr;
    QComboBox* combo_backup_dia_semana = nullptr;
    QComboBox* combo_backup_dia_mes = nullptr;
    QLineEdit* ent_qtd_backups = nullptr;
    QPushButton* btn_criar_backup = nullptr;
    QPushButton* btn_restaurar_backup = nullptr;
    QPushButton* btn_abrir_pasta = nullptr;
    QPushButton* btn_limpar_backups = nullptr;
    QPushButton* btn_iniciar_backup_auto = nullptr;
    QPushButton* btn_parar_backup_auto = nullptr;
    QLabel* lbl_status_backup = nullptr;
    QLabel* lbl_ultimo_backup = nullptr;
    QPlainTextEdit* txt_log_backup = nullptr;
    // The restore window while it is open.
    QPointer<JanelaRestauracao> janela_restauracao;

    // The four buttons of the first panel.
    void criar_backup_manual();
    void restaurar_backup();
    void abrir_pasta_backup();
    void limpar_backups();

    // Retention by "Manter últimos" (after a manual copy; the scheduler runs its own).
    void _limpar_backups_antigos();
    void atualizar_info_ultimo_backup();
    // Appends "[HH:MM:SS] mensagem"; callable from any thread (the line is handed to the UI thread).
    void adicionar_log_backup(const std::string& mensagem);
    void _atualizar_modo_backup();

    // The scheduler's two buttons.
    void iniciar_backup_automatico();
    void parar_backup_automatico();
    // Key release in a time entry.
    void formatar_horario(QLineEdit* entrada, const std::string& nome_tecla);

    // The fields the scheduler reads on every pass, as the UI thread last saw them.
    backup::ValoresAgendamento valores_agendamento() const;
    bool agendador_ativo() const { return agendador_ && agendador_->ativo(); }
    bool agendador_em_execucao() const { return agendador_ && agendador_->em_execucao(); }

    // The clock of the copies' stamps and of the scheduler, and the scheduler's pauses; for tests.
    // Only while the scheduler is stopped.
    void definir_relogio(backup::Relogio relogio, std::chrono::milliseconds pausa = std::chrono::seconds(10),
                         std::chrono::milliseconds pausa_longa = std::chrono::seconds(60));

private:
    void criar_frame_backup();
    void criar_agendador(std::chrono::milliseconds pausa, std::chrono::milliseconds pausa_longa);
    void atualizar_valores_agendamento();
    void confirmar_restauracao();
    void mostrar_status(const QString& texto, const char* cor);
    std::string carimbo() const;

    backup::Relogio relogio_ = backup::agora_local;
    mutable std::mutex mutex_valores_;
    backup::ValoresAgendamento valores_;
    std::unique_ptr<backup::AgendadorBackup> agendador_;
};

}  // namespace arbenta::gui
