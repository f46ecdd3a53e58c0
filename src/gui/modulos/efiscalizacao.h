#pragma once
// The "e-Fiscalização" tab.
#include "gui/modulos/bloco_aba.h"

namespace arbenta::gui {

class BlocoEfiscalizacao : public BlocoAba {
public:
    BlocoEfiscalizacao(QWidget* parent, ArbentaApp* app);
    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
private:
    void setup_ui();
};

}  // namespace arbenta::gui
