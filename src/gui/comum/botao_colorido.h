#pragma once
// A push button in a colour of its own (the tab's action colours), darker under the mouse unless
// a colour for the mouse is given.
class QPushButton;
class QString;
class QWidget;

namespace arbenta::gui {

QPushButton* criar_botao_colorido(const QString& texto, const char* cor, QWidget* pai, const char* cor_hover = nullptr);

}  // namespace arbenta::gui
