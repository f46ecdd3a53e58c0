// The "e-Fiscalização" tab driving its robot: headless Chromium against the mock portal, the test
// playing the user through the tab's buttons, the robot's browser and the scripted boxes.
#include "../robots/navegador_teste.h"
#include "ambiente_app.h"
#include "core/caminhos.h"
#include "gui/comum/caixa_log.h"
#include "gui/comum/janela_carregamento.h"
#include "gui/modulos/bloco_efiscalizacao.h"
#include "mock_portal/portal_efiscalizacao.h"
#include "platform/encerramento.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <regex>


using namespace arbenta;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using teste::esperar_com_eventos;

// Runs the tab's robot from company choice to final state, with everything real but the portal and
// the message boxes. A test picks company and destination with escolher, presses the start button,
// plays the login with entrar_como_usuario and waits in terminou. It then compares the log, the
// boxes shown, the logins and searches the mock portal recorded, the filed PDF and the browser
// processes still alive. The run goes on beside the test, so waits pump Qt events instead of
// blocking. The profile folder is what ties a browser process to a run, even after the tab has let
// go of it.
class EfiscalizacaoExecucao : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp before the tab is looked up, which is why TearDown
        // tests aba for null.
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        // The host is replaced before amb.iniciar(), so the program already starts with the mock
        // portal's address.
        amb.configuracao.hosts[HOST_EFISCALIZACAO] = portal.host();
        // Tests choose by position, so the order matters: 0 and 1 have CNPJs of 14 digits (0 with
        // punctuation), 2 has only 13 digits and 3 has none.
        amb.gravar_loja({nova_empresa("ACME LTDA", "11.222.333/0001-81", "111", "acme_user", "acme_pass"),
                         nova_empresa("Beta Comércio", "98765432000199", "", "beta_user", "beta_pass"),
                         nova_empresa("Curto", "1234567800018", "", "curto_user", "c"),
                         nova_empresa("Sem CNPJ", "", "", "sem_user", "s")});
        teste::ConfigEfiscalizacao c;
        c.atraso_habilitar = 500ms;
        c.atraso_tabela = 400ms;
        c.pausa_pdf = 250ms;
        portal.configurar(c);
        auto& app = amb.iniciar();
        aba = app.bloco<gui::BlocoEfiscalizacao>();
        // Must follow the lookup of the tab, because the profile is written into the tab's browser
        // arguments.
        usar_perfil(perfil1());
        aba->tempos_robo.espera = 30s;
        aba->tempos_robo.controle_pdf = 20s;
        aba->tempos_robo.captura = 20s;
        aba->tempos_robo.intervalo_captura = 250ms;
        aba->tempos_robo.escala_pausas = 0.05;
    }
    void TearDown() override {
        // The worker is stopped and waited for first, so the browser below is not closed under a
        // run that is still using it.
        if (aba && aba->execucao_em_andamento()) {
            aba->parar_robo();
            esperar_com_eventos([&] { return !aba->execucao_em_andamento(); }, 30s);
        }
        if (aba && aba->driver()) aba->driver()->fechar();
        // Closing the held driver is not enough: a second run drops the first browser and ending
        // the program leaves one open on purpose. Searching by profile path finds those too, and
        // it happens before the temporary folder member is destroyed.
        teste::encerrar_processos_com(perfil1());
        teste::encerrar_processos_com(perfil2());
    }

    std::string perfil1() const { return (perfis.caminho() / "perfil1").string(); }
    std::string perfil2() const { return (perfis.caminho() / "perfil2").string(); }
    // Counts for the next start only; a browser already open stays on its old profile. This lets
    // one test tell two runs apart.
    void usar_perfil(const std::string& perfil) { aba->argumentos_extras_navegador = teste::argumentos_teste(perfil); }
    // Asks the system's process list rather than the tab, so it also answers for a browser the tab
    // no longer holds.
    bool navegador_vivo(const std::string& perfil) const { return !teste::processos_com(perfil).empty(); }

    // A destination missing from the list gives index -1 and an empty text, which the assertion
    // catches. That assertion only leaves this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE. Without a year the field keeps what it had.
    void escolher(int empresa, const char* destino, const char* ano = nullptr) {
        aba->seletor->botoes()[static_cast<size_t>(empresa)]->click();
        aba->cbox_modulo->setCurrentIndex(aba->cbox_modulo->findText(QString::fromUtf8(destino)));
        ASSERT_EQ(aba->destino(), destino);
        if (ano) aba->entry_ano_dae->setText(QString::fromUtf8(ano));
    }
    // Compares whole lines, so the "> " prefix and the emoji must be given and part of a line does
    // not match.
    bool no_log(const QString& linha) const { return aba->caixa_log->texto().split(QLatin1Char('\n')).contains(linha); }
    // The user solves the captcha and presses "Entrar" once the robot has typed the credentials.
    void entrar_como_usuario() {
        // Clicking earlier could send the form before the credentials are in it. On a timeout the
        // whole log is printed, since it shows how far the robot got.
        ASSERT_TRUE(esperar_com_eventos(
            [&] { return no_log(QStringLiteral("> ⚠️ ATENÇÃO: Digite o CAPTCHA no navegador e clique em 'Entrar'!")); }, 60s))
            << aba->caixa_log->texto().toStdString();
        auto n = aba->driver();
        ASSERT_TRUE(n);
        n->sessao().clicar(n->sessao().por_id("captcha"));
        n->sessao().clicar(n->sessao().por_id("frmLogin:btnEntrar"));
    }
    // True means only that the run ended, not that it succeeded; the caller must check the outcome
    // itself.
    bool terminou() { return esperar_com_eventos([&] { return !aba->execucao_em_andamento(); }, 90s); }

    // Members are destroyed in reverse order: the program goes first, then the profile folder, and
    // the portal last, so the program never outlives the server it talks to. The aba pointer owns
    // nothing and is good only while the program in amb lives.
    teste::PortalEfiscalizacaoFalso portal;
    teste::PastaTemporaria perfis;
    teste::AmbienteApp amb;
    gui::BlocoEfiscalizacao* aba = nullptr;
};

}  // namespace

// A DAE-list run that cannot be filed rightly starts nothing: a year that is not four digits
// (it names the folder) and a company whose CNPJ has not 14 digits.
TEST_F(EfiscalizacaoExecucao, RecusasAntesDeIniciar) {
    const QString ano = QStringLiteral("Informe o ano do DAE com quatro dígitos (por exemplo, %1).")
                            .arg(QDate::currentDate().year());
    const QString cnpj = QStringLiteral(
        "A empresa selecionada não tem um CNPJ com 14 dígitos no cadastro.\nCorrija o CNPJ para baixar a Relação de DAEs.");
    struct Caso {
        int empresa;
        const char* ano;
        QString texto;
    };
    // Each case breaks one rule only: company 0 has a good CNPJ, so the year is at fault, while 2
    // and 3 come with a good year. " 2024" shows that blanks are not trimmed, and the full-width
    // digits that only ASCII digits count.
    const std::vector<Caso> casos = {
        {0, "../x", ano}, {0, "/tmp", ano},  {0, "24", ano},     {0, "20245", ano}, {0, " 2024", ano},
        {0, "２０２４", ano}, {0, "20a4", ano}, {2, "2024", cnpj}, {3, "2024", cnpj},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ano);
        // Emptied for each case, so that exactly one box can be demanded below.
        amb.dialogos.vistas.clear();
        ASSERT_NO_FATAL_FAILURE(escolher(c.empresa, "📊 Relação de DAEs", c.ano));
        aba->btn_run->click();
        ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
        EXPECT_EQ(amb.dialogos.vistas[0], (teste::CaixaVista{QStringLiteral("aviso"), QStringLiteral("Atenção"), c.texto}));
        EXPECT_FALSE(aba->execucao_em_andamento());
        EXPECT_TRUE(aba->btn_run->isEnabled());
    }
    // Gives a start that was only queued time to show itself before the absence of a browser is
    // checked.
    teste::processar_eventos(300);
    EXPECT_FALSE(aba->driver());
    EXPECT_FALSE(navegador_vivo(perfil1()));
    EXPECT_FALSE(aba->caixa_log->texto().contains(QStringLiteral("Iniciando")));
}

// The DAE list through the tab: the loading window holds the program from the login to the
// capture, is closed before the "Sucesso" box; the run keeps the company, login and year it was
// started with, whatever the user picks meanwhile; the browser is closed after the box.
TEST_F(EfiscalizacaoExecucao, RelacaoDeDaesPelaAba) {
    ASSERT_NO_FATAL_FAILURE(escolher(0, "📊 Relação de DAEs", "2024"));
    bool janela_vista = false;
    bool modal = false;
    bool sem_janela_na_caixa = false;
    // Sampled at the moment a box appears; looking after the run could not tell which of the two
    // came first.
    amb.dialogos.ao_mostrar = [&](const teste::CaixaVista&) { sem_janela_na_caixa = aba->loading_window() == nullptr; };
    aba->btn_run->click();
    EXPECT_FALSE(aba->btn_run->isEnabled());
    // Meanwhile the user picks another company and types another year: the run does not see it.
    aba->seletor->botoes()[1]->click();
    aba->entry_ano_dae->setText(QStringLiteral("2020"));
    ASSERT_NO_FATAL_FAILURE(entrar_como_usuario());
    // Also ends when the run does, so an early failure does not use up the whole minute;
    // janela_vista then stays false and is reported below.
    ASSERT_TRUE(esperar_com_eventos([&] { return aba->loading_window() != nullptr || !aba->execucao_em_andamento(); }, 60s));
    if (auto* j = aba->loading_window()) {
        janela_vista = true;
        // Must be read while the window is open, because the run removes it before ending.
        modal = QApplication::activeModalWidget() == j;
    }
    ASSERT_TRUE(terminou()) << aba->caixa_log->texto().toStdString();
    EXPECT_TRUE(janela_vista);
    EXPECT_TRUE(modal) << "the loading window takes all input while the list is exported";
    EXPECT_EQ(aba->loading_window(), nullptr);
    EXPECT_TRUE(aba->btn_run->isEnabled());

    ASSERT_EQ(portal.logins().size(), 1u);
    EXPECT_EQ(portal.logins()[0].usuario, "acme_user");
    EXPECT_EQ(portal.logins()[0].senha, "acme_pass");
    ASSERT_EQ(portal.pesquisas().size(), 1u);
    // The last six digits of the first company's CNPJ: 11222333000181 gives 000181. Beta, picked
    // after the start, would have given 000199.
    EXPECT_EQ(portal.pesquisas()[0].sufixo, "000181");
    EXPECT_EQ(portal.pesquisas()[0].ano, "2024");

    const auto nomes = teste::nomes_na_pasta(config::DAE_DIR() / "2024");
    ASSERT_EQ(nomes.size(), 1u);
    // CNPJ digits, year, then a stamp of eight and six digits. regex_match demands the whole name,
    // so a suffix left by a partial download would fail.
    EXPECT_TRUE(std::regex_match(nomes[0], std::regex(R"(11222333000181_2024_\d{8}_\d{6}\.pdf)"))) << nomes[0];
    const fs::path arquivado = config::DAE_DIR() / "2024" / nomes[0];
    EXPECT_EQ(teste::ler_arquivo(arquivado), portal.config().bytes_pdf);
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0],
              (teste::CaixaVista{QStringLiteral("informacao"), QStringLiteral("Sucesso"),
                                 QStringLiteral("Relatório salvo com sucesso em:\n") +
                                     QString::fromStdString(caminho_exibido(fs::absolute(arquivado)))}));
    EXPECT_TRUE(sem_janela_na_caixa);
    EXPECT_TRUE(no_log(QStringLiteral("> ✅ Download concluído e organizado com sucesso!")));
    EXPECT_FALSE(aba->driver());
    // The driver is released before the system has ended the browser's processes, hence the wait.
    EXPECT_TRUE(esperar_com_eventos([&] { return !navegador_vivo(perfil1()); }, 20s));
}

// A finished run leaves its browser open and held: "🛑 PARAR" closes it. A new run forgets the
// previous browser without closing it, so only the newest is closed.
TEST_F(EfiscalizacaoExecucao, PararFechaONavegadorDaUltimaExecucao) {
    ASSERT_NO_FATAL_FAILURE(escolher(1, "🏠 Página Inicial"));
    aba->btn_run->click();
    ASSERT_NO_FATAL_FAILURE(entrar_como_usuario());
    ASSERT_TRUE(terminou());
    EXPECT_TRUE(no_log(QStringLiteral("> ✅ 🏠 Página Inicial acessado. Navegador pronto para uso.")));
    EXPECT_TRUE(aba->driver());
    EXPECT_TRUE(navegador_vivo(perfil1()));

    usar_perfil(perfil2());
    ASSERT_NO_FATAL_FAILURE(escolher(1, "📬 Mensagens DTE"));
    // The first run's captcha line would satisfy entrar_como_usuario at once, and it would click
    // before the second run is ready.
    aba->limpar_log();
    aba->btn_run->click();
    ASSERT_NO_FATAL_FAILURE(entrar_como_usuario());
    ASSERT_TRUE(terminou());
    EXPECT_TRUE(no_log(QStringLiteral("> ✅ 📬 Mensagens DTE acessado. Navegador pronto para uso.")));
    EXPECT_TRUE(navegador_vivo(perfil1())) << "the first run's browser stays open for the user";

    aba->limpar_log();
    aba->btn_stop->click();
    EXPECT_EQ(aba->caixa_log->texto().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("> 🛑 Solicitando interrupção forçada..."),
                           QStringLiteral("> 🛑 Processo interrompido e navegador fechado.")}));
    EXPECT_FALSE(aba->driver());
    EXPECT_TRUE(esperar_com_eventos([&] { return !navegador_vivo(perfil2()); }, 20s));
    EXPECT_TRUE(navegador_vivo(perfil1()));
    // The stop has released the driver, so a second press finds nothing to close, although the
    // first run's browser is still open.
    aba->btn_stop->click();
    EXPECT_TRUE(no_log(QStringLiteral("> ⚠️ Não há processo em execução no momento.")));
}

// "🛑 PARAR" while the robot waits for the user's login ends the run and its browser; the start
// button comes back when the worker has ended.
TEST_F(EfiscalizacaoExecucao, PararDuranteOLogin) {
    ASSERT_NO_FATAL_FAILURE(escolher(0, "🔍 Consulta de Inconsistências"));
    aba->btn_run->click();
    ASSERT_TRUE(esperar_com_eventos(
        [&] { return no_log(QStringLiteral("> ⚠️ ATENÇÃO: Digite o CAPTCHA no navegador e clique em 'Entrar'!")); }, 60s));
    EXPECT_FALSE(aba->btn_run->isEnabled());
    aba->btn_stop->click();
    ASSERT_TRUE(terminou());
    EXPECT_TRUE(aba->btn_run->isEnabled());
    // Only presence is checked, not order: the last line is the robot's own ending, the others
    // answer the button.
    for (const char* linha : {"> 🛑 Solicitando interrupção forçada...", "> 🛑 Processo interrompido e navegador fechado.",
                              "> ❌ Tempo limite de login atingido ou janela fechada."}) {
        EXPECT_TRUE(no_log(QString::fromUtf8(linha))) << linha;
    }
    EXPECT_FALSE(aba->driver());
    EXPECT_TRUE(esperar_com_eventos([&] { return !navegador_vivo(perfil1()); }, 20s));
    EXPECT_TRUE(portal.logins().empty());
    EXPECT_TRUE(amb.dialogos.vistas.empty());
}

// Ending the program leaves the browser a run left open for the user: only its driver ends.
TEST_F(EfiscalizacaoExecucao, EncerrarOProgramaDeixaONavegadorAberto) {
    ASSERT_NO_FATAL_FAILURE(escolher(0, "🔧 Alteração de Credenciamento"));
    aba->btn_run->click();
    ASSERT_NO_FATAL_FAILURE(entrar_como_usuario());
    ASSERT_TRUE(terminou());
    // This handle is kept across the shutdown, so the same object can be asked afterwards whether
    // it was closed. The process id is also read while the driver still runs.
    auto n = aba->driver();
    ASSERT_TRUE(n);
    const long pid_driver = n->pid_driver();
    plataforma::executar_encerramento();
    EXPECT_TRUE(n->fechado());
#ifdef __linux__
    // An ended child that nobody has waited for keeps its /proc entry, so this also demands that
    // the driver was reaped.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid_driver))) << "the driver ends with the program";
#else
    (void)pid_driver;
#endif
    // A browser dying along with its driver could still be listed right after the shutdown; half a
    // second lets it disappear before the check.
    teste::processar_eventos(500);
    EXPECT_TRUE(navegador_vivo(perfil1())) << "the window stays for the user";
}
