#pragma once
// The "Utilitários" tab: portal services, folder shortcuts, quick links.
#include "gui/modulos/bloco_com_seletor.h"

#include <string>

namespace arbenta::gui {

// The layout, the picker, empresa_selecionada(), atualizar_lista(), log_msg() and limpar_log()
// come from BlocoComSeletor.
class BlocoUtilitarios : public BlocoComSeletor {
public:
    BlocoUtilitarios(QWidget* parent, ArbentaApp* app);
    // Picks a copy of the record (label, credentials, log line).
    void selecionar(const Empresa& empresa) { seletor->selecionar(empresa); }

    // The picked company's values for the services (shown in no widget).
    std::string util_cnpj;
    std::string util_ie;
    std::string util_user;
    std::string util_pass;

private:
    void setup_ui();
};

}  // namespace arbenta::gui
