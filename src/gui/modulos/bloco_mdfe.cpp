#include "gui/modulos/bloco_mdfe.h"

namespace arbenta::gui {

namespace {

constexpr CoresConsulta CORES_MDFE{
    .marcacao = nullptr,
    .separador = "gray",
    .importar = {"#8e44ad"},
    .exportar = {"#16a085"},
    .exportar_pdf = {"#e74c3c"},
    .buscar = {"#3498db"},
};

}  // namespace

BlocoMdfe::BlocoMdfe(QWidget* parent_, ArbentaApp* app_)
    : BlocoConsulta(parent_, app_, consulta::PERFIL_MDFE, CORES_MDFE, AbaSeletor::Mdfe) {}

}  // namespace arbenta::gui
