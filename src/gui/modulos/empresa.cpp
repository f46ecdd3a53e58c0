/*
 * Builds the tab on BlocoAba, with an empty setup_ui.
 */
#include "gui/modulos/empresa.h"

namespace arbenta::gui {

BlocoEmpresa::BlocoEmpresa(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoEmpresa::setup_ui() {}

}  // namespace arbenta::gui
