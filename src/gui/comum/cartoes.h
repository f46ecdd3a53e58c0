#pragma once
// The layout of the working tabs: the log strip at the foot and, above it, two bordered cards
// side by side, each headed by "QUORVANE" and a numbered step title.
#include "gui/comum/caixa_log.h"

#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace arbenta::gui {

struct DefinicaoAbaTrabalho {
    QString titulo_log;        // "📝 Log Sefaz:"
    PrefixoLog prefixo = PrefixoLog::Seta;
    QString titulo_esquerdo;   // "1. Selecione a Empresa para Login:"
    QString titulo_direito;    // "2. Configurações do Robô:"
    int tamanho_titulos = 0;   // pixel size of the step titles; 0 keeps the default size
};

// One card: the frame and the layout where the tab goes on adding its widgets, under the two
// headings. When nothing the tab adds takes the spare height, end with layout->addStretch(1) so
// that the headings stay at the top.
struct Cartao {
    QFrame* frame = nullptr;
    QVBoxLayout* layout = nullptr;
    QLabel* titulo = nullptr;
};

struct AbaTrabalho {
    CaixaLog* caixa_log = nullptr;
    Cartao esquerdo;
    Cartao direito;
};

// Builds the layout into the tab's frame (which must have no layout yet). The widgets belong to
// the frame.
AbaTrabalho montar_aba_trabalho(QWidget* aba, const DefinicaoAbaTrabalho& definicao);

// The maker label "QUORVANE" in the accent blue, bold, at a pixel size.
QLabel* criar_rotulo_marca(int tamanho, QWidget* parent);

}  // namespace arbenta::gui
