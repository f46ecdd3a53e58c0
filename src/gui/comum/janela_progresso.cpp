/*
 * Builds a fixed-size modal dialog for work that blocks the UI thread. The caller runs abrir(),
 * does the work, then runs fechar(). No event loop turns in between, so abrir() has to get the
 * window painted itself.
 */
#include "gui/comum/janela_progresso.h"

#include "gui/comum/janela_modal.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace arbenta::gui {

JanelaProgresso::JanelaProgresso(QWidget* dono, const QString& titulo, const QString& cabecalho, const QString& status,
                                 int largura, int altura)
    : QDialog(dono) {
    setWindowTitle(titulo);
    setFixedSize(largura, altura);
    // Qt applies modality when a window is shown, so this has to precede show().
    setWindowModality(Qt::ApplicationModal);
    // The work runs on the UI thread: the window cannot be closed by hand meanwhile.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end keep the contents vertically centred.
    layout->addStretch(1);

    lbl_cabecalho = new QLabel(cabecalho, this);
    lbl_cabecalho->setObjectName(QStringLiteral("lbl_cabecalho_progresso"));
    QFont fonte = lbl_cabecalho->font();
    fonte.setPointSize(16);
    lbl_cabecalho->setFont(fonte);
    lbl_cabecalho->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_cabecalho);

    barra = criar_barra_indeterminada(QStringLiteral("barra_progresso"), 400, this);
    layout->addWidget(barra, 0, Qt::AlignHCenter);

    lbl_status = new QLabel(status, this);
    lbl_status->setObjectName(QStringLiteral("lbl_status_progresso"));
    lbl_status->setWordWrap(true);
    lbl_status->setMaximumWidth(450);
    lbl_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_status, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    posicionar_no_centro_da_tela(this, largura, altura);
}

void JanelaProgresso::abrir() {
    show();
    // One drawing before the caller's work keeps the UI thread busy.
    repaint();
    // Handles the pending show and paint events. Clicks and keys stay queued, so they cannot start
    // another action before the caller's work begins.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void JanelaProgresso::fechar() {
    // Neither call deletes the dialog, which is not set to delete on close; whoever created it
    // still has to.
    hide();
    close();
}

}  // namespace arbenta::gui
