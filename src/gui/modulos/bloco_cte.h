#pragma once
// The "CT-e" tab: CT-e consultation of NF-e access keys (BlocoConsulta with the CT-e profile).
#include "gui/modulos/bloco_consulta.h"

namespace arbenta::gui {

class BlocoCte : public BlocoConsulta {
public:
    BlocoCte(QWidget* parent, ArbentaApp* app);
};

}  // namespace arbenta::gui
