#pragma once
// The "CT-e" tab: CT-e consultation of NF-e access keys.
#include "gui/modulos/bloco_com_seletor.h"

#include <string>

namespace arbenta::gui {

// The layout, the picker, selecionar_empresa(), empresa_selecionada(), atualizar_lista(), log_msg()
// and limpar_log() come from BlocoComSeletor. On the first pick and on a pick with another CNPJ the picker calls
// seletor->limpar_chave (set it once the key field and the result box exist) and logs the
// clearing line; a limpar_log() that also empties the result box overrides the base's.
class BlocoCte : public BlocoComSeletor {
public:
    BlocoCte(QWidget* parent, ArbentaApp* app);
    // The picked company's login and password, shown read-only by the tab.
    std::string sefaz_user;
    std::string sefaz_pass;

private:
    void setup_ui();
};

}  // namespace arbenta::gui
