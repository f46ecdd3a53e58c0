#pragma once
// Runs a function at every key release in a widget (the search entries rebuild their lists so).
#include <functional>
#include <string>

class QKeyEvent;
class QWidget;

namespace arbenta::gui {

// The filter belongs to the widget and goes with it.
void ao_soltar_tecla(QWidget* widget, std::function<void()> acao);

// The name under which the typing masks know a key: "BackSpace" and "Delete" for the deleting
// keys, otherwise the key's own text.
std::string nome_tecla(const QKeyEvent& evento);

// Runs acao with the released key's name at every key release in a widget.
void ao_soltar_tecla_nomeada(QWidget* widget, std::function<void(const std::string&)> acao);

}  // namespace arbenta::gui
