#include "gui/comum/campo_senha.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace arbenta::gui {

namespace {

// The style's own look, with "*" as the mask character of a password field.
class EstiloSenha : public QProxyStyle {
public:
    int styleHint(StyleHint dica, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override {
        if (dica == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(dica, opcao, widget, retorno);
    }
};

}  // namespace

void mascarar_senha(QLineEdit* campo) {
    auto* estilo = new EstiloSenha();
    estilo->setParent(campo);
    campo->setStyle(estilo);
    // Set after the style: the entry takes its mask character when the echo mode is set.
    campo->setEchoMode(QLineEdit::Password);
}

}  // namespace arbenta::gui
