#pragma once
// What a run of the e-Fiscalização tab reaches of its tab (robots::efiscalizacao::AbaEfiscalizacao):
// every call is answered on the UI thread through the tab's bridge, so never after the tab is gone.
#include "gui/comum/interacao_aba.h"
#include "gui/comum/ponte_aba.h"
#include "robots/efiscalizacao/aba_efiscalizacao.h"

namespace arbenta::gui {

class BlocoEfiscalizacao;

class AbaEfiscalizacaoGui : public robots::efiscalizacao::AbaEfiscalizacao {
public:
    // bloco is touched only on the UI thread, while the bridge holds.
    AbaEfiscalizacaoGui(PonteAba ponte, BlocoEfiscalizacao* bloco, InteracaoAba interacao);

    InteracaoUsuario& interacao() override { return interacao_; }
    void mostrar_carregamento(const std::string& mensagem) override;
    void atualizar_carregamento(const std::string& mensagem) override;
    void fechar_carregamento() override;
    bool minimizar_pos_login() override;

private:
    PonteAba ponte_;
    BlocoEfiscalizacao* bloco_;
    InteracaoAba interacao_;
};

}  // namespace arbenta::gui
