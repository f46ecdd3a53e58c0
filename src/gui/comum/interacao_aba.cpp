/*
 * Carries a worker's questions and notices to the user. Questions and boxes go through the
 * bridge's executar and log lines through the function given at construction.
 */
#include "gui/comum/interacao_aba.h"

namespace arbenta::gui {

// The dialogs and the window are not owned, so both must outlive this object.
InteracaoAba::InteracaoAba(PonteAba ponte, std::function<void(const std::string&)> registrar_linha, Dialogos& dialogos,
                           QWidget* dono)
    : ponte_(std::move(ponte)), registrar_linha_(std::move(registrar_linha)), dialogos_(dialogos), dono_(dono) {}

void InteracaoAba::log(const std::string& mensagem) { registrar_linha_(mensagem); }

bool InteracaoAba::perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) {
    // The texts are captured by reference, which holds because executar waits for the answer. An
    // empty result means that no answer came and counts as false.
    return ponte_
        .executar([&] { return dialogos_.ok_cancelar(dono_, QString::fromStdString(titulo), QString::fromStdString(texto)); })
        .value_or(false);
}

bool InteracaoAba::perguntar_sim_nao(const std::string& titulo, const std::string& texto) {
    return ponte_
        .executar([&] { return dialogos_.sim_nao(dono_, QString::fromStdString(titulo), QString::fromStdString(texto)); })
        .value_or(false);
}

void InteracaoAba::mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) {
    // The result is ignored: a box that could not be shown is not reported to the caller.
    ponte_.executar([&] {
        const QString t = QString::fromStdString(titulo);
        const QString m = QString::fromStdString(texto);
        switch (tipo) {
            case TipoCaixa::Info: dialogos_.informacao(dono_, t, m); break;
            case TipoCaixa::Aviso: dialogos_.aviso(dono_, t, m); break;
            case TipoCaixa::Erro: dialogos_.erro(dono_, t, m); break;
        }
    });
}

}  // namespace arbenta::gui
