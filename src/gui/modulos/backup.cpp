/*
 * Constructs the tab on BlocoAba; its frame-building step adds no widgets.
 */
#include "gui/modulos/backup.h"

namespace arbenta::gui {

ModuloBackup::ModuloBackup(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { criar_frame_backup(); }

void ModuloBackup::criar_frame_backup() {}

}  // namespace arbenta::gui
