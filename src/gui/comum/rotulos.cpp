/*
 * Changes a copy of the widget's current font, so family and other attributes survive.
 */
#include "gui/comum/rotulos.h"

#include <QFont>
#include <QLabel>

namespace arbenta::gui {

void definir_fonte(QWidget* widget, int tamanho, bool negrito) {
    QFont fonte = widget->font();
    fonte.setBold(negrito);
    // setPixelSize() needs a positive value; 0 or less keeps the current size.
    if (tamanho > 0) fonte.setPixelSize(tamanho);
    widget->setFont(fonte);
}

QLabel* criar_rotulo(const QString& texto, int tamanho, bool negrito, QWidget* pai) {
    auto* rotulo = new QLabel(texto, pai);
    definir_fonte(rotulo, tamanho, negrito);
    return rotulo;
}

}  // namespace arbenta::gui
