#pragma once
// Framed boxes of the right card: a bold title over the box's own widgets, and the
// "🔑 Credenciais Carregadas:" box of the robot tabs (read-only login, masked password).
#include <QString>

class QFrame;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace arbenta::gui {

// A framed box named `nome` with a bold 12-pixel title; `layout` receives the box's layout, where
// the caller adds the rest.
QFrame* criar_caixa_titulada(const QString& titulo, const QString& nome, QWidget* pai, QVBoxLayout*& layout);

struct CaixaCredenciais {
    QFrame* caixa = nullptr;
    QLineEdit* ent_user = nullptr;  // read-only
    QLineEdit* ent_pass = nullptr;  // read-only, one "*" per character
};

// "Login:" and "Senha:" over two columns, the entries taking the spare width. altura_campos > 0
// fixes the entries' height.
CaixaCredenciais criar_caixa_credenciais(QWidget* pai, int altura_campos = 0);

}  // namespace arbenta::gui
