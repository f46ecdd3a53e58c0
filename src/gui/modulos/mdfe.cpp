#include "gui/modulos/mdfe.h"

namespace arbenta::gui {

BlocoMdfe::BlocoMdfe(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoMdfe::setup_ui() {}

void BlocoMdfe::atualizar_lista() {}
}  // namespace arbenta::gui
