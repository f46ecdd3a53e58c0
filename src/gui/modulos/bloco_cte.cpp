#include "gui/modulos/bloco_cte.h"

namespace arbenta::gui {

namespace {

constexpr CoresConsulta CORES_CTE{
    .marcacao = "#3498db",
    .separador = "#34495e",
    .importar = {"#34495e", "#2c3e50"},
    .exportar = {"#34495e", "#2c3e50"},
    .exportar_pdf = {"#27ae60", "#2ecc71"},
    .buscar = {"#2c3e50", "#34495e"},
};

}  // namespace

BlocoCte::BlocoCte(QWidget* parent_, ArbentaApp* app_)
    : BlocoConsulta(parent_, app_, consulta::PERFIL_CTE, CORES_CTE, AbaSeletor::Cte) {}

}  // namespace arbenta::gui
