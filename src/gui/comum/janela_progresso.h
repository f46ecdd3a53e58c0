#pragma once
// A modal progress window with a title, a heading, an indeterminate bar and a status line. It is
// drawn once when opened, for work that then runs on the UI thread without animating it.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace arbenta::gui {

class JanelaProgresso : public QDialog {
public:
    // Placed with its top-left corner at half the screen less half its size (whole pixels).
    JanelaProgresso(QWidget* dono, const QString& titulo, const QString& cabecalho, const QString& status,
                    int largura = 500, int altura = 300);

    // Shows the window modally (it takes all input) and draws it before returning.
    void abrir();
    void fechar();

    QLabel* lbl_cabecalho = nullptr;
    QProgressBar* barra = nullptr;
    QLabel* lbl_status = nullptr;
};

}  // namespace arbenta::gui
