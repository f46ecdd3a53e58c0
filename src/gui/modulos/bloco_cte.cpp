#include "gui/modulos/bloco_cte.h"

namespace arbenta::gui {

BlocoCte::BlocoCte(QWidget* parent_, ArbentaApp* app_) : BlocoComSeletor(parent_, app_) { setup_ui(); }

void BlocoCte::setup_ui() {
    montar_com_seletor({QStringLiteral("📝 Log Consulta CT-e:"), PrefixoLog::Seta, QStringLiteral("1. Selecione a Empresa para Login:"),
                        QStringLiteral("2. Parâmetros da Consulta:")},
                       AbaSeletor::Cte, {&sefaz_user, &sefaz_pass});
}

}  // namespace arbenta::gui
