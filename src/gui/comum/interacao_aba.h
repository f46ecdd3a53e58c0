#pragma once
// The program's InteracaoUsuario for a tab: log lines go to the tab's log box and boxes to the
// dialogs, both on the UI thread; a worker waits for the user's answer. Once the tab is gone a
// question is answered Cancel / no and a box is skipped.
#include "core/interacao.h"
#include "gui/comum/dialogos.h"
#include "gui/comum/ponte_aba.h"

#include <functional>
#include <string>

class QWidget;

namespace arbenta::gui {

class InteracaoAba : public InteracaoUsuario {
public:
    // registrar_linha: the log box's registrador() (callable from any thread). dono: the window
    // that owns the boxes (the main window, which outlives the tabs).
    InteracaoAba(PonteAba ponte, std::function<void(const std::string&)> registrar_linha, Dialogos& dialogos,
                 QWidget* dono);

    void log(const std::string& mensagem) override;
    bool perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) override;
    bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) override;
    void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) override;

private:
    PonteAba ponte_;
    std::function<void(const std::string&)> registrar_linha_;
    Dialogos& dialogos_;
    QWidget* dono_;
};

}  // namespace arbenta::gui
