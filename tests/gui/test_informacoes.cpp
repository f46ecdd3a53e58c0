// The "Suporte" and "Sobre" pages.
#include "ambiente_app.h"
#include "gui/modulos/bloco_informacoes.h"

#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace arbenta;
using teste::AmbienteApp;

namespace {

// findChildren searches the whole subtree, so labels nested in inner frames are included. Each
// entry is one label's full text, so contains() on the result matches a whole label and never a
// part of one.
QStringList textos(QWidget* aba) {
    QStringList r;
    for (auto* l : aba->findChildren<QLabel*>()) r << l->text();
    return r;
}

}  // namespace

TEST(BlocoInformacoes, ContatoDoSuporteVemDasConfiguracoes) {
    struct Caso {
        std::string email, telefone;
        QString esperado;
    } casos[] = {
        {"ajuda@exemplo.com.br", "(71) 3333-4444", QStringLiteral("E-mail: ajuda@exemplo.com.br\nContato: (71) 3333-4444")},
        {"", "", QStringLiteral("E-mail: \nContato: ")},  // unset: nothing invented
    };
    // Each case gets its own environment, and the contact is set before iniciar() because the
    // pages are read from the window that call starts.
    for (const auto& c : casos) {
        AmbienteApp amb;
        amb.configuracao.suporte_email = c.email;
        amb.configuracao.suporte_telefone = c.telefone;
        auto& app = amb.iniciar();
        // Pages are reached by position: 8 is support here and 9 is about in the next test.
        // Inserting or moving a tab before them means changing both numbers.
        QWidget* suporte = app.tabview()->widget(8);
        auto* contato = suporte->findChild<QLabel*>(QStringLiteral("contato_suporte"));
        ASSERT_NE(contato, nullptr);
        EXPECT_EQ(contato->text(), c.esperado);
        // With Qt's default AutoText, a configured value that looks like markup would be rendered
        // as rich text. Plain text shows it literally and keeps the line break between the two
        // lines.
        EXPECT_EQ(contato->textFormat(), Qt::PlainText);
        EXPECT_TRUE(textos(suporte).contains(QStringLiteral("QUORVANE")));
        EXPECT_TRUE(textos(suporte).contains(QStringLiteral("SUPORTE TÉCNICO")));
    }
}

TEST(BlocoInformacoes, PaginaSobre) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    const QStringList t = textos(app.tabview()->widget(9));
    for (const char* esperado : {"QUORVANE", "SOBRE O SISTEMA", "Arbenta", "Versão Atual: 5.6"}) {
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
    }
    EXPECT_EQ(gui::texto_coluna_sobre(0),
              QStringLiteral("【1】 ROBÔ SEFAZ (NFe)\n   • Download automático de CSV\n   • Suporte para Emitente/Destinatário\n"
                             "\n【2】 ROBÔ DTe (e-Fisc)\n   • Acesso automatizado ao e-Fisc\n"
                             "\n【3】 ROBÔ CAD\n   • Acesso ao sistema CAD/DTE\n   • Download automático de PDF (DAEs)"));
    EXPECT_EQ(gui::texto_coluna_sobre(1),
              QStringLiteral("【4】 PROCESSADOR CSV\n   • Identifica tipo automaticamente\n   • Limpeza automática de duplicados\n"
                             "\n【5】 UTILITÁRIOS\n   • Serviços Vinculados e Links Rápidos\n"
                             "\n【6】 GESTÃO MULTI-EMPRESA E SEGURANÇA\n   • Cadastro criptografado"));
    // The checks above fix what the function returns; these two tie it to the page, where each
    // column must be the entire text of a single label.
    EXPECT_TRUE(t.contains(gui::texto_coluna_sobre(0)));
    EXPECT_TRUE(t.contains(gui::texto_coluna_sobre(1)));
}
