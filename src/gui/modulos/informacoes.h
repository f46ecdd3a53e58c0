#pragma once
// The "Suporte" and "Sobre" pages: one object for both tabs.
#include <QString>

class QWidget;

namespace arbenta::gui {

class ArbentaApp;

// The two contact lines of the support page ("E-mail: ..." and "Contato: ..."), from the
// [support] settings; a setting left unset gives nothing after its label.
QString texto_contato_suporte(const std::string& email, const std::string& telefone);

// The text of one column of the about page (0 left, 1 right): numbered groups with their bullets.
QString texto_coluna_sobre(int coluna);

inline constexpr const char* VERSAO_ATUAL = "Versão Atual: 5.6";

class BlocoInformacoes {
public:
    BlocoInformacoes(QWidget* tab_suporte, QWidget* tab_sobre, ArbentaApp* app);

    QWidget* tab_suporte;
    QWidget* tab_sobre;
    ArbentaApp* app;

private:
    void setup_suporte();
    void setup_sobre();
};

}  // namespace arbenta::gui
