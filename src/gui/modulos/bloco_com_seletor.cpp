/*
 * Builds the frame shared by the tabs with a company picker and links a pick to the tab's
 * credential variables. montar_com_seletor has to run first, since the other methods use the
 * cards, log box or picker it creates.
 */
#include "gui/modulos/bloco_com_seletor.h"

#include "gui/arbenta_app.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace arbenta::gui {

BlocoComSeletor::BlocoComSeletor(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) {}

void BlocoComSeletor::montar_com_seletor(const DefinicaoAbaTrabalho& definicao, AbaSeletor aba,
                                         DestinoCredenciais destino, const std::function<void()>& antes_do_seletor) {
    cartoes = montar_aba_trabalho(parent, definicao);
    caixa_log = cartoes.caixa_log;
    // Runs once the cards exist, because the callback adds its widgets to the left one, and before
    // the picker so that they sit above it.
    if (antes_do_seletor) antes_do_seletor();
    seletor = adicionar_seletor(cartoes.esquerdo, app->lista_empresas(), aba, caixa_log);
    // Null targets are skipped. The credentials box is looked up at each pick, so one added after
    // this point is filled too; the strings pointed to must outlive the picker.
    seletor->copiar_credenciais = [this, destino](const Empresa& empresa) {
        if (destino.cnpj) *destino.cnpj = campo(empresa, "cnpj");
        if (destino.ie) *destino.ie = campo(empresa, "ie");
        if (destino.usuario) *destino.usuario = campo(empresa, "usuario");
        if (destino.senha) *destino.senha = campo(empresa, "senha");
        if (credenciais.ent_user && destino.usuario) credenciais.ent_user->setText(QString::fromStdString(*destino.usuario));
        if (credenciais.ent_pass && destino.senha) credenciais.ent_pass->setText(QString::fromStdString(*destino.senha));
    };
    if (aba == AbaSeletor::Mdfe || aba == AbaSeletor::Cte || aba == AbaSeletor::Utilitarios) atualizar_lista();
}

void BlocoComSeletor::adicionar_credenciais(int altura_campos) {
    credenciais = criar_caixa_credenciais(cartoes.direito.frame, altura_campos);
    cartoes.direito.layout->addWidget(credenciais.caixa);
}

InteracaoAba BlocoComSeletor::criar_interacao() const {
    return InteracaoAba(ponte(), caixa_log->registrador(), app->dialogos(), app);
}

void BlocoComSeletor::atualizar_lista() { seletor->atualizar_lista(); }

void BlocoComSeletor::limpar_log() { caixa_log->limpar_log(); }

}  // namespace arbenta::gui
