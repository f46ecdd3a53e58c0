/*
 * Keeps two page widgets and the application pointer together, then calls both page setups, whose
 * bodies are empty.
 */
#include "gui/modulos/informacoes.h"

namespace arbenta::gui {

BlocoInformacoes::BlocoInformacoes(QWidget* tab_suporte_, QWidget* tab_sobre_, ArbentaApp* app_)
    : tab_suporte(tab_suporte_), tab_sobre(tab_sobre_), app(app_) {
    setup_suporte();
    setup_sobre();
}

void BlocoInformacoes::setup_suporte() {}
void BlocoInformacoes::setup_sobre() {}

}  // namespace arbenta::gui
