#include "gui/comum/ponte_aba.h"

#include <QMetaObject>

namespace arbenta::gui {

PonteAba::PonteAba(QObject* contexto) : estado_(std::make_shared<Estado>()) { estado_->contexto = contexto; }

bool PonteAba::postar(std::function<void()> f) const {
    // Held while queuing, so that the context cannot start going away in between: desligar()
    // takes the same lock on the UI thread before the context is destroyed.
    std::lock_guard l(estado_->mutex);
    if (!estado_->contexto) return false;
    QMetaObject::invokeMethod(estado_->contexto, std::move(f), Qt::QueuedConnection);
    return true;
}

void PonteAba::desligar() const {
    std::lock_guard l(estado_->mutex);
    estado_->contexto = nullptr;
}

bool PonteAba::ligada() const {
    std::lock_guard l(estado_->mutex);
    return estado_->contexto != nullptr;
}

}  // namespace arbenta::gui
