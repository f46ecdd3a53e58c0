#include "gui/comum/interacao_aba.h"

#include "gui/comum/ponte_ui.h"

namespace arbenta::gui {

InteracaoAba::InteracaoAba(std::function<void(const std::string&)> registrar_linha, Dialogos& dialogos, QWidget* dono)
    : registrar_linha_(std::move(registrar_linha)), dialogos_(dialogos), dono_(dono) {}

void InteracaoAba::log(const std::string& mensagem) {
    if (na_thread_ui()) {
        registrar_linha_(mensagem);
        return;
    }
    auto f = registrar_linha_;
    postar_na_ui([f, mensagem] { f(mensagem); });
}

bool InteracaoAba::perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) {
    return executar_na_ui([&] {
        return dialogos_.ok_cancelar(dono_, QString::fromStdString(titulo), QString::fromStdString(texto));
    });
}

bool InteracaoAba::perguntar_sim_nao(const std::string& titulo, const std::string& texto) {
    return executar_na_ui(
        [&] { return dialogos_.sim_nao(dono_, QString::fromStdString(titulo), QString::fromStdString(texto)); });
}

void InteracaoAba::mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) {
    executar_na_ui([&] {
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
