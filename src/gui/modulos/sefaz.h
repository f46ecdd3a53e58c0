#pragma once
// The "SEFAZ (NFe)" tab: NF-e spreadsheet download.
#include "gui/modulos/bloco_aba.h"

namespace arbenta::gui {

class BlocoSefaz : public BlocoAba {
public:
    BlocoSefaz(QWidget* parent, ArbentaApp* app);
    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
private:
    void setup_ui();
};

}  // namespace arbenta::gui
