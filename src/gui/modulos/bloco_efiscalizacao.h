#pragma once
// The "e-Fiscalização" tab.
#include "gui/modulos/bloco_com_seletor.h"

#include <string>

namespace arbenta::gui {

// The layout, the picker, empresa_selecionada(), atualizar_lista(), log_msg() and limpar_log()
// come from BlocoComSeletor.
class BlocoEfiscalizacao : public BlocoComSeletor {
public:
    BlocoEfiscalizacao(QWidget* parent, ArbentaApp* app);
    // Picks a copy of the record (label, credentials, log line).
    void selecionar(const Empresa& empresa) { seletor->selecionar(empresa); }

    // The picked company's login and password.
    std::string efisc_user;
    std::string efisc_pass;

private:
    void setup_ui();
};

}  // namespace arbenta::gui
