/*
 * Posts calls to the application object's event queue; without that object, the call is dropped.
 */
#include "gui/comum/ponte_ui.h"

#include <QMetaObject>

namespace arbenta::gui {

void postar_na_ui(std::function<void()> f) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

}  // namespace arbenta::gui
