#include "gui/modulos/bloco_com_seletor.h"

#include "gui/arbenta_app.h"

namespace arbenta::gui {

BlocoComSeletor::BlocoComSeletor(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) {}

void BlocoComSeletor::montar_com_seletor(const DefinicaoAbaTrabalho& definicao, AbaSeletor aba,
                                         DestinoCredenciais destino) {
    cartoes = montar_aba_trabalho(parent, definicao);
    caixa_log = cartoes.caixa_log;
    seletor = adicionar_seletor(cartoes.esquerdo, app->lista_empresas, aba, caixa_log);
    seletor->copiar_credenciais = [destino](const Empresa& empresa) {
        if (destino.cnpj) *destino.cnpj = campo(empresa, "cnpj");
        if (destino.ie) *destino.ie = campo(empresa, "ie");
        if (destino.usuario) *destino.usuario = campo(empresa, "usuario");
        if (destino.senha) *destino.senha = campo(empresa, "senha");
    };
    if (aba == AbaSeletor::Mdfe || aba == AbaSeletor::Cte || aba == AbaSeletor::Utilitarios) atualizar_lista();
}

void BlocoComSeletor::atualizar_lista() { seletor->atualizar_lista(); }

void BlocoComSeletor::limpar_log() { caixa_log->limpar_log(); }

}  // namespace arbenta::gui
