#pragma once
// A push button in a colour of its own (the tab's action colours), in cor_hover under the mouse
// (by default a darker shade of cor).
class QPushButton;
class QString;
class QWidget;

namespace arbenta::gui {

// A button's colour and its colour under the mouse (nullptr: a darker shade of the colour).
struct CorBotao {
    const char* cor;
    const char* hover = nullptr;
};

QPushButton* criar_botao_colorido(const QString& texto, const char* cor, QWidget* pai, const char* cor_hover = nullptr);

}  // namespace arbenta::gui
