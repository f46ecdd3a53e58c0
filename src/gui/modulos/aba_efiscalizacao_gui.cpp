#include "gui/modulos/aba_efiscalizacao_gui.h"

#include "gui/modulos/bloco_efiscalizacao.h"

#include <QString>

#include <utility>

namespace arbenta::gui {

AbaEfiscalizacaoGui::AbaEfiscalizacaoGui(PonteAba ponte, BlocoEfiscalizacao* bloco, InteracaoAba interacao)
    : ponte_(std::move(ponte)), bloco_(bloco), interacao_(std::move(interacao)) {}

// Each step is queued once, straight to the window's own step, so that the steps, the log lines
// and the boxes reach the UI thread in the order the worker called them.
void AbaEfiscalizacaoGui::mostrar_carregamento(const std::string& mensagem) {
    ponte_.postar([b = bloco_, m = QString::fromStdString(mensagem)] { b->_criar_tela_carregamento(m); });
}

void AbaEfiscalizacaoGui::atualizar_carregamento(const std::string& mensagem) {
    ponte_.postar([b = bloco_, m = QString::fromStdString(mensagem)] { b->_mudar_mensagem_carregamento(m); });
}

void AbaEfiscalizacaoGui::fechar_carregamento() {
    ponte_.postar([b = bloco_] { b->_fechar_tela_carregamento(); });
}

bool AbaEfiscalizacaoGui::minimizar_pos_login() {
    return ponte_.executar([b = bloco_] { return b->minimizar_pos_login(); }).value_or(false);
}

}  // namespace arbenta::gui
