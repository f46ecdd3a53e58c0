/*
 * Builds the tab once in the constructor, then passes list updates, picks and log clearing on to
 * the company picker and the log box. The only data kept here is the set of util_ values, which
 * the picker's callback fills.
 */
#include "gui/modulos/utilitarios.h"

#include "gui/arbenta_app.h"

namespace arbenta::gui {

BlocoUtilitarios::BlocoUtilitarios(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoUtilitarios::setup_ui() {
    cartoes = montar_aba_trabalho(parent, {QStringLiteral("📝 Log Utilitários:"), PrefixoLog::HoraSeta,
                                           QStringLiteral("1. Selecione a Empresa:"),
                                           QStringLiteral("2. Ferramentas e Atalhos:")});
    caixa_log = cartoes.caixa_log;
    seletor = adicionar_seletor(cartoes.esquerdo, app->lista_empresas, AbaSeletor::Utilitarios, caixa_log);
    // Set before the first atualizar_lista, so the callback is in place once the list is filled.
    // It captures this, so it must not be called after the tab is destroyed.
    seletor->copiar_credenciais = [this](const Empresa& empresa) {
        util_cnpj = campo(empresa, "cnpj");
        util_ie = campo(empresa, "ie");
        util_user = campo(empresa, "usuario");
        util_pass = campo(empresa, "senha");
    };
    atualizar_lista();
}

void BlocoUtilitarios::atualizar_lista() { seletor->atualizar_lista(); }

void BlocoUtilitarios::selecionar(const Empresa& empresa) { seletor->selecionar(empresa); }

void BlocoUtilitarios::limpar_log() { caixa_log->limpar_log(); }

}  // namespace arbenta::gui
