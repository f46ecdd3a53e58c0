#pragma once
// The "MDF-e" tab: MDF-e consultation of NF-e access keys.
#include "gui/modulos/bloco_aba.h"

namespace arbenta::gui {

class BlocoMdfe : public BlocoAba {
public:
    BlocoMdfe(QWidget* parent, ArbentaApp* app);
    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
private:
    void setup_ui();
};

}  // namespace arbenta::gui
