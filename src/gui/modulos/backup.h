#pragma once
// The "Backup" tab: manual copies, restore, and the backup scheduler.
#include "gui/modulos/bloco_aba.h"

namespace arbenta::gui {

class ModuloBackup : public BlocoAba {
public:
    ModuloBackup(QWidget* parent, ArbentaApp* app);

private:
    void criar_frame_backup();
};

}  // namespace arbenta::gui
