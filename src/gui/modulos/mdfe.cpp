/*
 * Builds the MDF-e tab from the shared two-card layout. The selector, fed from
 * app->lista_empresas, reports picks to this block, which keeps the login and password; the
 * block's public methods only forward to the selector or the log box.
 */
#include "gui/modulos/mdfe.h"

#include "gui/arbenta_app.h"

namespace arbenta::gui {

BlocoMdfe::BlocoMdfe(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoMdfe::setup_ui() {
    cartoes = montar_aba_trabalho(parent, {QStringLiteral("📝 Log Consulta MDF-e:"), PrefixoLog::Seta,
                                           QStringLiteral("1. Selecione a Empresa para Login:"),
                                           QStringLiteral("2. Parâmetros da Consulta:")});
    caixa_log = cartoes.caixa_log;
    seletor = adicionar_seletor(cartoes.esquerdo, app->lista_empresas, AbaSeletor::Mdfe, caixa_log);
    // Assigned before the list is filled, so the handler is in place for the first pick.
    seletor->copiar_credenciais = [this](const Empresa& empresa) {
        sefaz_user = campo(empresa, "usuario");
        sefaz_pass = campo(empresa, "senha");
    };
    atualizar_lista();
}

void BlocoMdfe::atualizar_lista() { seletor->atualizar_lista(); }

void BlocoMdfe::selecionar_empresa(const Empresa& empresa) { seletor->selecionar(empresa); }

void BlocoMdfe::limpar_log() { caixa_log->limpar_log(); }

}  // namespace arbenta::gui
