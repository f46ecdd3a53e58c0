#pragma once
// The program's InteracaoUsuario for a tab: log lines go to the tab's log box and boxes to the
// dialogs, both on the UI thread; a worker waits for the user's answer.
#include "core/interacao.h"
#include "gui/comum/dialogos.h"

#include <functional>
#include <string>

class QWidget;

namespace arbenta::gui {

class InteracaoAba : public InteracaoUsuario {
public:
    // registrar_linha runs on the UI thread for each log line.
    InteracaoAba(std::function<void(const std::string&)> registrar_linha, Dialogos& dialogos, QWidget* dono);

    void log(const std::string& mensagem) override;
    bool perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) override;
    bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) override;
    void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) override;

private:
    std::function<void(const std::string&)> registrar_linha_;
    Dialogos& dialogos_;
    QWidget* dono_;
};

}  // namespace arbenta::gui
