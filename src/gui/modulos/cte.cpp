/*
 * Sets up a work tab whose company picker feeds a login and password pair. Picking a record runs
 * copiar_credenciais, which copies both values into the tab; the remaining methods pass straight
 * on to the picker or the log box.
 */
#include "gui/modulos/cte.h"

#include "gui/arbenta_app.h"

namespace arbenta::gui {

BlocoCte::BlocoCte(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoCte::setup_ui() {
    cartoes = montar_aba_trabalho(parent, {QStringLiteral("📝 Log Consulta CT-e:"), PrefixoLog::Seta,
                                           QStringLiteral("1. Selecione a Empresa para Login:"),
                                           QStringLiteral("2. Parâmetros da Consulta:")});
    caixa_log = cartoes.caixa_log;
    seletor = adicionar_seletor(cartoes.esquerdo, app->lista_empresas, AbaSeletor::Cte, caixa_log);
    seletor->copiar_credenciais = [this](const Empresa& empresa) {
        sefaz_user = campo(empresa, "usuario");
        sefaz_pass = campo(empresa, "senha");
    };
    // This goes through seletor, so it must come after the picker has been created.
    atualizar_lista();
}

void BlocoCte::atualizar_lista() { seletor->atualizar_lista(); }

void BlocoCte::selecionar_empresa(const Empresa& empresa) { seletor->selecionar(empresa); }

void BlocoCte::limpar_log() { caixa_log->limpar_log(); }

}  // namespace arbenta::gui
