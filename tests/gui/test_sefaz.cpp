// The "SEFAZ (NFe)" tab as the main window builds it: the credentials of a pick, the kind, the
// period fields with their mask, and the start button without a pick.
#include "ambiente_app.h"
#include "gui/comum/caixa_log.h"
#include "gui/modulos/bloco_sefaz.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace arbenta;
using teste::AmbienteApp;

namespace {

// The two passwords differ in length, six characters against one, so the masked text alone tells
// which company is shown. The tests below pick by position: button 0 is ACME, button 1 is Beta.
ListaEmpresas duas_empresas() {
    return {nova_empresa("ACME LTDA", "12.345.678/0001-90", "111", "acme_user", "s3nh@Ç"),
            nova_empresa("Beta Comércio", "98765432000199", "", "beta_user", "b")};
}

}  // namespace

TEST(BlocoSefaz, EscolhaPreencheCredenciaisSomenteLeituraComSenhaMascarada) {
    AmbienteApp amb;
    amb.gravar_loja(duas_empresas());
    auto& app = amb.iniciar();
    auto* aba = app.bloco<gui::BlocoSefaz>();
    EXPECT_TRUE(aba->ent_user->text().isEmpty());
    EXPECT_TRUE(aba->ent_pass->text().isEmpty());

    aba->seletor->botoes()[0]->click();
    EXPECT_EQ(aba->ent_user->text(), QStringLiteral("acme_user"));
    EXPECT_EQ(aba->ent_pass->text(), QStringLiteral("s3nh@Ç"));
    EXPECT_TRUE(aba->ent_user->isReadOnly());
    EXPECT_TRUE(aba->ent_pass->isReadOnly());
    EXPECT_EQ(aba->ent_pass->echoMode(), QLineEdit::Password);
    // What the field shows: one "*" per character, never the password.
    aba->ent_pass->show();
    // "s3nh@Ç" has six characters but seven bytes in UTF-8, because Ç takes two. A mask counted in
    // bytes would show seven stars.
    EXPECT_EQ(aba->ent_pass->displayText(), QString(6, QLatin1Char('*')));
    // Looks for the first four characters instead of the whole password, so a partly printed one
    // fails too.
    EXPECT_FALSE(aba->caixa_log->texto().contains(QStringLiteral("s3nh"))) << "a senha nunca vai ao log";

    // A second pick replaces both; typing into them is refused.
    aba->seletor->botoes()[1]->click();
    EXPECT_EQ(aba->ent_user->text(), QStringLiteral("beta_user"));
    EXPECT_EQ(aba->ent_pass->displayText(), QStringLiteral("*"));
    // Sends real key events because read-only stops typing but not setText(), which would change
    // the field regardless.
    QTest::keyClicks(aba->ent_user, QStringLiteral("xyz"));
    EXPECT_EQ(aba->ent_user->text(), QStringLiteral("beta_user"));
    EXPECT_EQ(aba->sefaz_user, "beta_user");
}

TEST(BlocoSefaz, ValoresIniciaisETipoSegmentado) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    auto* aba = app.bloco<gui::BlocoSefaz>();
    const QDate hoje = QDate::currentDate();
    // The period starts as the first of the current month up to today: on 15/03/2025 the fields
    // would read 01/03/2025 and 15/03/2025.
    EXPECT_EQ(aba->sefaz_start(), QDate(hoje.year(), hoje.month(), 1).toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    EXPECT_EQ(aba->sefaz_end(), hoje.toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    EXPECT_EQ(aba->sefaz_tipo(), "Destinatário");

    // The clicks below address the buttons by index, so the order is checked first: 0 is
    // "Destinatário", 1 is "Emitente".
    QStringList rotulos;
    for (auto* b : aba->seg_sefaz->buttons()) rotulos << b->text();
    EXPECT_EQ(rotulos, (QStringList{QStringLiteral("Destinatário"), QStringLiteral("Emitente")}));
    aba->seg_sefaz->buttons()[1]->click();
    EXPECT_EQ(aba->sefaz_tipo(), "Emitente");
    aba->seg_sefaz->buttons()[1]->click();  // a second click keeps the choice
    EXPECT_EQ(aba->sefaz_tipo(), "Emitente");
    aba->seg_sefaz->buttons()[0]->click();
    EXPECT_EQ(aba->sefaz_tipo(), "Destinatário");

    EXPECT_EQ(aba->btn_run->text(), QStringLiteral("▶️ INICIAR ROBÔ"));
    EXPECT_EQ(aba->btn_stop->text(), QStringLiteral("🛑 PARAR"));
    EXPECT_EQ(aba->btn_clear->text(), QStringLiteral("🧹 LIMPAR"));
    EXPECT_TRUE(aba->btn_run->isEnabled());
}

// The mask runs at every key release in either date field.
TEST(BlocoSefaz, MascaraNosCamposDeData) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    auto* aba = app.bloco<gui::BlocoSefaz>();
    for (QLineEdit* campo : {aba->ent_data_ini, aba->ent_data_fim}) {
        SCOPED_TRACE(campo->objectName().toStdString());
        campo->clear();
        // The mask keeps digits and places the slashes itself: the typed "x" and "/" are dropped,
        // 01052025 becomes 01/05/2025, and the ninth digit, 9, is cut because a date holds eight.
        QTest::keyClicks(campo, QStringLiteral("0105x2025/9"));
        EXPECT_EQ(campo->text(), QStringLiteral("01/05/2025"));
        // setText() sends no key release, so this partial date goes in without the mask running.
        // The cursor then goes to the end, where Backspace removes the "2". The mask that follows
        // must leave the slash, and the next digit lands right after it.
        campo->setText(QStringLiteral("01/05/2"));
        campo->end(false);
        QTest::keyClick(campo, Qt::Key_Backspace);
        EXPECT_EQ(campo->text(), QStringLiteral("01/05/")) << "BackSpace deixa a barra";
        QTest::keyClick(campo, Qt::Key_3);
        EXPECT_EQ(campo->text(), QStringLiteral("01/05/3"));
    }
}

TEST(BlocoSefaz, IniciarSemEmpresaAvisaENadaComeca) {
    AmbienteApp amb;
    amb.gravar_loja(duas_empresas());
    auto& app = amb.iniciar();
    auto* aba = app.bloco<gui::BlocoSefaz>();
    aba->btn_run->click();
    // A fatal check, because the lines below index the first box and would read past the end of an
    // empty list.
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Selecione uma empresa na lista primeiro."));
    EXPECT_TRUE(aba->btn_run->isEnabled());
    // The refusal must leave the tab idle: start still enabled, no run under way and not even a
    // starting line in the log.
    EXPECT_FALSE(aba->execucao_em_andamento());
    EXPECT_TRUE(aba->caixa_log->texto().isEmpty());
}
