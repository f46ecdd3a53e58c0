/*
 * Binds the shared consultation tab to its CT-e profile and selector.
 */
#include "gui/modulos/bloco_cte.h"

namespace arbenta::gui {

BlocoCte::BlocoCte(QWidget* parent_, ArbentaApp* app_) : BlocoConsulta(parent_, app_, consulta::PERFIL_CTE, AbaSeletor::Cte) {}

}  // namespace arbenta::gui
