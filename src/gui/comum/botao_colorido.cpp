/*
 * Makes a push button whose normal, hover and disabled colours come from a style sheet of its own.
 */
#include "gui/comum/botao_colorido.h"

#include <QColor>
#include <QPushButton>
#include <QString>

namespace arbenta::gui {

QPushButton* criar_botao_colorido(const QString& texto, const char* cor, QWidget* pai, const char* cor_hover) {
    auto* botao = new QPushButton(texto, pai);
    const QColor base(QString::fromLatin1(cor));
    // An empty cor_hover counts as none. darker(125) divides the brightness by 1.25, so a value of
    // 250 becomes 200.
    const QColor sob_mouse = cor_hover && *cor_hover ? QColor(QString::fromLatin1(cor_hover)) : base.darker(125);
    botao->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }"
                                        "QPushButton:hover { background-color: %2; }"
                                        "QPushButton:disabled { background-color: #3a3a3a; color: #7f7f7f; }")
                             .arg(base.name(), sob_mouse.name()));
    return botao;
}

}  // namespace arbenta::gui
