#pragma once
// The window "Selecionar Backup para Restauração": one radio button per offered copy, newest
// first, none chosen at first; the tab decides what "✅ Restaurar Selecionado" does.
#include "core/backup/copias.h"

#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace arbenta::gui {

class JanelaRestauracao : public QDialog {
public:
    JanelaRestauracao(QWidget* dono, std::vector<backup::CopiaBackup> copias);

    // The chosen copy, or nullptr when no button is chosen.
    const backup::CopiaBackup* copia_escolhida() const;

    // Run by "✅ Restaurar Selecionado".
    std::function<void()> ao_restaurar;

    std::vector<QRadioButton*> opcoes;
    QPushButton* btn_restaurar = nullptr;
    QPushButton* btn_cancelar = nullptr;

private:
    std::vector<backup::CopiaBackup> copias_;
    QButtonGroup* grupo_ = nullptr;
};

}  // namespace arbenta::gui
