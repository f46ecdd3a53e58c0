#pragma once
// The "Empresas" tab: the company register.
#include "gui/modulos/bloco_aba.h"

namespace arbenta::gui {

class BlocoEmpresa : public BlocoAba {
public:
    BlocoEmpresa(QWidget* parent, ArbentaApp* app);

private:
    void setup_ui();
};

}  // namespace arbenta::gui
