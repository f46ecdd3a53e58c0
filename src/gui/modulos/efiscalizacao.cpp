#include "gui/modulos/efiscalizacao.h"

namespace arbenta::gui {

BlocoEfiscalizacao::BlocoEfiscalizacao(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoEfiscalizacao::setup_ui() {}

void BlocoEfiscalizacao::atualizar_lista() {}
}  // namespace arbenta::gui
