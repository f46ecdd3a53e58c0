#include "gui/comum/tecla_solta.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace arbenta::gui {

namespace {

class FiltroTeclaSolta : public QObject {
public:
    FiltroTeclaSolta(QObject* dono, std::function<void()> acao) : QObject(dono), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::KeyRelease && acao_) acao_();
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<void()> acao_;
};

}  // namespace

void ao_soltar_tecla(QWidget* widget, std::function<void()> acao) {
    widget->installEventFilter(new FiltroTeclaSolta(widget, std::move(acao)));
}

}  // namespace arbenta::gui
