#pragma once
// The "CT-e" tab: CT-e consultation of NF-e access keys.
#include "gui/modulos/bloco_aba.h"

namespace arbenta::gui {

class BlocoCte : public BlocoAba {
public:
    BlocoCte(QWidget* parent, ArbentaApp* app);
    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
private:
    void setup_ui();
};

}  // namespace arbenta::gui
