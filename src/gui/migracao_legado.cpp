#include "gui/arbenta_app.h"

namespace arbenta::gui {

void ArbentaApp::verificar_e_migrar_dados_legado() {}

void ArbentaApp::migrar_dados_legado_interface() {}

}  // namespace arbenta::gui
