#pragma once
// The "Suporte" and "Sobre" pages: one object for both tabs.
#include "gui/modulos/bloco_aba.h"

#include <QString>

#include <string>

class QWidget;

namespace arbenta::gui {

// The two contact lines of the support page ("E-mail: ..." and "Contato: ..."), from the
// [support] settings; a setting left unset gives nothing after its label.
QString texto_contato_suporte(const std::string& email, const std::string& telefone);

// The text of one column of the about page (0 left, 1 right): numbered groups with their bullets.
QString texto_coluna_sobre(int coluna);

inline constexpr const char* VERSAO_ATUAL = "Versão Atual: 5.6";

// The one tab object that fills two tabs; its BlocoAba frame is the support page's.
class BlocoInformacoes : public BlocoAba {
public:
    BlocoInformacoes(QWidget* tab_suporte, QWidget* tab_sobre, ArbentaApp* app);

    QWidget* tab_suporte;
    QWidget* tab_sobre;

private:
    void setup_suporte();
    void setup_sobre();
};

}  // namespace arbenta::gui
