/*
 * Shows a small waiting window with a title, a message and a progress bar. The constructor builds
 * and places it without showing it; abrir makes it visible and definir_mensagem can change the
 * text at any time after that. Since closeEvent and reject do nothing, close() has no effect
 * either, and the owner must end the window by hiding or deleting it.
 */
#include "gui/comum/janela_carregamento.h"

#include "gui/comum/janela_modal.h"
#include "gui/comum/rotulos.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace arbenta::gui {

namespace {
// Shared by the fixed size and the centring, which must agree.
constexpr int LARGURA = 380;
constexpr int ALTURA = 160;
}  // namespace

JanelaCarregamento::JanelaCarregamento(QWidget* dono, const QString& mensagem) : QDialog(dono) {
    setObjectName(QStringLiteral("loading_window"));
    setWindowTitle(QStringLiteral("Processando..."));
    setFixedSize(LARGURA, ALTURA);
    // Set before the window is shown, because Qt does not apply a change of modality to a visible
    // window.
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 20);
    layout->setSpacing(10);

    lbl_loading_title = criar_rotulo(QStringLiteral("Aguarde..."), 18, true, this);
    lbl_loading_title->setObjectName(QStringLiteral("lbl_loading_title"));
    lbl_loading_title->setStyleSheet(QStringLiteral("color: #3498db;"));
    lbl_loading_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbl_loading_title);

    lbl_loading_msg = criar_rotulo(QString(), 12, false, this);
    lbl_loading_msg->setObjectName(QStringLiteral("lbl_loading_msg"));
    lbl_loading_msg->setTextFormat(Qt::PlainText);
    lbl_loading_msg->setAlignment(Qt::AlignCenter);
    // The margins of 20 leave 340 of the 380 pixels for the text, so a longer message wraps.
    lbl_loading_msg->setWordWrap(true);
    // Needs the label created above, so it cannot move before it.
    definir_mensagem(mensagem);
    layout->addWidget(lbl_loading_msg);

    pb_loading = criar_barra_indeterminada(QStringLiteral("pb_loading"), 300, this);
    layout->addWidget(pb_loading, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    posicionar_no_centro_da_tela(this, LARGURA, ALTURA);
}

void JanelaCarregamento::abrir() {
    // Returns at once, unlike exec(): the caller goes on with its work, and the window is painted
    // when the event loop runs.
    show();
    raise();
}

void JanelaCarregamento::definir_mensagem(const QString& mensagem) { lbl_loading_msg->setText(mensagem); }

// The close button does nothing: only the owner ends the window.
void JanelaCarregamento::closeEvent(QCloseEvent* evento) { evento->ignore(); }

// Esc does nothing either.
void JanelaCarregamento::reject() {}

}  // namespace arbenta::gui
