#include "gui/modulos/cte.h"

namespace arbenta::gui {

BlocoCte::BlocoCte(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoCte::setup_ui() {}

void BlocoCte::atualizar_lista() {}
}  // namespace arbenta::gui
