/*
 * Gives the whole application a dark look in two layers. A palette supplies the general colours
 * that the Fusion style draws with, and a style sheet then restyles buttons, entries, tabs and the
 * tray balloon. Both layers take the accent from the same constant, but the light text and the
 * disabled grey are written out in each, so a change to either has to be made in both.
 */
#include "gui/comum/tema.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyleFactory>

namespace arbenta::gui {

QPalette paleta_escura() {
    QPalette p;
    const QColor fundo(COR_FUNDO);
    const QColor base(0x1d, 0x1e, 0x1e);
    const QColor texto(0xdc, 0xe4, 0xee);
    const QColor acento(COR_ACENTO);
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(COR_CARTAO));
    p.setColor(QPalette::ToolTipBase, QColor(COR_CARTAO));
    p.setColor(QPalette::ToolTipText, texto);
    p.setColor(QPalette::Text, texto);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8f, 0x98));
    // Push buttons do not show this ground, since the style sheet paints them in the accent.
    p.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::ButtonText, texto);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, acento);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5d, 0xad, 0xe2));
    // setColor without a group writes the active, inactive and disabled groups alike, so these
    // greys must come after the general colours or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7f, 0x7f, 0x7f));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7f, 0x7f, 0x7f));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7f, 0x7f, 0x7f));
    return p;
}

QString folha_estilo_escura() {
    // %1 stands in two rules, the button ground and the selected tab, and one argument fills both;
    // %2 is the hover ground.
    return QStringLiteral(
        "QPushButton { background-color: %1; color: white; border: none; border-radius: 6px; padding: 6px 12px; }"
        "QPushButton:hover { background-color: %2; }"
        "QPushButton:disabled { background-color: #3a3a3a; color: #7f7f7f; }"
        "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox { border: 1px solid #565b5e; border-radius: 6px; padding: 4px; }"
        "QTabWidget::pane { border: 1px solid #3a3a3a; border-radius: 6px; }"
        "QTabBar::tab { background: #333333; color: #dce4ee; padding: 6px 12px; border-radius: 6px; margin: 2px; }"
        "QTabBar::tab:selected { background: %1; color: white; }"
        // Qt's own tray balloon (where the desktop shows none of its own) keeps its pale yellow
        // ground; under a style sheet its labels would not take its dark text and would show the
        // palette's light one.
        "QBalloonTip QLabel { color: #000000; background: transparent; }")
        .arg(QString::fromLatin1(COR_ACENTO), QString::fromLatin1(COR_ACENTO_HOVER));
}

void aplicar_tema_escuro(QApplication& app) {
    // Fusion takes its colours from the palette on every platform, whereas native styles may
    // ignore parts of it. The application takes ownership of the style object.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(paleta_escura());
    app.setStyleSheet(folha_estilo_escura());
}

}  // namespace arbenta::gui
