#include "gui/modulos/bloco_utilitarios.h"

namespace arbenta::gui {

BlocoUtilitarios::BlocoUtilitarios(QWidget* parent_, ArbentaApp* app_) : BlocoComSeletor(parent_, app_) { setup_ui(); }

void BlocoUtilitarios::setup_ui() {
    montar_com_seletor({QStringLiteral("📝 Log Utilitários:"), PrefixoLog::HoraSeta, QStringLiteral("1. Selecione a Empresa:"),
                        QStringLiteral("2. Ferramentas e Atalhos:")},
                       AbaSeletor::Utilitarios, {&util_user, &util_pass, &util_cnpj, &util_ie});
}

}  // namespace arbenta::gui
