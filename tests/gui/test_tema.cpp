// The dark theme where Qt draws a widget of its own: the tray balloon that Qt shows itself (on a
// Linux desktop without a notification service) keeps readable text. Windows shows its own
// balloons.
#ifndef _WIN32
#include "gui/comum/tema.h"

#include <QApplication>
#include <QColor>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Qt's own balloon as it is built: a tool-tip window with a pale yellow ground and black text in
// its palette, and the title and message as labels in a layout. The style sheet finds it by its
// class name, which this stand-in shares.
class QBalloonTip : public QWidget {
    Q_OBJECT
public:
    QBalloonTip() : QWidget(nullptr, Qt::ToolTip) {
        titulo = new QLabel(QStringLiteral("Sistema Iniciado"));
        QFont f = titulo->font();
        f.setBold(true);
        titulo->setFont(f);
        mensagem = new QLabel(QStringLiteral("O Arbenta SEFAZ está pronto para uso."));
        auto* grade = new QGridLayout;
        grade->addWidget(titulo, 0, 0);
        grade->addWidget(mensagem, 1, 0);
        setLayout(grade);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
        pal.setColor(QPalette::WindowText, Qt::black);
        setPalette(pal);
        setAutoFillBackground(true);
    }
    QLabel* titulo = nullptr;
    QLabel* mensagem = nullptr;
};

namespace {

double luminancia(const QColor& c) {
    auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

// The contrast between the ground and the darkest or lightest pixel of a label, whichever differs
// more: what the eye gets from its letters.
double contraste_do_texto(const QImage& janela, const QRect& area) {
    const QColor fundo = janela.pixelColor(area.topLeft() + QPoint(0, 0));
    const double lf = luminancia(fundo);
    double melhor = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = luminancia(janela.pixelColor(x, y));
            melhor = std::max(melhor, (std::max(l, lf) + 0.05) / (std::min(l, lf) + 0.05));
        }
    return melhor;
}

}  // namespace

TEST(TemaEscuro, BalaoDaBandejaLegivel) {
    const QPalette antes = QApplication::palette();
    QApplication::setPalette(arbenta::gui::paleta_escura());
    {
        QBalloonTip balao;
        balao.setStyleSheet(arbenta::gui::folha_estilo_escura());
        balao.show();
        QApplication::processEvents();
        const QImage img = balao.grab().toImage();
        for (QLabel* l : {balao.titulo, balao.mensagem}) {
            EXPECT_GE(contraste_do_texto(img, l->geometry()), 7.0) << l->text().toStdString();
        }
    }
    QApplication::setPalette(antes);
}

#include "test_tema.moc"
#endif
