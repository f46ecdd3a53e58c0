#pragma once
// The "Utilitários" tab: portal services, folder shortcuts, quick links.
#include "gui/modulos/bloco_aba.h"

namespace arbenta::gui {

class BlocoUtilitarios : public BlocoAba {
public:
    BlocoUtilitarios(QWidget* parent, ArbentaApp* app);
    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
private:
    void setup_ui();
};

}  // namespace arbenta::gui
