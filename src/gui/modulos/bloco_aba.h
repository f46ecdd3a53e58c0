#pragma once
// The shape of every tab object: built with its tab's frame and the main window.
class QWidget;

namespace arbenta::gui {

class ArbentaApp;

class BlocoAba {
public:
    BlocoAba(QWidget* parent_, ArbentaApp* app_) : parent(parent_), app(app_) {}
    virtual ~BlocoAba() = default;
    BlocoAba(const BlocoAba&) = delete;
    BlocoAba& operator=(const BlocoAba&) = delete;

    QWidget* parent;
    ArbentaApp* app;
};

}  // namespace arbenta::gui
