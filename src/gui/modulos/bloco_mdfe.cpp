/*
 * Binds the shared consultation tab to the MDF-e profile and selector.
 */
#include "gui/modulos/bloco_mdfe.h"

namespace arbenta::gui {

BlocoMdfe::BlocoMdfe(QWidget* parent_, ArbentaApp* app_)
    : BlocoConsulta(parent_, app_, consulta::PERFIL_MDFE, AbaSeletor::Mdfe) {}

}  // namespace arbenta::gui
