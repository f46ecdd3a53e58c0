#include "gui/modulos/sefaz.h"

#include "gui/arbenta_app.h"

namespace arbenta::gui {

BlocoSefaz::BlocoSefaz(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoSefaz::setup_ui() {
    cartoes = montar_aba_trabalho(parent, {QStringLiteral("📝 Log Sefaz:"), PrefixoLog::Seta,
                                           QStringLiteral("1. Selecione a Empresa para Login:"),
                                           QStringLiteral("2. Configurações do Robô:")});
    caixa_log = cartoes.caixa_log;
    seletor = adicionar_seletor(cartoes.esquerdo, app->lista_empresas, AbaSeletor::Sefaz, caixa_log);
    seletor->copiar_credenciais = [this](const Empresa& empresa) {
        sefaz_user = campo(empresa, "usuario");
        sefaz_pass = campo(empresa, "senha");
    };
    // The list is filled by the main window once every tab is built.
}

void BlocoSefaz::atualizar_lista() { seletor->atualizar_lista(); }

void BlocoSefaz::selecionar_empresa(const Empresa& empresa) { seletor->selecionar(empresa); }

void BlocoSefaz::limpar_log() { caixa_log->limpar_log(); }

}  // namespace arbenta::gui
