#include "gui/modulos/utilitarios.h"

namespace arbenta::gui {

BlocoUtilitarios::BlocoUtilitarios(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoUtilitarios::setup_ui() {}

void BlocoUtilitarios::atualizar_lista() {}
}  // namespace arbenta::gui
