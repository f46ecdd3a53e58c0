/*
 * Puts a fixed-size window in the middle of the primary screen and builds its busy bar.
 */
#include "gui/comum/janela_modal.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

namespace arbenta::gui {

void posicionar_no_centro_da_tela(QWidget* janela, int largura, int altura) {
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const QSize t = tela->size();
        // On a 1920x1080 screen, a 500x300 window goes to (710, 390).
        janela->move(t.width() / 2 - largura / 2, t.height() / 2 - altura / 2);
    }
}

QProgressBar* criar_barra_indeterminada(const QString& nome, int largura, QWidget* pai) {
    auto* barra = new QProgressBar(pai);
    barra->setObjectName(nome);
    barra->setFixedWidth(largura);
    // Equal limits of 0 switch QProgressBar to its busy display.
    barra->setRange(0, 0);
    barra->setTextVisible(false);
    return barra;
}

}  // namespace arbenta::gui
