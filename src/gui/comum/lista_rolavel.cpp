#include "gui/comum/lista_rolavel.h"

#include <QVBoxLayout>

namespace arbenta::gui {

ListaRolavel::ListaRolavel(QWidget* parent) : QScrollArea(parent), conteudo_(new QWidget()) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    layout_ = new QVBoxLayout(conteudo_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addStretch(1);  // keeps the items at the top
    setWidget(conteudo_);
}

void ListaRolavel::limpar() {
    while (layout_->count() > 1) {
        QLayoutItem* item = layout_->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Later, not now: the click that caused the rebuild may come from one of these.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void ListaRolavel::adicionar(QWidget* widget) { layout_->insertWidget(layout_->count() - 1, widget); }

std::vector<QWidget*> ListaRolavel::itens() const {
    std::vector<QWidget*> r;
    for (int i = 0; i < layout_->count() - 1; ++i) {
        if (QWidget* w = layout_->itemAt(i)->widget()) r.push_back(w);
    }
    return r;
}

}  // namespace arbenta::gui
