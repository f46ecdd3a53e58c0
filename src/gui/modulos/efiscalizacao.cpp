/*
 * Lays out a work tab with a log box and a company picker, and keeps the login and password of the
 * picked record. The picker calls back into the tab through copiar_credenciais, and the public
 * methods simply forward to the picker or the log.
 */
#include "gui/modulos/efiscalizacao.h"

#include "gui/arbenta_app.h"

namespace arbenta::gui {

BlocoEfiscalizacao::BlocoEfiscalizacao(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoEfiscalizacao::setup_ui() {
    cartoes = montar_aba_trabalho(parent, {QStringLiteral("📝 Log e-Fiscalização:"), PrefixoLog::Seta,
                                           QStringLiteral("1. Selecione a Empresa para Login:"),
                                           QStringLiteral("2. Opções do Módulo:")});
    caixa_log = cartoes.caixa_log;
    seletor = adicionar_seletor(cartoes.esquerdo, app->lista_empresas, AbaSeletor::Efiscalizacao, caixa_log);
    // The callback captures this and writes its members, so a new pick overwrites the earlier
    // pair.
    seletor->copiar_credenciais = [this](const Empresa& empresa) {
        efisc_user = campo(empresa, "usuario");
        efisc_pass = campo(empresa, "senha");
    };
    // The list is filled by the main window once every tab is built.
}

void BlocoEfiscalizacao::atualizar_lista() { seletor->atualizar_lista(); }

void BlocoEfiscalizacao::selecionar(const Empresa& empresa) { seletor->selecionar(empresa); }

void BlocoEfiscalizacao::limpar_log() { caixa_log->limpar_log(); }

}  // namespace arbenta::gui
