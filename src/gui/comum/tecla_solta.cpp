/*
 * Watches widgets through an event filter that calls a stored function on each key release. Both
 * public installers share this filter and differ in whether the function receives the key's name.
 */
#include "gui/comum/tecla_solta.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>
#include <QWidget>

namespace arbenta::gui {

namespace {

class FiltroTeclaSolta : public QObject {
public:
    FiltroTeclaSolta(QObject* dono, std::function<void(const QKeyEvent&)> acao)
        : QObject(dono), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // The action runs before the widget handles the release, but the text typed on the press
        // is already in place. The event is then passed on, not consumed.
        if (evento->type() == QEvent::KeyRelease && acao_) acao_(*static_cast<QKeyEvent*>(evento));
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<void(const QKeyEvent&)> acao_;
};

}  // namespace

void ao_soltar_tecla(QWidget* widget, std::function<void()> acao) {
    widget->installEventFilter(new FiltroTeclaSolta(widget, [acao = std::move(acao)](const QKeyEvent&) { acao(); }));
}

std::string nome_tecla(const QKeyEvent& evento) {
    switch (evento.key()) {
        case Qt::Key_Backspace: return "BackSpace";
        case Qt::Key_Delete: return "Delete";
        // Qt's own names for the two keys above are "Backspace" and "Del", hence the separate
        // cases. Letters come out in upper case whatever Shift does: the A key gives "A".
        default: return QKeySequence(evento.key()).toString().toStdString();
    }
}

void ao_soltar_tecla_nomeada(QWidget* widget, std::function<void(const std::string&)> acao) {
    widget->installEventFilter(new FiltroTeclaSolta(
        widget, [acao = std::move(acao)](const QKeyEvent& evento) { acao(nome_tecla(evento)); }));
}

}  // namespace arbenta::gui
