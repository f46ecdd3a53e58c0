#pragma once
// Labels and fonts of the tabs: sizes in pixels, as the shared pieces use them.
#include <QString>

class QLabel;
class QWidget;

namespace arbenta::gui {

// Sets a widget's font to bold or regular, and to tamanho pixels when tamanho > 0.
void definir_fonte(QWidget* widget, int tamanho, bool negrito);

// A label with that font (left-aligned, as Qt lays labels out by default).
QLabel* criar_rotulo(const QString& texto, int tamanho, bool negrito, QWidget* pai);

}  // namespace arbenta::gui
