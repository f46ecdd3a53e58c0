/*
 * Starts the whole application inside the test process and checks what a user would meet: window
 * and tabs, tray, icons, layout at two window sizes, and loading and saving of the company store.
 * A test that needs the app builds an AmbienteApp, prepares files and settings in it, and only
 * then calls iniciar(), because the start already reads them. Dialogs and tray messages are
 * recorded in that environment: answers are queued in dialogos.respostas before the action that
 * asks, and dialogos.vistas or de_tipo() is read afterwards. Results that arrive through the event
 * loop need processar_eventos() before they are checked.
 */
#include "ambiente_app.h"
#include "core/caminhos.h"
#include "gui/comum/bandeja.h"
#include "gui/comum/caixa_log.h"

#include <QAbstractScrollArea>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <functional>

#include <gtest/gtest.h>

using namespace arbenta;
using teste::AmbienteApp;
using teste::processar_eventos;

TEST(ArbentaApp, JanelaEAbasEmOrdem) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    EXPECT_EQ(app.windowTitle(), QStringLiteral("Arbenta Fiscal - SEFAZ/BA (Multi-Empresa)"));
    // JanelaCabeNumaTelaDeNotebook starts from this same size, so a new default has to be entered
    // in both tests.
    EXPECT_EQ(app.size(), QSize(1150, 850));
    const QStringList esperadas = {"Empresas", "SEFAZ (NFe)", "MDF-e", "CT-e", "e-Fiscalização",
                                   "Proc. CSV", "Utilitários", "Backup", "Suporte", "Sobre"};
    ASSERT_EQ(app.tabview()->count(), esperadas.size());
    for (int i = 0; i < esperadas.size(); ++i) EXPECT_EQ(app.tabview()->tabText(i), esperadas[i]);
    EXPECT_EQ(app.tabview()->currentIndex(), 0);
    // Starting sends exactly one notification. The closing test relies on this when it looks for
    // its own message at index 1.
    ASSERT_EQ(amb.bandeja->notificacoes.size(), 1u);
    EXPECT_EQ(amb.bandeja->notificacoes[0].first, QStringLiteral("Sistema Iniciado"));
    EXPECT_EQ(amb.bandeja->notificacoes[0].second, QStringLiteral("O Arbenta SEFAZ está pronto para uso."));
    EXPECT_TRUE(amb.dialogos.vistas.empty()) << "loja ausente: nenhuma caixa";
    EXPECT_TRUE(app.lista_empresas().empty());
}

TEST(ArbentaApp, FecharEscondeNaBandejaEMostrarRestaura) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    app.show();
    // With a tray present the close request only hides the window; the app goes on running and
    // still answers the tray action called below.
    app.close();
    EXPECT_FALSE(app.isVisible());
    ASSERT_EQ(amb.bandeja->notificacoes.size(), 2u);
    EXPECT_EQ(amb.bandeja->notificacoes[1].first, QStringLiteral("Arbenta SEFAZ"));
    EXPECT_EQ(amb.bandeja->notificacoes[1].second,
              QStringLiteral("O sistema continua rodando em segundo plano.\nClique no ícone para restaurar."));
    amb.acoes_bandeja.mostrar_janela();
    processar_eventos();
    EXPECT_TRUE(app.isVisible());
    // Qt counts a minimized window as visible, so isVisible() alone would not show that the window
    // really came back.
    EXPECT_FALSE(app.windowState() & Qt::WindowMinimized);
}

TEST(ArbentaApp, FecharSistemaPerguntaAntes) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    app.show();
    // The answer must be in place before the action, because the question is asked and answered
    // while the events are processed.
    amb.dialogos.respostas = {false};
    amb.acoes_bandeja.fechar_sistema_tray();
    processar_eventos();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QStringLiteral("Confirmar"));
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Deseja realmente fechar o sistema?"));
    EXPECT_TRUE(app.isVisible()) << "'não' deixa tudo como estava";
    EXPECT_FALSE(amb.bandeja->parada);

    amb.dialogos.respostas = {true};
    amb.acoes_bandeja.fechar_sistema_tray();
    processar_eventos();
    // After a yes the tray is stopped as well. That is what sets a real shutdown apart from
    // closing the window, which leaves the tray running.
    EXPECT_TRUE(amb.bandeja->parada);
    EXPECT_FALSE(app.isVisible());
}

TEST(ArbentaApp, SemBandejaFecharPerguntaEmVezDeEsconder) {
    AmbienteApp amb;
    // The capture has to begin before iniciar(), since the tray error is printed during the start.
    testing::internal::CaptureStdout();
    // Passing false makes the creation of the tray fail. The start goes on without it and leaves
    // tray_icon() null.
    auto& app = amb.iniciar(false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Erro ao criar tray icon: sem bandeja"), std::string::npos);
    EXPECT_EQ(app.tray_icon(), nullptr);
    app.show();
    // A hidden window could not be called back without a tray, so here closing turns into the
    // yes/no question.
    amb.dialogos.respostas = {false};
    app.close();
    EXPECT_TRUE(app.isVisible()) << "sem bandeja a janela não some";
    ASSERT_EQ(amb.dialogos.de_tipo("sim_nao").size(), 1u);
    amb.dialogos.respostas = {true};
    app.close();
    EXPECT_FALSE(app.isVisible());
}

TEST(ArbentaApp, ArgumentoMinimizadoSoComoPrimeiro) {
    using gui::argumentos_pedem_minimizar;
    // Element 0 is the program name, so the option counts only at index 1. Whatever follows it is
    // ignored, and an option at index 2 is not seen.
    EXPECT_TRUE(argumentos_pedem_minimizar({"arbenta", "--minimized"}));
    EXPECT_TRUE(argumentos_pedem_minimizar({"arbenta", "--minimized", "x"}));
    EXPECT_FALSE(argumentos_pedem_minimizar({"arbenta", "x", "--minimized"}));
    // The argument is compared whole: a value attached to it makes it a different argument.
    EXPECT_FALSE(argumentos_pedem_minimizar({"arbenta", "--minimized=1"}));
    EXPECT_FALSE(argumentos_pedem_minimizar({"arbenta"}));
}

TEST(ArbentaApp, ImagemDesenhadaDaBandeja) {
    AmbienteApp amb;
    amb.iniciar();
    const QImage& img = amb.imagem_bandeja;  // no logo.ico in the data folder
    ASSERT_EQ(img.size(), QSize(64, 64));
    // The three points tell the shapes apart: (2,2) is the ground in the corner, (32,12) the disc
    // above the letters, and (60,32) ground again, so the disc must end before x=60.
    EXPECT_EQ(img.pixelColor(2, 2), QColor("#2c3e50"));
    EXPECT_EQ(img.pixelColor(32, 12), QColor("#3498db"));
    EXPECT_EQ(img.pixelColor(60, 32), QColor("#2c3e50"));
    // Letter shapes depend on the fonts at hand, so light pixels are counted in a 24x20 box
    // instead of testing exact points. The blue of the disc has a lightness of about 135 and the
    // ground about 62, both well under the limit of 200.
    int brancos = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 44; ++x)
            if (img.pixelColor(x, y).lightness() > 200) ++brancos;
    EXPECT_GT(brancos, 5) << "o texto QV em branco";
}

namespace {

// Gives an empty path when the variable is not set, because building a path from a null pointer is
// undefined. Tests that assert exists() on the result then fail instead of being skipped.
std::filesystem::path logo_do_projeto() {
    const char* fonte = std::getenv("ARBENTA_SOURCE_DIR");
    return fonte ? std::filesystem::path(fonte) / "resources" / "logo.ico" : std::filesystem::path();
}

}  // namespace

// The icon we ship: 16, 32, 48 and 256 pixels, each the dark ground, the blue disc and white
// letters in the middle.
TEST(LogoDoPrograma, QuatroTamanhosDoDesenho) {
    const auto logo = logo_do_projeto();
    ASSERT_TRUE(std::filesystem::exists(logo)) << logo;
    QImageReader leitor(QString::fromStdString(utf8_caminho(logo)));
    ASSERT_EQ(leitor.imageCount(), 4);
    std::vector<int> lados;
    // Each image in the icon is reached by index and decoded on its own; one that cannot be
    // decoded comes back null and ends the test.
    for (int i = 0; i < leitor.imageCount(); ++i) {
        ASSERT_TRUE(leitor.jumpToImage(i));
        const QImage img = leitor.read();
        ASSERT_FALSE(img.isNull()) << i;
        ASSERT_EQ(img.width(), img.height());
        const int s = img.width();
        lados.push_back(s);
        // name() gives #rrggbb without alpha, so only the colour of the two opposite corners is
        // compared.
        EXPECT_EQ(img.pixelColor(0, 0).name(), QStringLiteral("#2c3e50")) << s;
        EXPECT_EQ(img.pixelColor(s - 1, s - 1).name(), QStringLiteral("#2c3e50")) << s;
        // The limits grow with the area so that one rule serves all sizes. For s=16 there are 256
        // pixels: more than 51 must be the exact blue and more than 5 light, the light ones
        // counted in rows 4 to 11 and columns 2 to 13.
        int azuis = 0, brancos = 0;
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.name() == QStringLiteral("#3498db")) ++azuis;
                if (c.lightness() > 200 && y >= s / 4 && y < 3 * s / 4 && x >= s / 8 && x < 7 * s / 8) ++brancos;
            }
        EXPECT_GT(azuis, s * s / 5) << "o disco, " << s << " px";
        EXPECT_GT(brancos, s * s / 50) << "QV em branco no meio, " << s << " px";
    }
    // The order of the images inside the file does not matter, only which sizes it holds.
    std::sort(lados.begin(), lados.end());
    EXPECT_EQ(lados, (std::vector<int>{16, 32, 48, 256}));
}

// The build puts the icon beside the program, where the program looks for it.
TEST(LogoDoPrograma, AoLadoDoExecutavel) {
    const char* bin = std::getenv("ARBENTA_BIN");
    if (!bin) GTEST_SKIP() << "ARBENTA_BIN ausente";
    const auto ao_lado = std::filesystem::path(bin).parent_path() / "logo.ico";
    ASSERT_TRUE(std::filesystem::exists(ao_lado)) << ao_lado;
    // The files are compared byte for byte, so an outdated copy beside the program fails even if
    // it is a valid icon.
    EXPECT_EQ(teste::ler_arquivo(ao_lado), teste::ler_arquivo(logo_do_projeto()));
}

// With logo.ico among its data files, the window and the tray both show it: the window every size
// the file holds, the tray its largest image brought to 64x64 (not the drawn fallback).
TEST(ArbentaApp, IconeDaJanelaEDaBandejaVemDoLogo) {
    ASSERT_TRUE(std::filesystem::exists(logo_do_projeto())) << "ARBENTA_SOURCE_DIR: " << logo_do_projeto();
    AmbienteApp amb;
    const auto pasta = amb.pasta.caminho() / "programa";
    std::filesystem::create_directories(pasta);
    std::filesystem::copy_file(logo_do_projeto(), pasta / "logo.ico");
    // The data folder must be set before iniciar(), which is when both icons are loaded.
    amb.pasta_dados = QString::fromStdString(utf8_caminho(pasta));
    auto& app = amb.iniciar();

    const QList<QSize> tamanhos = app.windowIcon().availableSizes();
    for (int lado : {16, 32, 48, 256}) EXPECT_TRUE(tamanhos.contains(QSize(lado, lado))) << lado;

    const QImage& img = amb.imagem_bandeja;
    ASSERT_EQ(img.size(), QSize(64, 64));
    // Both sides are brought to one format first. QImage treats images of different formats as
    // unequal, so without this the check could pass on the format alone.
    EXPECT_NE(img.convertToFormat(QImage::Format_RGB32), gui::desenhar_imagem_bandeja().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(img.pixelColor(1, 1).name(), QStringLiteral("#2c3e50"));
    // Brought down from the 256-pixel image, not blown up from the first (16-pixel) one.
    QImageReader leitor(QString::fromStdString(utf8_caminho(pasta / "logo.ico")));
    // Found by its width and not by its position; it stays null if no image is 256 wide, which the
    // assertion after the loop catches.
    QImage maior;
    for (int i = 0; i < leitor.imageCount(); ++i) {
        ASSERT_TRUE(leitor.jumpToImage(i));
        const QImage cada = leitor.read();
        if (cada.width() == 256) maior = cada;
    }
    ASSERT_FALSE(maior.isNull());
    // An exact comparison: size, aspect mode and smooth filter must be the ones used for the tray
    // image, so a change there has to be repeated here.
    EXPECT_EQ(img, maior.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

namespace {

// The sizes the tabs keep at every window size: the search entries 28 high; in the MDF-e and
// CT-e tabs the credentials 28 and the batch list 85.
void conferir_tamanhos_fixos(QWidget* pagina, const QString& aba) {
    // Null in tabs without a batch list. It also decides whether ent_user and ent_pass are
    // checked, so fields of those names in other tabs may have another height.
    auto* lista = pagina->findChild<QPlainTextEdit*>(QStringLiteral("txt_lote"));
    for (auto* e : pagina->findChildren<QLineEdit*>()) {
        const QString n = e->objectName();
        if (n == QStringLiteral("ent_pesquisa") || (lista && (n == QStringLiteral("ent_user") || n == QStringLiteral("ent_pass")))) {
            EXPECT_EQ(e->height(), 28) << aba.toStdString() << " " << n.toStdString();
        }
    }
    if (lista) {
        EXPECT_EQ(lista->height(), 85) << aba.toStdString();
    }
}

// Every widget the tab shows lies inside it, at no less than its minimum size; what stands inside
// a scrolled area (the lists) is left out, being reached by scrolling.
void conferir_aba_inteira(QWidget* pagina, const QString& aba) {
    for (QWidget* w : pagina->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the widget would show together with its page, which leaves
        // out parts the tab itself keeps hidden.
        if (!w->isVisibleTo(pagina)) continue;
        bool rolado = false;
        // Climbs from the widget to the page. Only what lies in an area's viewport is left out;
        // the scroll area itself and its scroll bars are still checked.
        for (QWidget* p = w->parentWidget(); p && p != pagina; p = p->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport()->isAncestorOf(w)) rolado = true;
        }
        if (rolado) continue;
        // Positions are relative to the direct parent, so they are mapped to the page first. A
        // widget at y=10 in a frame at y=600 starts at 610; with a height of 100 it ends at 710
        // and would not fit a page 700 high.
        const QRect r(w->mapTo(pagina, QPoint(0, 0)), w->size());
        const std::string nome = (aba + QStringLiteral(": ") + QString::fromLatin1(w->metaObject()->className()) +
                                  QStringLiteral(" ") + w->objectName())
                                     .toStdString();
        EXPECT_TRUE(pagina->rect().contains(r)) << nome << " em " << r.y() << "+" << r.height() << " de " << pagina->height();
        // An explicit minimum height stands in for the widget's own hint, as in a layout.
        const int minimo = w->minimumHeight() > 0 ? w->minimumHeight() : w->minimumSizeHint().height();
        // A widget with neither a minimum height nor a layout reports a hint of -1 and passes
        // whatever its height.
        EXPECT_GE(w->height(), minimo) << nome;
    }
}

}  // namespace

// On an office laptop (1366x768 with a taskbar: about 1366x700 left for the window) every tab is
// whole, the log boxes taking what is left; at the normal size the log boxes are 150 high.
TEST(ArbentaApp, JanelaCabeNumaTelaDeNotebook) {
    AmbienteApp amb;
    ListaEmpresas lista;
    for (int i = 0; i < 12; ++i) lista.push_back(nova_empresa("Empresa " + std::to_string(i), "1", "", "u", "s"));
    amb.gravar_loja(lista);
    auto& app = amb.iniciar();
    app.show();
    teste::processar_eventos(20);
    EXPECT_EQ(app.size(), QSize(1150, 850));
    // Checked before resizing because a window cannot be made smaller than its layout's minimum; a
    // tab that needs more room would block the 700 height.
    EXPECT_LE(app.minimumSizeHint().height(), 700);
    EXPECT_LE(app.minimumSizeHint().width(), 1366);

    // Each tab is made current and its events processed before it is measured, since a page not
    // yet shown may still have sizes from before its layout ran.
    auto cada_aba = [&](const std::function<void(QWidget*, const QString&)>& conferir) {
        for (int i = 0; i < app.tabview()->count(); ++i) {
            app.tabview()->setCurrentIndex(i);
            teste::processar_eventos(10);
            conferir(app.tabview()->widget(i), app.tabview()->tabText(i));
        }
    };
    cada_aba([&](QWidget* pagina, const QString& aba) {
        // At the normal size the log height is exact; after the resize below only its lower limit
        // is required.
        for (auto* caixa : pagina->findChildren<gui::CaixaLog*>()) EXPECT_EQ(caixa->log->height(), gui::ALTURA_LOG) << aba.toStdString();
        if (auto* resultado = pagina->findChild<QPlainTextEdit*>(QStringLiteral("texto_resultado"))) {
            EXPECT_GE(resultado->height(), 130) << aba.toStdString();
        }
        conferir_tamanhos_fixos(pagina, aba);
    });

    app.resize(1366, 700);
    teste::processar_eventos(20);
    ASSERT_EQ(app.size(), QSize(1366, 700));
    cada_aba([&](QWidget* pagina, const QString& aba) {
        conferir_aba_inteira(pagina, aba);
        conferir_tamanhos_fixos(pagina, aba);
        for (auto* caixa : pagina->findChildren<gui::CaixaLog*>()) {
            EXPECT_GE(caixa->log->height(), gui::ALTURA_MINIMA_LOG) << aba.toStdString();
        }
    });
}

TEST(ArbentaApp, CarregaESalvaALoja) {
    AmbienteApp amb;
    amb.gravar_loja({nova_empresa("Beta", "", "", "u", "s"), nova_empresa("Alfa", "1", "", "u2", "s2")});
    testing::internal::CaptureStdout();
    auto& app = amb.iniciar();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("✓ Empresas carregadas com segurança: 2"), std::string::npos);
    ASSERT_EQ(app.lista_empresas().size(), 2u);
    // lista_empresas() gives access to the live register, so this removes a company in memory
    // only; the file changes at the save.
    app.lista_empresas().pop_back();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(app.salvar_empresas_json());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("✓ Empresas salvas com segurança: 1"), std::string::npos);
    // Reads the store again from disk, which proves that the shorter list was really written.
    EXPECT_EQ(app.carregar_empresas().size(), 1u);
    int copias = 0;
    // rfind() with position 0 matches only at the start of the name, so other files in the folder
    // are not counted. One save must leave one copy.
    for (const auto& e : std::filesystem::directory_iterator(config::BACKUP_DIR()))
        if (e.path().filename().string().rfind("empresas_backup_", 0) == 0) ++copias;
    EXPECT_EQ(copias, 1);
}

TEST(ArbentaApp, ChaveInvalidaNaoCarregaNemSalva) {
    AmbienteApp amb;
    amb.gravar_loja({nova_empresa("Beta", "", "", "u", "s")});
    const std::string antes = teste::ler_arquivo(config::FILE_EMPRESAS());
    // The key is spoilt only after the store has been written, so the file on disk is a good one
    // that this run cannot open.
    amb.configuracao.chave_loja = "invalida";
    amb.configuracao.chave_loja_valida = false;
    auto& app = amb.iniciar();
    processar_eventos();
    EXPECT_TRUE(app.lista_empresas().empty());
    ASSERT_EQ(amb.dialogos.de_tipo("erro").size(), 1u);
    // The dangerous case: a register that started empty now holds one company, and saving it would
    // replace the whole store. The save must refuse and leave the bytes as they were.
    app.lista_empresas().push_back(nova_empresa("Nova", "", "", "u", "s"));
    EXPECT_FALSE(app.salvar_empresas_json());
    EXPECT_EQ(teste::ler_arquivo(config::FILE_EMPRESAS()), antes);
    EXPECT_EQ(amb.dialogos.vistas.back().texto.indexOf("invalida"), -1) << "a chave nunca aparece";
}

// A store that exists but does not open (another key, a JSON object) is told in one "Aviso" box
// after start, naming the problem and where its copy goes; the register starts empty and the file
// is left as it was. A missing or readable store shows no box.
TEST(ArbentaApp, LojaIlegivelAvisaUmaVez) {
    // The bytes come from a function because the key exists only once the case has its own
    // AmbienteApp. A null motivo marks the readable store, for which no box may appear.
    struct Caso {
        const char* nome;
        std::function<std::string(const std::string& chave)> bytes;
        const char* motivo;
    };
    const std::vector<Caso> casos = {
        {"outra chave", [](const std::string&) { return fernet::criptografar(fernet::gerar_chave(), "[]"); }, "chave"},
        {"objeto JSON", [](const std::string& k) { return fernet::criptografar(k, R"({"nome": "X"})"); }, "objeto JSON"},
        {"lista", [](const std::string& k) { return fernet::criptografar(k, "[]"); }, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteApp amb;
        const std::string bytes = c.bytes(amb.configuracao.chave_loja);
        teste::escrever_arquivo(config::FILE_EMPRESAS(), bytes);
        testing::internal::CaptureStdout();
        auto& app = amb.iniciar();
        // The warning is shown from the event loop after the start, so checking without this step
        // would come too early.
        processar_eventos();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(app.lista_empresas().empty());
        EXPECT_EQ(teste::ler_arquivo(config::FILE_EMPRESAS()), bytes);
        const auto avisos = amb.dialogos.de_tipo("aviso");
        if (c.motivo == nullptr) {
            EXPECT_TRUE(amb.dialogos.vistas.empty());
            continue;
        }
        ASSERT_EQ(avisos.size(), 1u);
        // Together with the count of warnings this shows that no box of another kind came up
        // beside it.
        EXPECT_EQ(amb.dialogos.vistas.size(), 1u);
        EXPECT_EQ(avisos[0].titulo, QStringLiteral("Aviso"));
        EXPECT_NE(avisos[0].texto.indexOf(QString::fromUtf8(c.motivo)), -1) << avisos[0].texto.toStdString();
        EXPECT_NE(avisos[0].texto.indexOf(QString::fromStdString(caminho_exibido(config::BACKUP_DIR()))), -1);
        EXPECT_NE(avisos[0].texto.indexOf(QStringLiteral("empresas_ilegivel_")), -1);
    }
}
