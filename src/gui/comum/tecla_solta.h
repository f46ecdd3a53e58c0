#pragma once
// Runs a function at every key release in a widget (the search entries rebuild their lists so).
#include <functional>

class QWidget;

namespace arbenta::gui {

// The filter belongs to the widget and goes with it.
void ao_soltar_tecla(QWidget* widget, std::function<void()> acao);

}  // namespace arbenta::gui
