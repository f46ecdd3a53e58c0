#include "gui/modulos/sefaz.h"

namespace arbenta::gui {

BlocoSefaz::BlocoSefaz(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoSefaz::setup_ui() {}

void BlocoSefaz::atualizar_lista() {}
}  // namespace arbenta::gui
