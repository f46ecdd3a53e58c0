/*
 * Constructs the tab's block over BlocoAba and runs setup_ui once.
 */
#include "gui/modulos/processador.h"

namespace arbenta::gui {

BlocoProcessador::BlocoProcessador(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoProcessador::setup_ui() {}

}  // namespace arbenta::gui
