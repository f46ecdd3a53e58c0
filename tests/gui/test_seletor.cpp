// The company picker and the log box of the working tabs.
#include "ambiente_app.h"
#include "gui/comum/caixa_log.h"
#include "gui/comum/interacao_aba.h"
#include "gui/comum/seletor_empresas.h"
#include "gui/modulos/bloco_cte.h"
#include "gui/modulos/bloco_efiscalizacao.h"
#include "gui/modulos/bloco_mdfe.h"
#include "gui/modulos/bloco_sefaz.h"
#include "gui/modulos/bloco_utilitarios.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace arbenta;
using gui::PrefixoLog;
using teste::AmbienteApp;
using teste::processar_eventos;

namespace {

// ACME and Gama share the same stored CNPJ, while Beta has another one, written without
// punctuation. Searches by CNPJ and the clearing of the key on a change of company both depend on
// this, and the tests pick by position in this order.
ListaEmpresas tres_empresas() {
    return {nova_empresa("ACME LTDA", "12.345.678/0001-00", "111", "acme_user", "acme_pass"),
            nova_empresa("Beta Comércio", "98765432000199", "", "beta_user", "beta_pass"),
            nova_empresa("Gama Serviços", "12.345.678/0001-00", "333", "gama_user", "gama_pass")};
}

QStringList rotulos(const gui::SeletorEmpresas& s) {
    QStringList r;
    for (auto* b : s.botoes()) r << b->text();
    return r;
}

// The box's text ends each message with a newline, so the split leaves an empty last piece:
// "a\nb\n" gives "a", "b" and "". Dropping that piece makes the size equal the number of lines,
// and an empty box gives zero instead of one.
QStringList linhas(const gui::CaixaLog& caixa) {
    QStringList r = caixa.texto().split(QLatin1Char('\n'));
    if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    return r;
}

// Types into the search entry as a user would (key presses and releases).
void digitar(gui::SeletorEmpresas& s, const QString& texto) {
    // clear() sends no key events, so the releases that refresh the list come from the typing that
    // follows. The text passed in should therefore not be empty.
    s.ent_pesquisa->clear();
    QTest::keyClicks(s.ent_pesquisa, texto);
}

}  // namespace

// montar_linha_log receives the time as an argument, so the timed prefixes can be compared exactly
// here, without reading the clock.
TEST(CaixaLog, PrefixosDasTresFormas) {
    struct Caso {
        PrefixoLog prefixo;
        std::string mensagem;
        std::string esperado;
    } casos[] = {
        {PrefixoLog::Seta, "✅ Pronto", "> ✅ Pronto\n"},
        {PrefixoLog::Seta, "", "> \n"},
        {PrefixoLog::Hora, "Processando", "[08:05:09] Processando\n"},
        {PrefixoLog::HoraSeta, "Empresa selecionada para consultas: X", "[08:05:09] > Empresa selecionada para consultas: X\n"},
        // Only the first line of a message carries the prefix.
        {PrefixoLog::Hora, "linha 1\nlinha 2", "[08:05:09] linha 1\nlinha 2\n"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(gui::montar_linha_log(c.prefixo, c.mensagem, "08:05:09"), c.esperado) << c.mensagem;
    }
    // A huge message (a page's text, a driver's answer) becomes one readable line.
    const std::string enorme(50u * 1024u * 1024u, 'x');
    // The length limit applies to the message alone: the "> " prefix, the ellipsis and the newline
    // come on top of it.
    EXPECT_EQ(gui::montar_linha_log(PrefixoLog::Seta, enorme, "08:05:09"),
              "> " + std::string(gui::COMPRIMENTO_MAXIMO_LOG, 'x') + "…\n");
}

// A new line has to go after the existing text wherever the user left the cursor. If the box
// inserted at the visible cursor, "segunda" would land above "primeira".
TEST(CaixaLog, HoraLocalNaCaixaEFimDoTextoMesmoComCursorNoInicio) {
    gui::CaixaLog caixa(QStringLiteral("📝 Log Utilitários:"), PrefixoLog::HoraSeta);
    caixa.log_msg("primeira");
    caixa.log->moveCursor(QTextCursor::Start);  // the user clicked at the top of the box
    caixa.log_msg("segunda");
    const QStringList l = linhas(caixa);
    ASSERT_EQ(l.size(), 2);
    // The box stamps the real time here, so only the shape of the prefix is checked, not its
    // value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] > primeira$")).match(l[0]).hasMatch()) << l[0].toStdString();
    EXPECT_TRUE(l[1].endsWith(QStringLiteral("] > segunda")));
    caixa.limpar_log();
    EXPECT_TRUE(caixa.texto().isEmpty());
}

TEST(CaixaLog, MilLinhasDeUmaThreadChegamEmOrdem) {
    gui::CaixaLog caixa(QStringLiteral("📝 Log Sefaz:"), PrefixoLog::Seta);
    teste::DialogosFalsos dialogos;
    // The interaction object is built on the same box and its recorder. Even-numbered lines go
    // through the box and odd-numbered ones through this object, so the final order holds only if
    // neither route overtakes the other.
    gui::InteracaoAba interacao(gui::PonteAba(&caixa), caixa.registrador(), dialogos, &caixa);
    // Half straight into the box, half through the worker's interaction object.
    std::thread trabalhador([&] {
        for (int i = 0; i < 1000; ++i) {
            if (i % 2 == 0) caixa.log_msg("linha " + std::to_string(i));
            else interacao.log("linha " + std::to_string(i));
        }
    });
    // The UI thread handles no events while it waits here. Logging must therefore queue a line and
    // return; a log call that waited for the UI thread would block both threads for good.
    trabalhador.join();
    // The lines reach the box through the UI thread's queue: waited for, however slow the machine.
    ASSERT_TRUE(teste::esperar_com_eventos([&] { return linhas(caixa).size() >= 1000; }, std::chrono::minutes(2)));
    const QStringList l = linhas(caixa);
    // The wait above accepts 1000 lines or more, so the exact count is checked again to catch a
    // line delivered twice.
    ASSERT_EQ(l.size(), 1000);
    // Fatal inside the loop, so one misplaced line stops the test instead of reporting hundreds
    // that follow from it.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(l[i], QStringLiteral("> linha %1").arg(i));
}

TEST(CaixaLog, LinhaPostadaDepoisDaCaixaFechadaSePerde) {
    auto* caixa = new gui::CaixaLog(QStringLiteral("📝 Log Sefaz:"), PrefixoLog::Seta);
    // The thread is joined before the box is deleted, so log_msg itself runs on a living box. What
    // can outlive the box is the delivery still queued for the UI thread.
    std::thread([caixa] { caixa->log_msg("tarde demais"); }).join();
    delete caixa;
    processar_eventos();  // must not touch the deleted box
    SUCCEED();
}

TEST(SeletorEmpresas, ListaVaziaSemBuscaEBuscaSemResultado) {
    ListaEmpresas vazia;
    gui::CaixaLog caixa(QString(), PrefixoLog::Seta);
    gui::SeletorEmpresas s(vazia, gui::perfil_seletor(gui::AbaSeletor::Sefaz), &caixa);
    s.atualizar_lista();
    // The empty list has two texts: with no search term it invites the user to type, and with a
    // term that finds nothing it says so. The steps below go from no term, to blanks that count as
    // none, to a real one.
    EXPECT_EQ(s.texto_vazio(), QStringLiteral("Digite para pesquisar..."));
    EXPECT_EQ(s.lbl_empresa_atual->text(), QStringLiteral("Nenhuma empresa selecionada"));
    digitar(s, QStringLiteral("   "));
    EXPECT_EQ(s.texto_vazio(), QStringLiteral("Digite para pesquisar...")) << "só brancos: termo vazio";
    digitar(s, QStringLiteral("x"));
    EXPECT_EQ(s.texto_vazio(), QStringLiteral("Nenhuma empresa encontrada"));

    // The same answer has to come when the register has companies but none matches, so it does not
    // depend on the register being empty.
    ListaEmpresas lista = tres_empresas();
    gui::SeletorEmpresas com_dados(lista, gui::perfil_seletor(gui::AbaSeletor::Sefaz), &caixa);
    digitar(com_dados, QStringLiteral("zzz"));
    EXPECT_TRUE(com_dados.botoes().empty());
    EXPECT_EQ(com_dados.texto_vazio(), QStringLiteral("Nenhuma empresa encontrada"));
}

TEST(SeletorEmpresas, CadaTeclaSoltaRefazALista) {
    ListaEmpresas lista = tres_empresas();
    gui::CaixaLog caixa(QString(), PrefixoLog::Seta);
    gui::SeletorEmpresas s(lista, gui::perfil_seletor(gui::AbaSeletor::Sefaz), &caixa);
    s.atualizar_lista();
    EXPECT_EQ(s.botoes().size(), 3u);
    // Blanks around the term are ignored and case does not matter: "  acme " finds "ACME LTDA".
    digitar(s, QStringLiteral("  acme "));
    EXPECT_EQ(rotulos(s), QStringList{QStringLiteral("ACME LTDA  (12.345.678/0001-00)")});
    // Matches the start of "12.345.678/0001-00", which ACME and Gama share; Beta's
    // "98765432000199" does not contain it.
    digitar(s, QStringLiteral("12.3"));
    EXPECT_EQ(rotulos(s).size(), 2) << "CNPJ como gravado, pontuação incluída";
    // The term is compared with the CNPJ as stored, without stripping punctuation from either
    // side. "12345678" does not occur in "12.345.678/0001-00", so nothing is found.
    digitar(s, QStringLiteral("12345678"));
    EXPECT_TRUE(s.botoes().empty()) << "dígitos sem pontuação não acham o CNPJ pontuado";
    EXPECT_EQ(s.texto_vazio(), QStringLiteral("Nenhuma empresa encontrada"));
}

TEST(SeletorEmpresas, SessentaEmpresasDaoAsPrimeirasCinquentaEmOrdem) {
    ListaEmpresas lista;
    // Numbering from 100 keeps every name the same length, so list order and alphabetical order
    // agree. The 60 names run from 100 to 159, and the first 50 end at 149.
    for (int i = 0; i < 60; ++i) lista.push_back(nova_empresa("Empresa " + std::to_string(100 + i), "", "", "u", "s"));
    gui::CaixaLog caixa(QString(), PrefixoLog::Seta);
    gui::SeletorEmpresas s(lista, gui::perfil_seletor(gui::AbaSeletor::Utilitarios), &caixa);
    s.atualizar_lista();
    const QStringList r = rotulos(s);
    ASSERT_EQ(r.size(), 50);
    // A company without a CNPJ keeps the brackets in its label, with nothing between them.
    EXPECT_EQ(r.front(), QStringLiteral("Empresa 100  ()"));
    EXPECT_EQ(r.back(), QStringLiteral("Empresa 149  ()"));
    EXPECT_TRUE(s.texto_vazio().isEmpty());
}

// The five picker tabs, each with its profile, as the main window builds them.
TEST(SeletorEmpresas, EscolhaEmCadaAba) {
    AmbienteApp amb;
    amb.gravar_loja(tres_empresas());
    auto& app = amb.iniciar();

    // One row per tab, holding what may differ between profiles: label spacing, search hint,
    // credentials taken over, the line logged on a pick and whether a change of company clears the
    // key.
    struct Aba {
        const char* nome;
        gui::SeletorEmpresas* seletor;
        gui::CaixaLog* log;
        QString rotulo_acme;
        QString placeholder;
        // A function rather than stored values, because the table is built before any click. It
        // captures the tab's pointer and reads the fields when called, after the pick has filled
        // them.
        std::function<std::vector<std::string>()> credenciais;
        std::vector<std::string> credenciais_acme;
        QString linha_escolha;  // without the prefix's time
        bool limpa;
    };
    auto* sefaz = app.bloco<gui::BlocoSefaz>();
    auto* mdfe = app.bloco<gui::BlocoMdfe>();
    auto* cte = app.bloco<gui::BlocoCte>();
    auto* efisc = app.bloco<gui::BlocoEfiscalizacao>();
    auto* util = app.bloco<gui::BlocoUtilitarios>();
    // The two label styles differ by a single character: two spaces before the bracket here, one
    // in the next.
    const QString dois = QStringLiteral("ACME LTDA  (12.345.678/0001-00)");
    const QString um = QStringLiteral("ACME LTDA (12.345.678/0001-00)");
    const QString com = QStringLiteral("🔍 Pesquisar Empresa (Nome/CNPJ)...");
    const QString sem = QStringLiteral("🔍 Pesquisar Empresa Nome/CNPJ...");
    std::vector<Aba> abas = {
        {"sefaz", sefaz->seletor, sefaz->caixa_log, dois, com,
         [=] { return std::vector<std::string>{sefaz->sefaz_user, sefaz->sefaz_pass}; }, {"acme_user", "acme_pass"},
         QStringLiteral("> Empresa selecionada: ACME LTDA"), false},
        {"mdfe", mdfe->seletor, mdfe->caixa_log, um, sem,
         [=] { return std::vector<std::string>{mdfe->sefaz_user, mdfe->sefaz_pass}; }, {"acme_user", "acme_pass"},
         QStringLiteral("> Empresa selecionada: ACME LTDA"), true},
        {"cte", cte->seletor, cte->caixa_log, um, sem,
         [=] { return std::vector<std::string>{cte->sefaz_user, cte->sefaz_pass}; }, {"acme_user", "acme_pass"},
         QStringLiteral("> Empresa selecionada: ACME LTDA"), true},
        {"efisc", efisc->seletor, efisc->caixa_log, dois, com,
         [=] { return std::vector<std::string>{efisc->efisc_user, efisc->efisc_pass}; }, {"acme_user", "acme_pass"},
         QStringLiteral("> Empresa selecionada: ACME LTDA"), false},
        {"util", util->seletor, util->caixa_log, dois, com,
         [=] { return std::vector<std::string>{util->util_cnpj, util->util_ie, util->util_user, util->util_pass}; },
         {"12.345.678/0001-00", "111", "acme_user", "acme_pass"},
         QStringLiteral("] > Empresa selecionada para consultas: ACME LTDA"), false},
    };
    for (auto& a : abas) {
        SCOPED_TRACE(a.nome);
        EXPECT_EQ(a.seletor->ent_pesquisa->placeholderText(), a.placeholder);
        ASSERT_EQ(a.seletor->botoes().size(), 3u) << "todas as abas listam o cadastro ao fim da partida";
        EXPECT_EQ(a.seletor->botoes()[0]->text(), a.rotulo_acme);
        int limpezas = 0;
        // Puts a counter in place of the callback that clears the key, before the first pick, so
        // each call is counted. The tabs that do not clear must leave it at zero.
        a.seletor->limpar_chave = [&] { ++limpezas; };

        a.seletor->botoes()[0]->click();
        EXPECT_EQ(a.seletor->lbl_empresa_atual->text(), QStringLiteral("✅ ACME LTDA"));
        EXPECT_EQ(a.credenciais(), a.credenciais_acme);
        ASSERT_TRUE(a.seletor->empresa_selecionada);
        EXPECT_EQ(campo(*a.seletor->empresa_selecionada, "nome"), "ACME LTDA");
        QStringList l = linhas(*a.log);
        if (a.limpa) {
            ASSERT_EQ(l.size(), 2);
            EXPECT_EQ(l[0], QStringLiteral("> 🧹 Campo da chave limpo ao trocar de empresa.")) << "antes da linha da escolha";
            EXPECT_EQ(limpezas, 1) << "primeira escolha limpa a chave";
        } else {
            ASSERT_EQ(l.size(), 1);
            EXPECT_EQ(limpezas, 0);
        }
        // Compares the end of the line because the "util" tab puts the time in front. Its expected
        // text starts at the closing bracket of that time.
        EXPECT_TRUE(l.last().endsWith(a.linha_escolha)) << l.last().toStdString();

        // Gama has the same CNPJ as stored: no clearing; Beta has another: clearing again.
        a.log->limpar_log();
        a.seletor->botoes()[2]->click();
        EXPECT_EQ(linhas(*a.log).size(), 1);
        a.seletor->botoes()[1]->click();
        // Gama logged one line. Beta adds its own line and, in the tabs that clear, the clearing
        // notice before it: 1 + 2 = 3, otherwise 1 + 1 = 2. The counter goes from 1 to 2 because
        // Gama did not clear.
        EXPECT_EQ(linhas(*a.log).size(), a.limpa ? 3 : 2);
        EXPECT_EQ(limpezas, a.limpa ? 2 : 0);
    }
}

// A pick has to keep its own data when the register changes. After the replacement below, position
// 1 holds Alfa and Beta is no longer in the list, so a pick kept as an index or a reference into
// the list would show the wrong company or dangle.
TEST(SeletorEmpresas, EscolhaSobreviveARemocaoEReordenacao) {
    AmbienteApp amb;
    amb.gravar_loja(tres_empresas());
    auto& app = amb.iniciar();
    auto* sefaz = app.bloco<gui::BlocoSefaz>();
    sefaz->seletor->botoes()[1]->click();  // Beta
    ASSERT_EQ(campo(*sefaz->empresa_selecionada(), "nome"), "Beta Comércio");

    // The register replaces and re-sorts its list, then refreshes the pickers.
    app.lista_empresas() = {nova_empresa("Zeta", "1", "", "z", "z"), nova_empresa("Alfa", "2", "", "a", "a")};
    app.atualizar_dropdowns_empresas();
    ASSERT_TRUE(sefaz->empresa_selecionada());
    EXPECT_EQ(campo(*sefaz->empresa_selecionada(), "nome"), "Beta Comércio");
    EXPECT_EQ(campo(*sefaz->empresa_selecionada(), "usuario"), "beta_user");
    EXPECT_EQ(sefaz->seletor->lbl_empresa_atual->text(), QStringLiteral("✅ Beta Comércio"));
    EXPECT_EQ(sefaz->seletor->lbl_empresa_atual->textFormat(), Qt::PlainText) << "um nome nunca vira marcação";
    EXPECT_EQ(sefaz->sefaz_user, "beta_user");
    // The buttons do follow the new list, and in the order it is given: Zeta stays ahead of Alfa
    // because the picker does not sort.
    EXPECT_EQ(rotulos(*sefaz->seletor), (QStringList{QStringLiteral("Zeta  (1)"), QStringLiteral("Alfa  (2)")}));
}

TEST(SeletorEmpresas, AtualizarMantemOTextoDaBusca) {
    AmbienteApp amb;
    amb.gravar_loja(tres_empresas());
    auto& app = amb.iniciar();
    auto* s = app.bloco<gui::BlocoMdfe>()->seletor;
    digitar(*s, QStringLiteral("gama"));
    ASSERT_EQ(s->botoes().size(), 1u);
    // Added after the search was typed, so it can appear only if the refresh runs the search again
    // with the text still in the entry. ACME and Beta must stay filtered out.
    app.lista_empresas().push_back(nova_empresa("Gama Filial", "", "", "u", "s"));
    app.atualizar_dropdowns_empresas();
    EXPECT_EQ(rotulos(*s), (QStringList{QStringLiteral("Gama Serviços (12.345.678/0001-00)"), QStringLiteral("Gama Filial ()")}));
}

// Which pickers list the register while their tab is being built, and which wait for the end of
// start-up; and the log box each tab's picker writes to.
TEST(SeletorEmpresas, ListaPreenchidaNaConstrucaoSoOndeCabe) {
    AmbienteApp amb;
    amb.gravar_loja(tres_empresas());
    auto& app = amb.iniciar();
    // Parent of the frames the tabs are built in. It is declared before the list that owns the
    // tabs, and locals are destroyed in reverse order, so the tabs go first and their frames after
    // them.
    QWidget quadros;
    struct Caso {
        const char* nome;
        // Returns a newly allocated tab that the caller must own. Building is put off until the
        // loop, so each tab's list can be checked right after its constructor.
        std::function<gui::BlocoComSeletor*()> construir;
        bool preenchida;
        QString titulo_log;
    };
    std::vector<std::unique_ptr<gui::BlocoComSeletor>> blocos;
    const std::vector<Caso> casos = {
        {"mdfe", [&] { return new gui::BlocoMdfe(new QWidget(&quadros), &app); }, true, "📝 Log Consulta MDF-e:"},
        {"cte", [&] { return new gui::BlocoCte(new QWidget(&quadros), &app); }, true, "📝 Log Consulta CT-e:"},
        {"efisc", [&] { return new gui::BlocoEfiscalizacao(new QWidget(&quadros), &app); }, false, "📝 Log e-Fiscalização:"},
        {"util", [&] { return new gui::BlocoUtilitarios(new QWidget(&quadros), &app); }, true, "📝 Log Utilitários:"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The unique_ptr takes ownership here and keeps the tab alive until the end of the test,
        // with the earlier ones.
        blocos.emplace_back(c.construir());
        gui::BlocoComSeletor& b = *blocos.back();
        // Checked before any refresh, so the count shows what the constructor did by itself: three
        // buttons or none.
        EXPECT_EQ(b.seletor->botoes().size(), c.preenchida ? 3u : 0u);
        EXPECT_EQ(b.caixa_log->titulo->text(), c.titulo_log);
        // After an explicit refresh all the tabs list the three companies, whether or not they
        // were filled while being built.
        b.atualizar_lista();
        EXPECT_EQ(b.seletor->botoes().size(), 3u);
        b.seletor->botoes()[1]->click();
        ASSERT_TRUE(b.empresa_selecionada());
        EXPECT_EQ(campo(*b.empresa_selecionada(), "nome"), "Beta Comércio");
        // Shows that the picker writes to this tab's own box, the one whose title was checked
        // above, and that limpar_log empties that same box.
        EXPECT_TRUE(b.caixa_log->texto().contains(QStringLiteral("Beta Comércio")));
        b.limpar_log();
        EXPECT_TRUE(b.caixa_log->texto().isEmpty());
    }
}
