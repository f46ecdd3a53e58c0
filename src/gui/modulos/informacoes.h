#pragma once
// The "Suporte" and "Sobre" pages: one object for both tabs.
class QWidget;

namespace arbenta::gui {

class ArbentaApp;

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
