#include "gui/modulos/bloco_mdfe.h"

namespace arbenta::gui {

BlocoMdfe::BlocoMdfe(QWidget* parent_, ArbentaApp* app_) : BlocoComSeletor(parent_, app_) { setup_ui(); }

void BlocoMdfe::setup_ui() {
    montar_com_seletor({QStringLiteral("📝 Log Consulta MDF-e:"), PrefixoLog::Seta, QStringLiteral("1. Selecione a Empresa para Login:"),
                        QStringLiteral("2. Parâmetros da Consulta:")},
                       AbaSeletor::Mdfe, {&sefaz_user, &sefaz_pass});
}

}  // namespace arbenta::gui
