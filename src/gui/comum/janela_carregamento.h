#pragma once
// The loading window that the e-Fiscalização tab keeps over the program while a DAE list is
// exported: "Aguarde...", the current step and an indeterminate bar. It takes all input of the
// program while it is open, and the user cannot close it: neither its close button nor Esc do
// anything. Its owner destroys it.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace arbenta::gui {

class JanelaCarregamento : public QDialog {
public:
    // dono: the main window (the window stays above it and has no taskbar entry of its own).
    // Built hidden, 380x160, centred on the screen.
    JanelaCarregamento(QWidget* dono, const QString& mensagem);

    // Shows it application-modal; returns at once.
    void abrir();
    // The step shown under the heading (plain text).
    void definir_mensagem(const QString& mensagem);

    QLabel* lbl_loading_title = nullptr;
    QLabel* lbl_loading_msg = nullptr;
    QProgressBar* pb_loading = nullptr;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;
};

}  // namespace arbenta::gui
