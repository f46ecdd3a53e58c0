// The MDF-e and CT-e tabs as the main window builds them: what they show at start, the refusals
// of their buttons, the import through the file dialog, the clickable report lines of the MDF-e
// log, and the real message boxes showing plain text.
#include "cenario_teste.h"
#include "consulta_teste.h"
#include "core/caminhos.h"
#include "gui/comum/dialogos.h"
#include "gui/comum/tema.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QFontMetricsF>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

using namespace arbenta;
using namespace std::chrono_literals;
using teste::AmbienteApp;
using teste::clicar_linha;
using teste::linhas_log;
using teste::ponto_da_linha;
namespace fs = std::filesystem;

namespace {

// A string_view need not end in a null character, so its length is passed along.
QString q(std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); }


// Every anchor of a text box's document.
QStringList ancoras(const QTextDocument& doc) {
    // Goes block by block (a log line each) and then fragment by fragment. A fragment is a run of
    // text in one format, so a link drawn in two formats would be listed twice.
    QStringList r;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor()) r << f.anchorHref();
        }
    }
    return r;
}

class ConsultaAba : public ::testing::Test {
protected:
    void SetUp() override {
        amb.gravar_loja(teste::duas_empresas());
        app = &amb.iniciar();
    }
    gui::BlocoConsulta& aba(const teste::AbaConsultaTeste& c) { return *c.obter(*app); }
    void escolher(gui::BlocoConsulta& a, int i) { a.seletor->botoes()[static_cast<size_t>(i)]->click(); }
    // The tab in front, in a window of the normal size, with a batch of n keys imported.
    gui::BlocoConsulta& aba_com_lote(const teste::AbaConsultaTeste& c, int n) {
        app->resize(1150, 850);
        app->show();
        gui::BlocoConsulta& a = aba(c);
        app->tabview()->setCurrentWidget(a.parent);
        teste::importar_chaves(amb, a, teste::chaves_sp(n));
        teste::processar_eventos(20);
        return a;
    }

    // Owns the program that app points to, so app must not be used beyond it.
    AmbienteApp amb;
    // Null until SetUp has started the program.
    gui::ArbentaApp* app = nullptr;
};

}  // namespace

// Both tabs at start: six zeros, no batch, empty key and result, the options at their defaults,
// the texts and the buttons of each profile; only the program writes the two read-only boxes.
TEST_F(ConsultaAba, EstadoInicialDasDuasAbas) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba(c);
        EXPECT_EQ(a.lbl_resumo->text(), c.mdfe() ? QStringLiteral("Total: 0 | Pendentes: 0 | Consultando: 0 | Com MDF-e: 0 | Sem MDF-e: 0 | Erros: 0")
                                                 : QStringLiteral("Total: 0 | Pendentes: 0 | Consultando: 0 | Com CT-e: 0 | Sem CT-e: 0 | Erros: 0"));
        EXPECT_EQ(a.txt_lote->toPlainText(), QStringLiteral("Nenhuma chave importada."));
        EXPECT_TRUE(a.ent_chave->text().isEmpty());
        EXPECT_EQ(a.ent_chave->placeholderText(), QStringLiteral("Digite ou cole a chave de 44 dígitos"));
        EXPECT_TRUE(a.texto_resultado->toPlainText().isEmpty());
        EXPECT_EQ(a.opcoes(), consulta::OpcoesConsulta{});
        const consulta::OpcoesConsulta o = a.opcoes();
        EXPECT_FALSE(o.headless_login);
        EXPECT_FALSE(o.headless_consulta);
        EXPECT_TRUE(o.headless_detalhada && o.headless_relogin && o.headless_extracao && o.gerar_pdf);

        QStringList opcoes;
        for (QCheckBox* k : {a.chk_headless_login, a.chk_headless_consulta, a.chk_headless_detalhada, a.chk_headless_relogin,
                             a.chk_headless_extracao, a.chk_gerar_pdf})
            opcoes << k->text();
        EXPECT_EQ(opcoes, (QStringList{QStringLiteral("🌑 Login minimizado"), QStringLiteral("🌑 Consulta minimizada — ignorado por CAPTCHA"),
                                       QStringLiteral("🌑 NF-e Detalhada minimizada"), QStringLiteral("🌑 Relogin minimizado"),
                                       c.mdfe() ? QStringLiteral("🌑 Extração MDF-e minimizada") : QStringLiteral("🌑 Extração CT-e minimizada"),
                                       QStringLiteral("📄 Gerar Relatório PDF")}));
        EXPECT_EQ(a.caixa_log->titulo->text(), c.mdfe() ? QStringLiteral("📝 Log Consulta MDF-e:") : QStringLiteral("📝 Log Consulta CT-e:"));
        EXPECT_EQ(a.cartoes.esquerdo.titulo->text(), QStringLiteral("1. Selecione a Empresa para Login:"));
        EXPECT_EQ(a.cartoes.direito.titulo->text(), QStringLiteral("2. Parâmetros da Consulta:"));
        EXPECT_EQ(a.seletor->botoes().size(), 2u);

        // Each tab's colours: the four buttons, the check boxes and the line that differ, and the
        // four buttons that are alike; hover: the CT-e tab's own, else a darker shade.
        struct Botao {
            QPushButton* b;
            const char* texto;
            const char* cor;
            const char* hover;
        };
        const bool m = c.mdfe();
        const std::vector<Botao> botoes = {
            {a.btn_importar, "📥 Importar Arquivo", m ? "#8e44ad" : "#34495e", m ? nullptr : "#2c3e50"},
            {a.btn_exportar, "📤 Gerar TXT", m ? "#16a085" : "#34495e", m ? nullptr : "#2c3e50"},
            {a.btn_exportar_pdf, "📄 Gerar PDF", m ? "#e74c3c" : "#27ae60", m ? nullptr : "#2ecc71"},
            {a.btn_limpar, "🧹 Limpar Lote", "#7f8c8d", nullptr},
            {a.btn_buscar, "🔍 BUSCAR INDIVIDUAL", m ? "#3498db" : "#2c3e50", m ? nullptr : "#34495e"},
            {a.btn_lote, "▶️ INICIAR LOTE", "#27ae60", nullptr},
            {a.btn_parar, "🛑 PARAR", "#e74c3c", nullptr},
            {a.btn_limpar_log, "🧹 LIMPAR", "#7f8c8d", nullptr},
        };
        for (const auto& b : botoes) {
            EXPECT_EQ(b.b->text(), QString::fromUtf8(b.texto));
            EXPECT_TRUE(b.b->isEnabled());
            const QString cor = QString::fromLatin1(b.cor);
            const QString hover = b.hover ? QString::fromLatin1(b.hover) : QColor(cor).darker(125).name();
            EXPECT_TRUE(b.b->styleSheet().contains(QStringLiteral("QPushButton { background-color: ") + cor)) << b.texto;
            EXPECT_TRUE(b.b->styleSheet().contains(QStringLiteral("QPushButton:hover { background-color: ") + hover)) << b.texto;
        }
        auto* separador = a.cartoes.esquerdo.frame->findChild<QFrame*>(QStringLiteral("separador_opcoes"));
        ASSERT_NE(separador, nullptr);
        EXPECT_TRUE(separador->styleSheet().contains(m ? QStringLiteral("gray") : QStringLiteral("#34495e")));
        // The box of a check box that is on is filled with the tab's colour.
        ASSERT_TRUE(a.chk_gerar_pdf->isChecked());
        const QColor marcacao(m ? QString::fromLatin1(gui::COR_ACENTO) : QStringLiteral("#3498db"));
        const QImage imagem = a.chk_gerar_pdf->grab().toImage();
        bool preenchida = false;
        for (int y = 0; y < imagem.height() && !preenchida; ++y)
            for (int x = 0; x < imagem.width() && !preenchida; ++x) preenchida = imagem.pixelColor(x, y) == marcacao;
        EXPECT_TRUE(preenchida) << "a caixa de marcação na cor da aba";

        EXPECT_TRUE(a.txt_lote->isReadOnly());
        EXPECT_TRUE(a.texto_resultado->isReadOnly());
        QTest::keyClicks(a.texto_resultado, QStringLiteral("abc"));
        QTest::keyClicks(a.txt_lote, QStringLiteral("abc"));
        EXPECT_TRUE(a.texto_resultado->toPlainText().isEmpty());
        EXPECT_EQ(a.txt_lote->toPlainText(), QStringLiteral("Nenhuma chave importada."));
    }
}

// The first pick empties the key and the result box; "🧹 LIMPAR" empties the log and the result.
TEST_F(ConsultaAba, EscolhaELimparEsvaziamChaveEResultado) {
    // The key and the result are filled first, so that finding them empty after the pick means
    // something.
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba(c);
        a.ent_chave->setText(QStringLiteral("123"));
        a.exibir_resultado("resultado anterior");
        escolher(a, 0);
        EXPECT_TRUE(a.ent_chave->text().isEmpty());
        EXPECT_TRUE(a.texto_resultado->toPlainText().isEmpty());
        EXPECT_EQ(a.ent_user->text(), QStringLiteral("acme_user"));
        // The login goes to a visible entry, the password to a member of the tab.
        EXPECT_EQ(a.sefaz_pass, "acme_pass");

        a.exibir_resultado("CHAVE: 1\n\nlinha");
        EXPECT_EQ(a.texto_resultado->toPlainText(), QStringLiteral("CHAVE: 1\n\nlinha"));
        // One button clears two boxes, the log and the result; both are checked.
        a.btn_limpar_log->click();
        EXPECT_TRUE(a.caixa_log->texto().isEmpty());
        EXPECT_TRUE(a.texto_resultado->toPlainText().isEmpty());
    }
}

// The refusals that need no run: no company, a key that is not 44 digits, an empty batch; each a
// warning box with the profile's text, and no worker made.
TEST_F(ConsultaAba, RecusasSemExecucaoPorPerfil) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba(c);
        // A counter of its own for each tab, so a worker made by one cannot be charged to the
        // other.
        auto estado = std::make_shared<teste::EstadoTrabalhador>();
        // Must be set before any button is clicked: a check that let a run through would then
        // raise fabricados instead of starting a real worker.
        a.fabrica_trabalhador = teste::fabrica_falsa(estado);
        a.pausa_fim = 0ms;
        amb.dialogos.vistas.clear();
        // Expects exactly one box since the last call, checks that it is a warning, empties the
        // record and returns its text. It uses EXPECT because the ASSERT macros cannot be used in
        // a lambda that returns a value.
        auto ultimo_aviso = [&] {
            EXPECT_EQ(amb.dialogos.vistas.size(), 1u);
            // Without a box, back() would be undefined; the empty text makes the caller's
            // comparison fail instead.
            if (amb.dialogos.vistas.empty()) return QString();
            const auto v = amb.dialogos.vistas.back();
            amb.dialogos.vistas.clear();
            EXPECT_EQ(v.tipo, QStringLiteral("aviso"));
            EXPECT_EQ(v.titulo, QStringLiteral("Aviso"));
            return v.texto;
        };

        // A complete key, so the missing company is the only reason left to refuse.
        a.ent_chave->setText(QString::fromStdString(consulta::teste::chave("352407")));
        a.btn_buscar->click();
        EXPECT_EQ(ultimo_aviso(), q(c.perfil->aviso_sem_empresa));
        a.btn_lote->click();
        // The batch is empty too, so this shows that the company is checked before the batch.
        EXPECT_EQ(ultimo_aviso(), q(c.perfil->aviso_sem_empresa));

        escolher(a, 0);
        const std::string k = consulta::teste::chave("352407");
        // Lengths of 43, 45 and 0 digits, on both sides of the 44 that are required.
        for (const std::string& errada : {k.substr(0, 43), k + "1", std::string()}) {
            // The digits are written in groups with blanks between them. A check of the raw length
            // would be misled: 43 digits and one blank make 44 characters.
            a.ent_chave->setText(QString::fromStdString(consulta::teste::em_grupos(errada, " ")));
            a.btn_buscar->click();
            EXPECT_EQ(ultimo_aviso(), q(c.perfil->aviso_chave_44)) << errada.size();
        }
        a.btn_lote->click();
        EXPECT_EQ(ultimo_aviso(), q(c.perfil->aviso_lote_vazio));
        // None of the refusals above got as far as making a worker.
        EXPECT_EQ(estado->fabricados, 0);
        EXPECT_FALSE(a.execucao_em_andamento());

        // Clearing an empty batch outside a run is no refusal.
        a.btn_limpar->click();
        EXPECT_TRUE(amb.dialogos.vistas.empty());
        EXPECT_TRUE(linhas_log(*a.caixa_log).contains(QStringLiteral("> 🧹 Lote limpo.")));
    }
}

// "📥 Importar Arquivo": the start folders under the legacy root, the CT-e origin question, the
// dialog with its title and filters, then the new batch, its log lines and its box.
TEST_F(ConsultaAba, ImportarPeloDialogo) {
    const fs::path downloads = amb.configuracao.legado_raiz / "Downloads";
    const fs::path destinatario = downloads / caminho_utf8("Destinatário");
    const fs::path emitente = downloads / "Emitente";
    const auto chaves = teste::chaves_sp(3);
    std::string texto;
    for (const auto& k : chaves) texto += k + ";" + k + "\n";
    const fs::path arquivo = amb.pasta.caminho() / "lista.csv";
    teste::escrever_arquivo(arquivo, texto);

    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba(c);
        amb.dialogos.vistas.clear();
        amb.dialogos.escolhas.clear();
        amb.dialogos.filtros.clear();
        fs::remove_all(downloads);

        if (!c.mdfe()) {
            // Cancel: the folders exist, nothing else happened.
            amb.dialogos.respostas = {std::nullopt};
            a.btn_importar->click();
            EXPECT_TRUE(fs::is_directory(destinatario));
            EXPECT_TRUE(fs::is_directory(emitente));
            ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
            EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("sim_nao_cancelar"));
            EXPECT_EQ(amb.dialogos.vistas[0].titulo, QStringLiteral("Origem do Arquivo"));
            EXPECT_EQ(amb.dialogos.vistas[0].texto,
                      QStringLiteral("De qual pasta deseja importar o arquivo?\n\n[ Sim ] - Destinatário\n[ Não ] - Emitente\n[ Cancelar ] - Sair"));
            EXPECT_TRUE(amb.dialogos.escolhas.empty());
            amb.dialogos.vistas.clear();
            amb.dialogos.respostas = {false};  // Emitente
        }
        // The dialog cancelled: nothing changes.
        a.btn_importar->click();
        EXPECT_TRUE(fs::is_directory(destinatario));
        EXPECT_EQ(fs::exists(emitente), !c.mdfe());
        ASSERT_EQ(amb.dialogos.escolhas.size(), 1u);
        EXPECT_EQ(amb.dialogos.escolhas[0].titulo, QStringLiteral("Selecione o arquivo com as chaves"));
        EXPECT_EQ(caminho_utf8(amb.dialogos.escolhas[0].texto.toStdString()), c.mdfe() ? destinatario : emitente);
        EXPECT_EQ(amb.dialogos.filtros[0],
                  c.mdfe() ? QStringLiteral("Arquivos Excel (*.xlsx *.xlsm);;Arquivos CSV (*.csv);;Arquivos TXT (*.txt);;Todos os arquivos (*.*)")
                           : QStringLiteral("Arquivos Excel (*.xlsx *.xlsm);;Arquivos CSV (*.csv);;Arquivos TXT (*.txt)"));
        EXPECT_EQ(a.lote().tamanho(), 0u);
        EXPECT_EQ(amb.dialogos.vistas.size(), c.mdfe() ? 0u : 1u);

        // A file: three keys, each twice.
        a.caixa_log->limpar_log();
        amb.dialogos.vistas.clear();
        if (!c.mdfe()) amb.dialogos.respostas = {true};
        amb.dialogos.arquivos.assign(1, QString::fromStdString(utf8_caminho(arquivo)));
        a.btn_importar->click();
        ASSERT_TRUE(teste::esperar_importacao(a));
        ASSERT_EQ(a.lote().tamanho(), 3u);
        EXPECT_EQ(a.lote().chaves_lote()[2].chave, chaves[2]);
        EXPECT_TRUE(a.lbl_resumo->text().startsWith(QStringLiteral("Total: 3 | Pendentes: 3 |")));
        EXPECT_TRUE(a.txt_lote->toPlainText().startsWith(QStringLiteral("001. ⏳\tPENDENTE             ") + q(chaves[0])));
        const auto caixa = amb.dialogos.vistas.back();
        EXPECT_EQ(caixa.tipo, QStringLiteral("informacao"));
        if (c.mdfe()) {
            EXPECT_EQ(linhas_log(*a.caixa_log),
                      (QStringList{QStringLiteral("> ⏳ Lendo chaves do arquivo: lista.csv"),
                                   QStringLiteral("> 📁 Arquivo importado com sucesso."), QStringLiteral("> 📄 Arquivo: lista.csv"),
                                   QStringLiteral("> ✅ Chaves importadas: 3"), QStringLiteral("> 🔁 Duplicadas removidas: 3")}));
            EXPECT_EQ(caixa.titulo, QStringLiteral("Importação concluída"));
        } else {
            EXPECT_EQ(linhas_log(*a.caixa_log), (QStringList{QStringLiteral("> ⏳ Lendo chaves do arquivo: lista.csv"),
                                                             QStringLiteral("> 📁 lista.csv | ✅ 3 chaves")}));
            EXPECT_EQ(caixa.titulo, QStringLiteral("OK"));
            EXPECT_EQ(caixa.texto, QStringLiteral("3 chaves importadas.\nClique em ▶️ INICIAR LOTE."));
        }
    }
}

#ifndef _WIN32
// The file is read away from the window: while the read waits for its bytes (a named pipe that
// the test fills later), events are handled, every button of the tab is disabled and does
// nothing, the log says that the file is being read, and the batch is still the earlier one; once
// the bytes have come, the new batch, the report and its box, and the buttons are back.
TEST_F(ConsultaAba, ImportacaoLeOArquivoForaDaJanela) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba(c);
        teste::importar_chaves(amb, a, teste::chaves_sp(1));  // the earlier batch
        const fs::path fila = amb.pasta.caminho() / "fila.txt";
        fs::remove(fila);
        ASSERT_EQ(mkfifo(fila.c_str(), 0600), 0);
        std::promise<void> liberar;
        std::thread escritor([&fila, f = liberar.get_future()]() mutable {
            f.wait();
            std::ofstream saida(fila);
            for (const auto& k : teste::chaves_sp(5)) saida << k << "\r\n";
        });
        struct Liberar {  // the writer always gets to write and end, whatever fails below
            std::promise<void>& p;
            std::thread& t;
            bool feito = false;
            void agora() {
                if (!feito) p.set_value();
                feito = true;
            }
            ~Liberar() {
                agora();
                t.join();
            }
        } liberacao{liberar, escritor};

        a.caixa_log->limpar_log();
        amb.dialogos.vistas.clear();
        if (!c.mdfe()) amb.dialogos.respostas = {true};
        amb.dialogos.arquivos.assign(1, QString::fromStdString(fila.string()));
        a.btn_importar->click();
        EXPECT_TRUE(a.importacao_em_andamento());
        amb.dialogos.vistas.clear();  // the CT-e origin question
        bool disparou = false;
        QTimer::singleShot(0, a.btn_importar, [&] { disparou = true; });
        EXPECT_TRUE(teste::esperar([&] { return disparou; }));
        const std::vector<QPushButton*> botoes = {a.btn_importar, a.btn_exportar, a.btn_exportar_pdf, a.btn_limpar,
                                                  a.btn_buscar,   a.btn_lote,     a.btn_parar,        a.btn_limpar_log};
        for (QPushButton* b : botoes) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(linhas_log(*a.caixa_log), QStringList{QStringLiteral("> ⏳ Lendo chaves do arquivo: fila.txt")});
        a.limpar_lote();
        a.run_lote_thread();
        a.importar_arquivo_chaves();
        EXPECT_EQ(a.lote().tamanho(), 1u);
        EXPECT_TRUE(amb.dialogos.vistas.empty());
        EXPECT_TRUE(a.importacao_em_andamento());

        liberacao.agora();
        ASSERT_TRUE(teste::esperar_importacao(a));
        EXPECT_EQ(a.lote().tamanho(), 5u);
        for (QPushButton* b : botoes) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
        EXPECT_EQ(amb.dialogos.vistas[0].titulo, c.mdfe() ? QStringLiteral("Importação concluída") : QStringLiteral("OK"));
        EXPECT_EQ(linhas_log(*a.caixa_log).size(), c.mdfe() ? 5 : 2);
    }
}
#endif

// The restart question when every entry is done (No: nothing starts, nothing changes; Yes: all
// pending again, the batch worker starts), and no question while an entry is "ERRO".
TEST_F(ConsultaAba, LoteConcluidoPerguntaReinicio) {
    // A batch counts as done when its entries are found or not found; "ERRO" still leaves work to
    // do.
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba(c);
        auto estado = std::make_shared<teste::EstadoTrabalhador>();
        a.fabrica_trabalhador = teste::fabrica_falsa(estado);
        a.pausa_fim = 0ms;
        escolher(a, 0);
        teste::importar_chaves(amb, a, teste::chaves_sp(3));
        // Copied to strings because the profile's texts are views, which do not turn into
        // std::string by themselves.
        const std::string com(c.perfil->status_com), sem(c.perfil->status_sem);
        // The three entries get final statuses directly, so no run is needed to finish the batch.
        a.atualizar_item_lote(0, com, "achou");
        a.atualizar_item_lote(1, sem, "nada");
        a.atualizar_item_lote(2, com, "achou");
        amb.dialogos.vistas.clear();

        amb.dialogos.respostas = {false};
        a.btn_lote->click();
        ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
        EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("sim_nao"));
        EXPECT_EQ(amb.dialogos.vistas[0].titulo, q(c.perfil->titulo_reiniciar));
        EXPECT_EQ(amb.dialogos.vistas[0].texto, c.mdfe() ? QStringLiteral("Todas as chaves já foram processadas.\nDeseja reiniciar o lote?")
                                                         : QStringLiteral("Todas as chaves já foram processadas. Reiniciar lote?"));
        EXPECT_EQ(estado->fabricados, 0);
        // After a No the old result must still be there; a reset made before the question would
        // show here.
        EXPECT_EQ(a.lote().chaves_lote()[1].status, sem);

        amb.dialogos.respostas = {true};
        a.btn_lote->click();
        // Read straight after the click, before any wait: the entries and their messages are reset
        // within the click itself.
        for (const auto& item : a.lote().chaves_lote()) {
            EXPECT_EQ(item.status, "PENDENTE");
            EXPECT_TRUE(item.mensagem.empty());
        }
        // The run has to end before the next click, or that click would meet a run still in
        // progress.
        ASSERT_TRUE(teste::esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_EQ(estado->execucoes, 1);
        EXPECT_TRUE(estado->em_lote);

        // One entry "ERRO" among found ones: the run starts at once.
        a.atualizar_item_lote(0, com);
        // A single error is enough to skip the question.
        a.atualizar_item_lote(1, "ERRO", "falhou");
        a.atualizar_item_lote(2, sem);
        amb.dialogos.vistas.clear();
        a.btn_lote->click();
        EXPECT_TRUE(amb.dialogos.vistas.empty());
        ASSERT_TRUE(teste::esperar([&] { return !a.execucao_em_andamento(); }));
        // The second run was added to the first, so the click did start the batch.
        EXPECT_EQ(estado->execucoes, 2);
    }
}

// After two reports' lines, each link line opens its own file; a file gone since shows "Aviso";
// a path missing when logged gives the plain warning line; "🧹 LIMPAR" leaves nothing clickable.
TEST_F(ConsultaAba, LinhasClicaveisDoLogMdfe) {
    gui::BlocoConsulta& a = *app->bloco<gui::BlocoMdfe>();
    app->show();
    app->tabview()->setCurrentWidget(a.parent);
    const fs::path txt = amb.pasta.caminho() / "MDF-e_1_05-2025.txt";
    const fs::path pdf = amb.pasta.caminho() / "MDF-e_1_05-2025.pdf";
    teste::escrever_arquivo(txt, "t");
    teste::escrever_arquivo(pdf, "p");
    a.caixa_log->limpar_log();
    a.log_msg_link("📄 TXT salvo: " + caminho_exibido(txt), txt);
    a.log_msg_link("📄 PDF salvo: " + caminho_exibido(pdf), pdf);
    a.log_msg_link("📄 TXT salvo: sumido", amb.pasta.caminho() / "nao-existe.txt");
    a.log_msg_link("sem caminho", {});
    EXPECT_EQ(linhas_log(*a.caixa_log),
              (QStringList{QStringLiteral("> 📄 TXT salvo: ") + q(caminho_exibido(txt)),
                           QStringLiteral("   📂 Clique aqui para abrir a pasta: ") + q(caminho_exibido(txt)),
                           QStringLiteral("> 📄 PDF salvo: ") + q(caminho_exibido(pdf)),
                           QStringLiteral("   📂 Clique aqui para abrir a pasta: ") + q(caminho_exibido(pdf)),
                           QStringLiteral("> 📄 TXT salvo: sumido"), QStringLiteral("   ⚠️ Arquivo não encontrado ou caminho inválido"),
                           QStringLiteral("> sem caminho"), QStringLiteral("   ⚠️ Arquivo não encontrado ou caminho inválido")}));
    EXPECT_EQ(ancoras(*a.caixa_log->log->document()).size(), 2);

    // The hand over a link line only.
    QTest::mouseMove(a.caixa_log->log->viewport(), ponto_da_linha(*a.caixa_log, 1));
    EXPECT_EQ(a.caixa_log->log->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(a.caixa_log->log->viewport(), ponto_da_linha(*a.caixa_log, 0));
    EXPECT_EQ(a.caixa_log->log->viewport()->cursor().shape(), Qt::IBeamCursor);

    clicar_linha(*a.caixa_log, 1);
    ASSERT_EQ(amb.arquivos.arquivos_mostrados.size(), 1u);
    EXPECT_EQ(amb.arquivos.arquivos_mostrados[0], txt) << "a primeira linha abre o primeiro arquivo";
    clicar_linha(*a.caixa_log, 3);
    clicar_linha(*a.caixa_log, 0);  // the message line is no link
    clicar_linha(*a.caixa_log, 5);  // nor the warning line
    EXPECT_EQ(amb.arquivos.arquivos_mostrados, (std::vector<fs::path>{txt, pdf}));
    EXPECT_TRUE(amb.dialogos.vistas.empty());

    // Lines logged after the links are plain, whatever follows a link line.
    a.log_msg("depois");
    clicar_linha(*a.caixa_log, 8);
    EXPECT_EQ(amb.arquivos.arquivos_mostrados.size(), 2u);

    // The first file gone: "Aviso", no file manager.
    fs::remove(txt);
    clicar_linha(*a.caixa_log, 1);
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Arquivo não encontrado:\n") + q(caminho_exibido(txt)));
    EXPECT_EQ(amb.arquivos.arquivos_mostrados.size(), 2u);

    // A file manager that cannot be opened: "Erro".
    amb.arquivos.falha = "o gerenciador de arquivos não conseguiu abrir a pasta (xdg-open: código 4)";
    clicar_linha(*a.caixa_log, 3);
    ASSERT_EQ(amb.dialogos.vistas.size(), 2u);
    EXPECT_EQ(amb.dialogos.vistas[1].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(amb.dialogos.vistas[1].texto,
              QStringLiteral("Erro ao abrir pasta:\no gerenciador de arquivos não conseguiu abrir a pasta (xdg-open: código 4)"));
    amb.arquivos.falha.reset();

    a.btn_limpar_log->click();
    EXPECT_TRUE(ancoras(*a.caixa_log->log->document()).isEmpty());
    a.log_msg("uma");
    a.log_msg("duas");
    clicar_linha(*a.caixa_log, 1);
    EXPECT_EQ(amb.arquivos.arquivos_mostrados.size(), 3u) << "só o clique anterior, que falhou";
}

// The CT-e reports write the message line alone.
TEST_F(ConsultaAba, CteRegistraRelatorioSemLinhaClicavel) {
    // The file exists, so the missing link line comes from the tab and not from a bad path.
    gui::BlocoConsulta& a = *app->bloco<gui::BlocoCte>();
    const fs::path txt = amb.pasta.caminho() / "CT-e.txt";
    teste::escrever_arquivo(txt, "t");
    a.caixa_log->limpar_log();
    a.log_msg_link("📄 TXT salvo: x", txt);
    EXPECT_EQ(linhas_log(*a.caixa_log), (QStringList{QStringLiteral("> 📄 TXT salvo: x")}));
    // No anchor either, so the message itself has not become a link.
    EXPECT_TRUE(ancoras(*a.caixa_log->log->document()).isEmpty());
}

// The report buttons: the batch as it stands, filed for the company picked now, announced in the
// log (the MDF-e tab with its clickable line) and in the box of each profile.
TEST_F(ConsultaAba, BotoesDeRelatorioGravamOLoteDaEmpresaEscolhida) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba(c);
        escolher(a, 0);
        teste::importar_chaves(amb, a, teste::chaves_sp(3));
        a.caixa_log->limpar_log();
        amb.dialogos.vistas.clear();
        a.btn_exportar->click();
        ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
        const QString texto = amb.dialogos.vistas[0].texto;
        const QString caminho = texto.mid(texto.lastIndexOf(QLatin1Char('\n')) + 1);
        EXPECT_TRUE(fs::exists(caminho_utf8(caminho.toStdString()))) << texto.toStdString();
        EXPECT_TRUE(caminho.contains(QStringLiteral("12345678000190"))) << "arquivado pela empresa escolhida";
        EXPECT_TRUE(a.caixa_log->texto().contains(QStringLiteral("📄 TXT salvo: ")));
        EXPECT_EQ(ancoras(*a.caixa_log->log->document()).size(), c.perfil->regras.aba.linhas_link ? 1 : 0);

        amb.dialogos.vistas.clear();
        amb.dialogos.respostas = {true};  // the MDF-e tab asks first
        a.btn_exportar_pdf->click();
        ASSERT_FALSE(amb.dialogos.vistas.empty());
        const QString caixa_pdf = amb.dialogos.vistas.back().texto;
        EXPECT_TRUE(caixa_pdf.endsWith(QStringLiteral(".pdf"))) << caixa_pdf.toStdString();
        EXPECT_TRUE(fs::exists(caminho_utf8(caixa_pdf.mid(caixa_pdf.lastIndexOf(QLatin1Char('\n')) + 1).toStdString())));
    }
}

namespace {

// Where the first character of `trecho` stands on the list's line `linha`, in pixels.
qreal x_do_trecho(QPlainTextEdit& lista, int linha, const QString& trecho) {
    const QTextBlock bloco = lista.document()->findBlockByNumber(linha);
    lista.document()->documentLayout()->blockBoundingRect(bloco);  // lays the line out
    const auto pos = bloco.text().indexOf(trecho);
    EXPECT_GE(pos, 0) << linha;
    return bloco.layout()->lineAt(0).cursorToX(static_cast<int>(pos));
}

// True when the whole of the list's line `linha` is inside the box's visible area.
bool linha_a_vista(QPlainTextEdit& lista, int linha) {
    const QRect r = lista.cursorRect(QTextCursor(lista.document()->findBlockByNumber(linha)));
    return r.top() >= 0 && r.bottom() < lista.viewport()->height();
}

// The mouse wheel over the list, turned up notch by notch until the list is at its top.
void rolar_ate_o_topo(QPlainTextEdit& lista) {
    const QPointF centro = QRectF(lista.viewport()->rect()).center();
    for (int i = 0; i < 200 && lista.verticalScrollBar()->value() > 0; ++i) {
        QWheelEvent roda(centro, lista.viewport()->mapToGlobal(centro), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(lista.viewport(), &roda);
    }
}

}  // namespace

// The batch list at the window's normal size: every key starts at the same place whatever the
// width of its status icon, and the longest line ends clear of the scroll bar.
TEST_F(ConsultaAba, ListaDoLoteAlinhaAsChaves) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba_com_lote(c, 8);
        a.atualizar_item_lote(0, std::string(c.perfil->status_com));
        a.atualizar_item_lote(1, std::string(c.perfil->status_sem));
        a.atualizar_item_lote(2, "ERRO");
        a.atualizar_item_lote(3, "CONSULTANDO");
        teste::processar_eventos(20);
        QPlainTextEdit& lista = *a.txt_lote;
        const auto& itens = a.lote().chaves_lote();
        const qreal x_chave = x_do_trecho(lista, 4, QString::fromStdString(itens[4].chave));  // ⏳
        const qreal x_status = x_do_trecho(lista, 4, QStringLiteral("PENDENTE"));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(x_do_trecho(lista, i, QString::fromStdString(itens[i].chave)), x_chave, 0.5) << "linha " << i + 1;
            EXPECT_NEAR(x_do_trecho(lista, i, QString::fromStdString(itens[i].status)), x_status, 0.5) << "linha " << i + 1;
        }
        // With more entries than the box shows, the scroll bar is there and the keys end before it
        // (with this machine's fonts; Windows' Consolas is narrower still).
        ASSERT_TRUE(lista.verticalScrollBar()->isVisible());
#ifndef _WIN32
        const qreal fim = x_do_trecho(lista, 1, QString::fromStdString(itens[1].chave)) +
                          QFontMetricsF(lista.font()).horizontalAdvance(QString::fromStdString(itens[1].chave));
        EXPECT_LE(fim + 4, lista.viewport()->width()) << "o último dígito longe da barra";
        EXPECT_FALSE(lista.horizontalScrollBar()->isVisible());
#endif
    }
}

// Status updates leave the list where the user scrolled it; while the user has not scrolled away,
// the list keeps the entry being consulted in view.
TEST_F(ConsultaAba, ListaDoLoteSegueAChaveConsultada) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba_com_lote(c, 30);
        QPlainTextEdit& lista = *a.txt_lote;
        QScrollBar& barra = *lista.verticalScrollBar();
        const std::string com(c.perfil->status_com);
        // The batch run: each entry "CONSULTANDO", then its result.
        auto consultar = [&](int i) {
            if (i > 0) a.atualizar_item_lote(i - 1, com, "1 encontrado");
            a.atualizar_item_lote(i, "CONSULTANDO");
        };
        for (int i = 0; i <= 12; ++i) {
            consultar(i);
            EXPECT_TRUE(linha_a_vista(lista, i)) << "entrada " << i + 1;
        }
        EXPECT_GT(barra.value(), 0);

        // The user scrolls back to the top: the list stays there while the run goes on.
        rolar_ate_o_topo(lista);
        ASSERT_EQ(barra.value(), 0);
        consultar(13);
        consultar(14);
        EXPECT_EQ(barra.value(), 0);
        EXPECT_FALSE(linha_a_vista(lista, 14));

        // Scrolled back to the entry being consulted: the list follows it again.
        barra.setSliderPosition(12);
        ASSERT_TRUE(linha_a_vista(lista, 14));
        for (int i = 15; i <= 22; ++i) {
            consultar(i);
            EXPECT_TRUE(linha_a_vista(lista, i)) << "entrada " << i + 1;
        }

        // Another batch starts at its top, followed.
        rolar_ate_o_topo(lista);
        teste::importar_chaves(amb, a, teste::chaves_sp(30));
        EXPECT_EQ(barra.value(), 0);
        for (int i = 0; i <= 9; ++i) consultar(i);
        EXPECT_TRUE(linha_a_vista(lista, 9));
    }
}

// Both tabs drawn as the user sees them, with a batch in every status and a result and link line
// logged. With ARBENTA_CAPTURAS set to a folder (a run of this test alone, under a display), the
// program's theme is applied and the window of each tab is saved there as a PNG.
TEST_F(ConsultaAba, CapturaDasAbasComLote) {
    const char* pasta = std::getenv("ARBENTA_CAPTURAS");
    if (pasta) gui::aplicar_tema_escuro(*qApp);
    app->resize(1150, 850);
    app->show();
    const fs::path txt = amb.pasta.caminho() / "MDF-e_12345678000190_07-2024.txt";
    teste::escrever_arquivo(txt, "t");
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = aba(c);
        app->tabview()->setCurrentWidget(a.parent);
        escolher(a, 0);
        teste::importar_chaves(amb, a, teste::chaves_sp(6));
        const std::string com(c.perfil->status_com), sem(c.perfil->status_sem);
        a.atualizar_item_lote(0, com, "1 encontrado");
        a.atualizar_item_lote(1, sem, "nada");
        a.atualizar_item_lote(2, "ERRO", "Tempo esgotado.");
        a.atualizar_item_lote(3, "CONSULTANDO");
        a.ent_chave->setText(QString::fromStdString(consulta::teste::chave("352407", 7)));
        a.exibir_resultado(c.mdfe() ? "=== MDF-e(s) ENCONTRADO(S) ===\nCHAVE: 35240712345678000190550010000000071000000019\n"
                                      "==================================================\n\n📌 EVENTO....: MDF-e Autorizado com CT-e"
                                    : "=== CT-e AUTORIZADO ENCONTRADO ===\n\n🏷️ CT-e: 000012345\n📄 Protocolo: 135240000012345");
        a.log_msg_link("📄 TXT salvo: " + caminho_exibido(txt), txt);
        teste::processar_eventos(50);
        const QImage imagem = app->grab().toImage();
        EXPECT_EQ(imagem.size(), app->size());
        if (pasta) {
            const QString nome = QString::fromUtf8(pasta) + QStringLiteral("/aba_") + QString::fromUtf8(c.mdfe() ? "mdfe" : "cte") +
                                 QStringLiteral(".png");
            EXPECT_TRUE(imagem.save(nome)) << nome.toStdString();
        }
    }
}
