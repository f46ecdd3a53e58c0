#pragma once
// The "Proc. CSV" tab: the NF-e spreadsheet processor.
#include "gui/modulos/bloco_aba.h"

namespace arbenta::gui {

class BlocoProcessador : public BlocoAba {
public:
    BlocoProcessador(QWidget* parent, ArbentaApp* app);

private:
    void setup_ui();
};

}  // namespace arbenta::gui
