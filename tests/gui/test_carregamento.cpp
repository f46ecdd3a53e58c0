// The loading window of the e-Fiscalização tab: opened, changed and closed from a worker thread
// in the order of the calls, one window at a time, over the whole program, closed only by its
// owner.
#include "ambiente_app.h"
#include "gui/comum/janela_carregamento.h"
#include "gui/modulos/bloco_efiscalizacao.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace arbenta;

namespace {

// What the UI thread sees at one point of the worker's calls.
struct Vista {
    int janelas = 0;  // loading windows owned by the main window
    gui::JanelaCarregamento* janela = nullptr;
    QString mensagem;
    bool visivel = false;
};

class Carregamento : public ::testing::Test {
protected:
    void SetUp() override {
        auto& app = amb.iniciar();
        aba = app.bloco<gui::BlocoEfiscalizacao>();
        ASSERT_NE(aba, nullptr);
    }

    // From the worker: queues a look at the window behind the calls made so far.
    void sondar() {
        aba->ponte().postar([this] {
            Vista v;
            v.janelas = static_cast<int>(amb.app->findChildren<gui::JanelaCarregamento*>().size());
            v.janela = aba->loading_window();
            if (v.janela) {
                v.mensagem = v.janela->lbl_loading_msg->text();
                v.visivel = v.janela->isVisible();
            }
            vistas.push_back(v);
        });
    }

    // Opens the window from the UI thread and waits for it.
    gui::JanelaCarregamento* abrir(const std::string& mensagem) {
        aba->mostrar_carregamento(mensagem);
        teste::esperar_com_eventos([&] { return aba->loading_window() != nullptr; });
        return aba->loading_window();
    }

    teste::AmbienteApp amb;
    gui::BlocoEfiscalizacao* aba = nullptr;
    std::vector<Vista> vistas;
};

}  // namespace

TEST_F(Carregamento, DeUmaThreadDeTrabalhoNaOrdemDasChamadas) {
    std::thread trabalhador([this] {
        aba->mostrar_carregamento("Preparando download do DAE...");
        sondar();
        aba->mostrar_carregamento("Outra janela?");  // one is open: nothing
        sondar();
        aba->atualizar_carregamento("Preenchendo o CNPJ e o Ano...");
        aba->atualizar_carregamento("Buscando dados na SEFAZ...");
        sondar();
        aba->fechar_carregamento();
        sondar();
        aba->fechar_carregamento();  // none is open: nothing
        aba->atualizar_carregamento("Tarde demais");
        sondar();
        aba->mostrar_carregamento();  // the default message
        sondar();
        aba->fechar_carregamento();
        sondar();
    });
    trabalhador.join();
    ASSERT_TRUE(teste::esperar_com_eventos([&] { return vistas.size() == 7; }));

    ASSERT_EQ(vistas[0].janelas, 1);
    gui::JanelaCarregamento* primeira = vistas[0].janela;
    ASSERT_NE(primeira, nullptr);
    EXPECT_TRUE(vistas[0].visivel);
    EXPECT_EQ(vistas[0].mensagem, QStringLiteral("Preparando download do DAE..."));
    EXPECT_EQ(vistas[1].janelas, 1);
    EXPECT_EQ(vistas[1].janela, primeira) << "a segunda abertura não abre outra janela";
    EXPECT_EQ(vistas[1].mensagem, QStringLiteral("Preparando download do DAE...")) << "nem troca a mensagem";
    EXPECT_EQ(vistas[2].janela, primeira);
    EXPECT_EQ(vistas[2].mensagem, QStringLiteral("Buscando dados na SEFAZ..."));
    EXPECT_EQ(vistas[3].janelas, 0);
    EXPECT_EQ(vistas[3].janela, nullptr);
    EXPECT_EQ(vistas[4].janelas, 0);
    EXPECT_EQ(vistas[5].janelas, 1);
    EXPECT_EQ(vistas[5].mensagem, QStringLiteral("Baixando arquivo..."));
    EXPECT_EQ(vistas[6].janelas, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "fechada, a janela devolve a entrada ao programa";
}

// Owned by the main window, application-modal, centred, with its heading, message and running
// bar.
TEST_F(Carregamento, JanelaModalCentradaSobreAJanelaPrincipal) {
    gui::JanelaCarregamento* janela = abrir("Gerando e baixando o PDF...");
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->parentWidget(), amb.app.get());
    EXPECT_TRUE(janela->isWindow());
    EXPECT_EQ(janela->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), janela);
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Processando..."));
    EXPECT_EQ(janela->size(), QSize(380, 160));
    const QSize tela = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(janela->pos(), QPoint(tela.width() / 2 - 190, tela.height() / 2 - 80));
    EXPECT_EQ(janela->lbl_loading_title->text(), QStringLiteral("Aguarde..."));
    EXPECT_TRUE(janela->lbl_loading_title->font().bold());
    EXPECT_EQ(janela->lbl_loading_msg->text(), QStringLiteral("Gerando e baixando o PDF..."));
    EXPECT_EQ(janela->lbl_loading_msg->textFormat(), Qt::PlainText);
    EXPECT_EQ(janela->pb_loading->width(), 300);
    EXPECT_EQ(janela->pb_loading->minimum(), 0);
    EXPECT_EQ(janela->pb_loading->maximum(), 0) << "indeterminada";
    EXPECT_LT(janela->lbl_loading_title->y(), janela->lbl_loading_msg->y());
    EXPECT_LT(janela->lbl_loading_msg->y(), janela->pb_loading->y());
}

TEST_F(Carregamento, NemEscNemOBotaoDeFecharAFecham) {
    gui::JanelaCarregamento* janela = abrir("Buscando dados na SEFAZ...");
    ASSERT_NE(janela, nullptr);
    QTest::keyClick(janela, Qt::Key_Escape);
    teste::processar_eventos(20);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_FALSE(janela->close()) << "o botão de fechar da janela não faz nada";
    teste::processar_eventos(20);
    EXPECT_EQ(aba->loading_window(), janela);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), janela);

    // "🛑 PARAR" closes it.
    aba->parar_robo();
    ASSERT_TRUE(teste::esperar_com_eventos([&] { return aba->loading_window() == nullptr; }));
    EXPECT_TRUE(amb.app->findChildren<gui::JanelaCarregamento*>().isEmpty());
}
