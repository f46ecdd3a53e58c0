/*
 * Paints a check box whose square is filled with the caller's colour when it is on.
 * criar_caixa_marcacao gives the check box a style object of its own, and Qt then calls
 * drawPrimitive on it for the parts to be drawn; the square is painted here and the others go to
 * the base style.
 */
#include "gui/comum/caixa_marcacao.h"

#include <QCheckBox>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>

namespace arbenta::gui {

namespace {

// The style's own look, but for the box of the check box.
class EstiloMarcacao : public QProxyStyle {
public:
    explicit EstiloMarcacao(const QColor& cor) : cor_(cor) {}

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcao, QPainter* pintor,
                       const QWidget* widget) const override {
        if (elemento != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(elemento, opcao, pintor, widget);
            return;
        }
        const bool ligado = opcao->state & State_On;
        const bool ativo = opcao->state & State_Enabled;
        // The pen is 1.5 wide and centred on the edge, so it reaches 0.75 outwards; the inset of 1
        // keeps it inside. An 18 by 18 rectangle leaves a 16 by 16 box.
        const QRectF caixa = QRectF(opcao->rect).adjusted(1, 1, -1, -1);
        pintor->save();
        pintor->setRenderHint(QPainter::Antialiasing, true);
        // Grey replaces the colour of a disabled box that is on; the outline of one that is off is
        // the same either way.
        const QColor cor = ativo ? cor_ : QColor(0x7f, 0x7f, 0x7f);
        pintor->setPen(QPen(ligado ? cor : QColor(0x94, 0x9a, 0xa1), 1.5));
        pintor->setBrush(ligado ? QBrush(cor) : opcao->palette.base());
        pintor->drawRoundedRect(caixa, 3, 3);
        if (ligado) {
            QPainterPath marca;
            // The points are fractions of the box, so the mark scales with it. For a 16 by 16 box
            // at (1, 1) the stroke starts at (4.52, 9.32), turns at (7.72, 12.52) and ends at
            // (13.48, 5.8).
            marca.moveTo(caixa.left() + caixa.width() * 0.22, caixa.top() + caixa.height() * 0.52);
            marca.lineTo(caixa.left() + caixa.width() * 0.42, caixa.top() + caixa.height() * 0.72);
            marca.lineTo(caixa.left() + caixa.width() * 0.78, caixa.top() + caixa.height() * 0.30);
            pintor->setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            pintor->setBrush(Qt::NoBrush);
            pintor->drawPath(marca);
        }
        pintor->restore();
    }

private:
    QColor cor_;
};

}  // namespace

QCheckBox* criar_caixa_marcacao(const QString& texto, const QColor& cor, QWidget* pai) {
    auto* caixa = new QCheckBox(texto, pai);
    auto* estilo = new EstiloMarcacao(cor);
    // setStyle() does not take ownership, so the check box is made the parent and deletes the
    // style with itself.
    estilo->setParent(caixa);
    caixa->setStyle(estilo);
    return caixa;
}

}  // namespace arbenta::gui
