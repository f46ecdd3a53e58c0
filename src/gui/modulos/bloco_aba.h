#pragma once
// The shape of every tab object: built with its tab's frame and the main window. Its workers
// reach the UI thread through ponte(), whose context lives exactly as long as the tab object.
#include "gui/comum/ponte_aba.h"

#include <QObject>

class QWidget;

namespace arbenta::gui {

class ArbentaApp;

class BlocoAba {
public:
    BlocoAba(QWidget* parent_, ArbentaApp* app_) : parent(parent_), app(app_) {}
    // Nothing more reaches the tab from its workers; what is still queued is dropped.
    virtual ~BlocoAba() { ponte_.desligar(); }
    BlocoAba(const BlocoAba&) = delete;
    BlocoAba& operator=(const BlocoAba&) = delete;

    QWidget* parent;
    ArbentaApp* app;

    const PonteAba& ponte() const { return ponte_; }
    // The tab's own QObject: the context of its connections, gone with the tab.
    QObject* contexto() { return &contexto_; }

private:
    QObject contexto_;
    PonteAba ponte_{&contexto_};
};

}  // namespace arbenta::gui
