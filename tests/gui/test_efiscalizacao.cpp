// The "e-Fiscalização" tab as the main window builds it: the credentials of a pick, the options,
// the destination list with its year row and folder button, the folder button itself, and the
// start and stop buttons where no run starts.
#include "ambiente_app.h"
#include "core/caminhos.h"
#include "gui/comum/caixa_log.h"
#include "gui/modulos/bloco_efiscalizacao.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace arbenta;
using teste::AmbienteApp;
namespace fs = std::filesystem;

namespace {

ListaEmpresas duas_empresas() {
    return {nova_empresa("ACME LTDA", "12.345.678/0001-90", "111", "acme_user", "s3nh@"),
            nova_empresa("Beta Comércio", "98765432000199", "", "beta_user", "b")};
}

// What the user does in the open list: moves to the item and presses Enter.
void escolher_na_lista(QComboBox* combo, const QString& texto) {
    const int i = combo->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    combo->showPopup();
    QAbstractItemView* lista = combo->view();
    ASSERT_TRUE(lista->isVisible());
    lista->setCurrentIndex(combo->model()->index(i, 0));
    QTest::keyClick(lista, Qt::Key_Return);
    ASSERT_FALSE(lista->isVisible()) << "a lista fecha com a escolha";
}

// Key by key, as a keyboard types it (emoji included).
void teclar(QWidget* campo, const QString& texto) {
    for (char32_t c : texto.toUcs4()) {
        QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
    }
}

// What the user types into the combo box's field, then Enter.
void digitar_destino(QComboBox* combo, const QString& texto) {
    combo->lineEdit()->setText(texto);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
}

QString caminho_dae() { return QString::fromStdString(caminho_exibido(fs::absolute(config::DAE_DIR()))); }

class Efiscalizacao : public ::testing::Test {
protected:
    void SetUp() override {
        amb.gravar_loja(duas_empresas());
        auto& app = amb.iniciar();
        aba = app.bloco<gui::BlocoEfiscalizacao>();
        ASSERT_NE(aba, nullptr);
    }
    QStringList linhas() const { return aba->caixa_log->texto().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    AmbienteApp amb;
    gui::BlocoEfiscalizacao* aba = nullptr;
};

}  // namespace

TEST_F(Efiscalizacao, ValoresIniciaisECredenciaisDaEscolha) {
    EXPECT_EQ(aba->cartoes.direito.titulo->text(), QStringLiteral("2. Opções do Módulo:"));
    EXPECT_EQ(aba->destino(), "📊 Relação de DAEs");
    QStringList itens;
    for (int i = 0; i < aba->cbox_modulo->count(); ++i) itens << aba->cbox_modulo->itemText(i);
    EXPECT_EQ(itens, (QStringList{QStringLiteral("🏠 Página Inicial"), QStringLiteral("🔧 Alteração de Credenciamento"),
                                  QStringLiteral("🔍 Consulta de Inconsistências"), QStringLiteral("📊 Extrato de Débitos"),
                                  QStringLiteral("📬 Mensagens DTE"), QStringLiteral("📊 Relação de DAEs"),
                                  QStringLiteral("📊 Resumo Fiscal Completo")}));
    EXPECT_TRUE(aba->cbox_modulo->isEditable());
    EXPECT_EQ(aba->ano_dae(), std::to_string(QDate::currentDate().year()));
    EXPECT_FALSE(aba->frame_ano_dae->isHidden());
    EXPECT_TRUE(aba->btn_abrir_dae->isEnabled());
    EXPECT_EQ(aba->chk_minimizar->text(), QStringLiteral("🌑 Minimizar após Login"));
    EXPECT_TRUE(aba->minimizar_pos_login());
    aba->chk_minimizar->click();
    EXPECT_FALSE(aba->minimizar_pos_login());
    EXPECT_EQ(aba->btn_run->text(), QStringLiteral("⬇️ ACESSAR"));
    EXPECT_EQ(aba->btn_stop->text(), QStringLiteral("🛑 PARAR"));
    EXPECT_EQ(aba->btn_clear->text(), QStringLiteral("🧹 LIMPAR"));
    EXPECT_EQ(aba->btn_abrir_dae->text(), QStringLiteral("📂 ABRIR PASTA DAEs"));

    EXPECT_TRUE(aba->ent_user->text().isEmpty());
    aba->seletor->botoes()[0]->click();
    EXPECT_EQ(aba->efisc_user, "acme_user");
    EXPECT_EQ(aba->efisc_pass, "s3nh@");
    EXPECT_EQ(aba->ent_user->text(), QStringLiteral("acme_user"));
    EXPECT_TRUE(aba->ent_user->isReadOnly());
    EXPECT_TRUE(aba->ent_pass->isReadOnly());
    EXPECT_EQ(aba->ent_user->height(), 28);
    aba->ent_pass->show();
    EXPECT_EQ(aba->ent_pass->displayText(), QString(5, QLatin1Char('*')));
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("> Empresa selecionada: ACME LTDA")});
}

// A value picked from the list decides the year row and the folder button; the year's text is
// kept while the row is hidden.
TEST_F(Efiscalizacao, EscolhaNaListaMostraOuEscondeOAno) {
    aba->entry_ano_dae->setText(QStringLiteral("2023"));
    struct Caso {
        const char* destino;
        bool dae;
    };
    const Caso casos[] = {
        {"🏠 Página Inicial", false},           {"📊 Relação de DAEs", true},        {"🔧 Alteração de Credenciamento", false},
        {"🔍 Consulta de Inconsistências", false}, {"📊 Extrato de Débitos", false},   {"📬 Mensagens DTE", false},
        {"📊 Resumo Fiscal Completo", false},   {"📊 Relação de DAEs", true},        {"📊 Relação de DAEs", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.destino);
        ASSERT_NO_FATAL_FAILURE(escolher_na_lista(aba->cbox_modulo, QString::fromUtf8(c.destino)));
        EXPECT_EQ(aba->destino(), c.destino);
        EXPECT_EQ(aba->frame_ano_dae->isHidden(), !c.dae);
        EXPECT_EQ(aba->btn_abrir_dae->isEnabled(), c.dae);
        EXPECT_FALSE(aba->entry_ano_dae->isReadOnly());
        EXPECT_EQ(aba->ano_dae(), "2023");
    }
}

// Typing never changes the list, completes nothing and is not a pick: the row and the button
// keep the state of the last value picked, even when the typed text is one of the values.
TEST_F(Efiscalizacao, TextoDigitadoFicaComoDigitado) {
    ASSERT_NO_FATAL_FAILURE(escolher_na_lista(aba->cbox_modulo, QStringLiteral("🏠 Página Inicial")));
    ASSERT_TRUE(aba->frame_ano_dae->isHidden());

    for (const QString& texto : {QStringLiteral("📊 Relação de DAEs"), QStringLiteral("Relação de DAEs 2024"),
                                 QStringLiteral("📊 Rel"), QStringLiteral("minha página")}) {
        SCOPED_TRACE(texto.toStdString());
        digitar_destino(aba->cbox_modulo, texto);
        aba->cbox_modulo->lineEdit()->clearFocus();
        EXPECT_EQ(aba->cbox_modulo->currentText(), texto);
        EXPECT_EQ(aba->destino(), texto.toStdString());
        EXPECT_EQ(aba->cbox_modulo->count(), 7) << "nada entra na lista";
        EXPECT_TRUE(aba->frame_ano_dae->isHidden());
        EXPECT_FALSE(aba->btn_abrir_dae->isEnabled());
    }
    // Key by key, a prefix of a value is not completed (there is no completer to offer one).
    EXPECT_EQ(aba->cbox_modulo->completer(), nullptr);
    aba->cbox_modulo->lineEdit()->clear();
    teclar(aba->cbox_modulo->lineEdit(), QStringLiteral("📊 Rel"));
    EXPECT_EQ(aba->cbox_modulo->currentText(), QStringLiteral("📊 Rel"));
    QTest::keyClick(aba->cbox_modulo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(aba->cbox_modulo->currentText(), QStringLiteral("📊 Rel"));
    EXPECT_EQ(aba->cbox_modulo->count(), 7);
    EXPECT_TRUE(aba->frame_ano_dae->isHidden());

    // A pick after typing still counts.
    ASSERT_NO_FATAL_FAILURE(escolher_na_lista(aba->cbox_modulo, QStringLiteral("📊 Relação de DAEs")));
    EXPECT_FALSE(aba->frame_ano_dae->isHidden());
    EXPECT_TRUE(aba->btn_abrir_dae->isEnabled());
    EXPECT_EQ(aba->destino(), "📊 Relação de DAEs");
}

TEST_F(Efiscalizacao, PastaDosDaes) {
    aba->btn_abrir_dae->click();
    ASSERT_EQ(amb.arquivos.pastas_abertas.size(), 1u);
    EXPECT_EQ(amb.arquivos.pastas_abertas[0], config::DAE_DIR());
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("> Pasta aberta: ") + caminho_dae()});
    EXPECT_TRUE(amb.dialogos.vistas.empty());

    // The file manager cannot be started: an error box, no line.
    amb.arquivos.falha = "nenhum gerenciador de arquivos foi encontrado neste sistema";
    aba->abrir_pasta_daes();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Não foi possível abrir a pasta ") + caminho_dae() +
                                                QStringLiteral(":\nnenhum gerenciador de arquivos foi encontrado neste sistema"));
    EXPECT_EQ(linhas().size(), 1) << "nada de \"Pasta aberta\" quando nada abriu";

    // Removed while the program runs: the information box, nothing opened.
    amb.arquivos.falha.reset();
    fs::remove_all(config::DAE_DIR());
    aba->abrir_pasta_daes();
    EXPECT_EQ(amb.arquivos.pastas_abertas.size(), 2u);
    ASSERT_EQ(amb.dialogos.vistas.size(), 2u);
    EXPECT_EQ(amb.dialogos.vistas[1], (teste::CaixaVista{QStringLiteral("informacao"), QStringLiteral("Informação"),
                                                         QStringLiteral("A pasta %1 não existe ainda.").arg(caminho_dae())}));
    EXPECT_EQ(linhas().size(), 1);
}

TEST_F(Efiscalizacao, AcessarSemEmpresaEPararSemExecucao) {
    aba->btn_run->click();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0],
              (teste::CaixaVista{QStringLiteral("aviso"), QStringLiteral("Atenção"), QStringLiteral("Selecione uma empresa.")}));
    EXPECT_TRUE(aba->btn_run->isEnabled());

    // With a company, a DAE year that is not four digits is refused before anything starts.
    aba->seletor->botoes()[1]->click();
    aba->entry_ano_dae->setText(QStringLiteral("../x"));
    aba->btn_run->click();
    ASSERT_EQ(amb.dialogos.vistas.size(), 2u);
    EXPECT_EQ(amb.dialogos.vistas[1].titulo, QStringLiteral("Atenção"));
    EXPECT_FALSE(aba->execucao_em_andamento());

    aba->limpar_log();
    aba->btn_stop->click();
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("> ⚠️ Não há processo em execução no momento.")});
    aba->btn_clear->click();
    EXPECT_TRUE(aba->caixa_log->texto().isEmpty());
}
