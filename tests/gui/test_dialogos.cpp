// The real message boxes: Portuguese buttons, and texts shown as they are (a path or a portal
// text holding markup is never rendered).
#include "gui/comum/dialogos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace arbenta;

namespace {

struct CaixaLida {
    Qt::TextFormat formato = Qt::AutoText;
    QString texto;
    QStringList botoes;
};

// Shows one box and reads it once it is open; answers with the button of that text.
CaixaLida ler_caixa(const std::function<void()>& mostrar, const QString& resposta) {
    CaixaLida lida;
    std::function<void()> procurar;
    procurar = [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa) {
            QTimer::singleShot(10, procurar);
            return;
        }
        lida.formato = caixa->textFormat();
        lida.texto = caixa->text();
        for (QAbstractButton* b : caixa->buttons()) {
            lida.botoes << b->text();
            if (b->text() == resposta) QTimer::singleShot(0, b, &QAbstractButton::click);
        }
    };
    QTimer::singleShot(0, procurar);
    mostrar();
    return lida;
}

}  // namespace

TEST(DialogosQt, TextoSemMarcacaoEBotoesEmPortugues) {
    auto dialogos = gui::criar_dialogos_qt();
    const QString texto = QStringLiteral("<b>C:/Pasta <i>x</i></b> & <a href='http://e'>link</a>");

    const CaixaLida erro = ler_caixa([&] { dialogos->erro(nullptr, QStringLiteral("Erro"), texto); }, QStringLiteral("OK"));
    EXPECT_EQ(erro.formato, Qt::PlainText);
    EXPECT_EQ(erro.texto, texto);
    EXPECT_EQ(erro.botoes, QStringList{QStringLiteral("OK")});

    bool resposta = true;
    const CaixaLida pergunta = ler_caixa(
        [&] { resposta = dialogos->sim_nao(nullptr, QStringLiteral("Confirmar"), texto); }, QStringLiteral("Não"));
    EXPECT_EQ(pergunta.formato, Qt::PlainText);
    EXPECT_FALSE(resposta);
    EXPECT_TRUE(pergunta.botoes.contains(QStringLiteral("Sim")));
}
