#include "gui/modulos/bloco_efiscalizacao.h"

namespace arbenta::gui {

BlocoEfiscalizacao::BlocoEfiscalizacao(QWidget* parent_, ArbentaApp* app_) : BlocoComSeletor(parent_, app_) { setup_ui(); }

void BlocoEfiscalizacao::setup_ui() {
    montar_com_seletor({QStringLiteral("📝 Log e-Fiscalização:"), PrefixoLog::Seta, QStringLiteral("1. Selecione a Empresa para Login:"),
                        QStringLiteral("2. Opções do Módulo:")},
                       AbaSeletor::Efiscalizacao, {&efisc_user, &efisc_pass});
}

}  // namespace arbenta::gui
