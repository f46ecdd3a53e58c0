#pragma once
// The "MDF-e" tab: MDF-e consultation of NF-e access keys (BlocoConsulta with the MDF-e profile).
#include "gui/modulos/bloco_consulta.h"

namespace arbenta::gui {

class BlocoMdfe : public BlocoConsulta {
public:
    BlocoMdfe(QWidget* parent, ArbentaApp* app);
};

}  // namespace arbenta::gui
