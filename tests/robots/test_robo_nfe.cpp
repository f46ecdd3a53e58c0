// The NF-e download robot end to end: headless Chromium, the mock portal playing the portal and
// the test playing the user through the fake boxes.
#include "cenario_teste.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/planilha_nfe.h"
#include "interacao_falsa.h"
#include "mock_portal/portal_falso.h"
#include "navegador_teste.h"
#include "robots/sefaz/robo_nfe.h"

#include <QDate>

#include <chrono>
#include <thread>

namespace arbenta::robots::sefaz {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The tests share one portal server, while the base folder, the fake boxes and the robot are new
// in each test. Counts such as a single login are exact, so a test must configure the portal
// through SetUp before it runs the robot.
class RoboNfeReal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { portal_ = new teste::PortalFalso(); }
    static void TearDownTestSuite() { delete portal_; }

    // The order matters. Without a browser the assertion leaves SetUp at once. The base folder and
    // the portal's host must then be installed before a test calls valores(), because a run works
    // with the settings that were in place when its values were made.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        config::definir_base_dir(base_.caminho());
        definir_configuracoes(teste::configuracoes_com_hosts({{HOST_NFE, portal_->host()}}));
        teste::ConfigPortal p;
        p.exigir_captcha_login = true;
        p.exigir_captcha_filtro = true;
        p.bytes_planilha = "Chave;Valor\n2925...;1.234,56\n";
        portal_->configurar(p);
        jogar_usuario(robo_);
        // The profile lies inside this test's own folder, so its path marks the browser processes
        // of the run. sem_processos_da_execucao() searches for that same path.
        robo_.argumentos_extras_navegador = teste::argumentos_teste(base_.caminho() / "perfil");
    }

    // The user solves the box's captcha in the browser of that robot's run.
    static void resolver_captcha(RoboNfe& robo, const teste::PerguntaRegistrada& q) {
        // The robot has a driver only while its browser is up, hence the check. The title of the
        // box tells which captcha is on the page: "Login" means the one of the login form, and
        // other titles mean the one of the filter form.
        auto n = robo.driver();
        if (n) n->sessao().clicar(n->sessao().por_id(q.titulo == "Login" ? "captcha_login" : "captcha_filtro"));
    }
    // ... and then presses OK.
    void jogar_usuario(RoboNfe& robo) {
        // Returning true stands for OK and false for cancel. The handler keeps a reference to the
        // robot it was given, so a test that makes its own robot must install a handler for that
        // one, or the click would go to the browser of robo_.
        ui_.ao_perguntar = [&robo](const teste::PerguntaRegistrada& q) {
            resolver_captcha(robo, q);
            return true;
        };
    }

    static TemposRoboNfe tempos() {
        TemposRoboNfe t;
        // These waits are the upper limits for a run against the local portal. Tests that need a
        // wait to run out copy this set and shorten the one field concerned.
        t.espera = 5000ms;
        t.captura = 10000ms;
        t.pausa_fechar = 100ms;
        return t;
    }
    // The CNPJ is given with its punctuation on purpose: the filed name must carry just the
    // digits, 12345678000190. The password has symbols in it, so a change made while typing it
    // would show in the login the portal receives.
    ValoresExecucaoNfe valores(const std::string& tipo, const std::string& ini, const std::string& fim) {
        return {nova_empresa("Empresa Teste", "12.345.678/0001-90", "", "usuario.nfe", "s3nh@!"), tipo, ini, fim};
    }
    std::vector<fs::path> arquivos_em(const fs::path& pasta) {
        std::vector<fs::path> r;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception. A caller that cares whether the folder was created has to check that
        // separately.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(pasta, ec)) r.push_back(e.path());
        return r;
    }
    fs::path pasta(const std::string& tipo, const std::string& ano, const std::string& mes) {
        // The kind can hold accented UTF-8 text, as in "Destinatário", so it goes through u8path
        // rather than being read in the platform's own encoding.
        return config::DOWNLOAD_ROOT() / fs::u8path(tipo) / ano / mes;
    }
    void sem_processos_da_execucao() {
        const std::string perfil = (base_.caminho() / "perfil").string();
        // Browser processes can take a while to go after the run has returned, so this polls for
        // up to two minutes instead of looking once.
        EXPECT_TRUE(teste::esperar_ate([&] { return teste::processos_com(perfil).empty(); }, 2min))
            << "o navegador da execução ficou aberto";
    }

    static inline teste::PortalFalso* portal_ = nullptr;
    teste::PastaTemporaria base_;
    teste::InteracaoFalsa ui_;
    // Declared after ui_ because the robot logs and asks through it: members are built in this
    // order and destroyed in reverse, so the boxes outlive the robot.
    RoboNfe robo_{ui_, tempos()};
};

// Follows one successful run from the login to the filed spreadsheet. The start date 01/05/2025
// gives the folder 2025/05 and the period 202505 in the name.
TEST_F(RoboNfeReal, RecipientPeriodIsFiledUnderKindYearAndMonthWithTheServedBytes) {
    // The run works with the settings of its click, whatever is installed once it was made.
    const ValoresExecucaoNfe v = valores("Destinatário", "01/05/2025", "31/05/2025");
    teste::instalar_configuracoes_inuteis();
    robo_.logic(v);
    const auto filed = arquivos_em(pasta("Destinatário", "2025", "05"));
    ASSERT_EQ(filed.size(), 1u) << ::testing::PrintToString(ui_.linhas());
    const std::string nome = filed[0].filename().string();
    // The time in the name cannot be known beforehand. It is read back from the parsed name and
    // used to rebuild the whole name, which pins every other part of it.
    const auto lido = ler_nome_planilha_nfe(nome);
    ASSERT_TRUE(lido) << nome;
    EXPECT_EQ(lido->cnpj, "12345678000190");
    EXPECT_EQ(lido->periodo, "202505");
    EXPECT_EQ(nome, "NFe_12345678000190_202505_" + lido->hora + ".csv");
    EXPECT_EQ(teste::ler_arquivo(filed[0]), portal_->config().bytes_planilha);
    // An empty Temp shows that the download was moved to its folder and that no partial file
    // stayed behind.
    EXPECT_TRUE(arquivos_em(config::TEMP_DIR()).empty());

    ASSERT_EQ(ui_.caixas().size(), 1u);
    EXPECT_EQ(ui_.caixas()[0].tipo, TipoCaixa::Info);
    EXPECT_EQ(ui_.caixas()[0].titulo, "Sucesso");
    EXPECT_EQ(ui_.caixas()[0].texto, "Salvo em " + teste::com_separador_da_plataforma("Downloads/Destinatário/2025/05"));
    const auto perguntas = ui_.perguntas();
    ASSERT_EQ(perguntas.size(), 2u);
    EXPECT_EQ(perguntas[0].titulo, "Login");
    EXPECT_EQ(perguntas[0].texto, "1. Resolva Captcha\n2. Cancele certificado\n3. NÃO clique Entrar\n4. Clique OK aqui");
    EXPECT_EQ(perguntas[1].titulo, "Captcha");
    EXPECT_EQ(perguntas[1].texto, "Digite o captcha e clique OK");

    ASSERT_EQ(portal_->logins().size(), 1u);
    EXPECT_EQ(portal_->logins()[0].usuario, "usuario.nfe");
    EXPECT_EQ(portal_->logins()[0].senha, "s3nh@!");
    // back() on an empty vector is undefined, so the test must stop here if no filter arrived. The
    // checks then look at the last filter submitted.
    ASSERT_FALSE(portal_->filtros().empty());
    EXPECT_EQ(portal_->filtros().back().pagina, "destinatario");
    EXPECT_EQ(portal_->filtros().back().filtro, "3");
    EXPECT_EQ(portal_->filtros().back().inicial, "01/05/2025");
    EXPECT_EQ(portal_->filtros().back().final_, "31/05/2025");
    // The exact list also fixes the order: the file is saved and reported before the browser is
    // closed.
    EXPECT_EQ(ui_.linhas(), (std::vector<std::string>{"Iniciando Robô SEFAZ...", "Aguardando download do CSV...",
                                                      "Salvo em: " + filed[0].string(),
                                                      "Download concluído. Fechando navegador...",
                                                      "✓ Navegador fechado automaticamente."}));
    EXPECT_FALSE(robo_.em_execucao());
    EXPECT_FALSE(robo_.driver());
    sem_processos_da_execucao();
}

// The start date alone decides the folder. A period from 25/04/2025 to 10/05/2025 goes under
// 2025/04, and 31/02/2025, which is no real date, falls back to the current month.
TEST_F(RoboNfeReal, PeriodFolderComesFromTheStartTextOrTheCurrentMonth) {
    const QDate hoje = QDate::currentDate();
    const std::string ano = std::to_string(hoje.year());
    // Folder names use two digits, so month 5 becomes "05" while 11 stays "11".
    const std::string mes = (hoje.month() < 10 ? "0" : "") + std::to_string(hoje.month());
    struct Caso {
        std::string tipo, ini, fim, ano, mes, pagina;
    };
    const std::vector<Caso> casos = {
        {"Emitente", "25/04/2025", "10/05/2025", "2025", "04", "emitente"},
        {"Destinatário", "31/02/2025", "10/03/2025", ano, mes, "destinatario"},
    };
    // The two cases use different kinds and therefore different folders, which is why one file is
    // expected each time although both runs share a base folder.
    for (const auto& c : casos) {
        portal_->configurar(portal_->config());
        robo_.logic(valores(c.tipo, c.ini, c.fim));
        const auto filed = arquivos_em(pasta(c.tipo, c.ano, c.mes));
        ASSERT_EQ(filed.size(), 1u) << c.ini << " " << ::testing::PrintToString(ui_.linhas());
        EXPECT_NE(filed[0].filename().string().find("_" + c.ano + c.mes + "_"), std::string::npos);
        ASSERT_FALSE(portal_->filtros().empty());
        EXPECT_EQ(portal_->filtros().back().pagina, c.pagina);
        EXPECT_EQ(portal_->filtros().back().inicial, c.ini) << "o portal recebe o texto como digitado";
    }
}

TEST_F(RoboNfeReal, CancelOnLoginLogsOneLineAndClosesTheBrowser) {
    // Replaces the handler from SetUp, so the first question, the login one, is answered with
    // cancel.
    ui_.ao_perguntar = [](const teste::PerguntaRegistrada&) { return false; };
    robo_.logic(valores("Destinatário", "01/05/2025", "31/05/2025"));
    EXPECT_EQ(ui_.linhas(), (std::vector<std::string>{"Iniciando Robô SEFAZ...", "Processo Cancelado pelo Usuário"}));
    EXPECT_TRUE(ui_.caixas().empty());
    // The destination folder is made before the login question, so it exists, empty, even after a
    // cancelled run.
    EXPECT_TRUE(fs::is_directory(pasta("Destinatário", "2025", "05")));
    EXPECT_TRUE(arquivos_em(pasta("Destinatário", "2025", "05")).empty());
    EXPECT_TRUE(portal_->logins().empty());
    sem_processos_da_execucao();
}

TEST_F(RoboNfeReal, FileAlreadyInTempIsNeverFiledAndNoFileEndsInTheTimeOutBox) {
    auto p = portal_->config();
    p.nome_planilha = "";  // the portal sends nothing
    portal_->configurar(p);
    TemposRoboNfe t = tempos();
    // No spreadsheet will come, so the capture is sure to use up its whole wait. A short one keeps
    // the test quick.
    t.captura = 2500ms;
    RoboNfe robo(ui_, t);
    robo.argumentos_extras_navegador = robo_.argumentos_extras_navegador;
    ui_.ao_perguntar = [&](const teste::PerguntaRegistrada& q) {
        // The old file is written while the captcha box is open, before the download is requested.
        // The capture must not take it for its own result just because it is a CSV in Temp.
        if (q.titulo == "Captcha") teste::escrever_arquivo(config::TEMP_DIR() / "outra_execucao.csv", "velho");
        resolver_captcha(robo, q);
        return true;
    };
    robo.logic(valores("Destinatário", "01/05/2025", "31/05/2025"));
    // The request did reach the portal, so the time-out comes from the capture and not from a
    // filter that was never submitted.
    EXPECT_EQ(portal_->planilhas_enviadas(), 1);
    EXPECT_TRUE(arquivos_em(pasta("Destinatário", "2025", "05")).empty());
    EXPECT_TRUE(fs::exists(config::TEMP_DIR() / "outra_execucao.csv"));
    ASSERT_EQ(ui_.caixas().size(), 1u);
    EXPECT_EQ(ui_.caixas()[0].tipo, TipoCaixa::Aviso);
    EXPECT_EQ(ui_.caixas()[0].titulo, "Aviso");
    EXPECT_EQ(ui_.caixas()[0].texto, "O tempo limite para download expirou.");
    const auto linhas = ui_.linhas();
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter list would wrap
    // round to a huge number.
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_EQ(linhas[linhas.size() - 2], "❌ Falha ao carregar os dados da navegação.");
    EXPECT_EQ(linhas.back(), "✓ Navegador fechado automaticamente.");
}

TEST_F(RoboNfeReal, AnotherPageAfterLoginGetsTheConsultationPageOpenedDirectly) {
    auto p = portal_->config();
    p.destino_apos_login = teste::CAMINHO_INICIO_NFE;
    portal_->configurar(p);
    TemposRoboNfe t = tempos();
    t.espera = 2000ms;  // the wait for a consultation address runs out here
    RoboNfe robo(ui_, t);
    robo.argumentos_extras_navegador = robo_.argumentos_extras_navegador;
    jogar_usuario(robo);
    robo.logic(valores("Emitente", "01/05/2025", "31/05/2025"));
    EXPECT_EQ(arquivos_em(pasta("Emitente", "2025", "05")).size(), 1u) << ::testing::PrintToString(ui_.linhas());
    bool abriu_consulta = false;
    // Having a filed spreadsheet does not tell how the robot got to the form. The request list
    // shows that the consultation page itself was fetched.
    for (const auto& r : portal_->servidor().requisicoes()) {
        if (r.metodo == "GET" && r.caminho == teste::CAMINHO_CONSULTA_EMITENTE) abriu_consulta = true;
    }
    EXPECT_TRUE(abriu_consulta);
}

TEST_F(RoboNfeReal, StopDuringTheCaptureEndsWithinASecondWithNoFileAndNoBox) {
    auto p = portal_->config();
    p.bytes_planilha = std::string(200000, 'x');
    p.pedacos_planilha = 20;
    p.pausa_planilha = 500ms;  // ten seconds of ".crdownload"
    portal_->configurar(p);
    // logic() returns only when the run has ended, so it needs its own thread for the test to
    // press stop in the meantime.
    std::thread trabalhador([&] { robo_.logic(valores("Destinatário", "01/05/2025", "31/05/2025")); });
    // The robot waits for the download, which is under way: its partial file is in Temp.
    const bool baixando = teste::esperar_ate([&] {
        // Both signs are needed: the log line says that the robot has begun to wait, and the
        // partial file says that bytes are arriving.
        if (!ui_.tem_linha("Aguardando download do CSV...")) return false;
        for (const auto& f : arquivos_em(config::TEMP_DIR()))
            if (f.extension() == ".crdownload") return true;
        return false;
    });
    // This must not be an ASSERT: leaving the test here would destroy a thread that has not been
    // joined, which ends the whole program.
    EXPECT_TRUE(baixando);
    robo_.parar_robo();
    // The capture sees the flag at its next poll, long before the file would have arrived.
    EXPECT_TRUE(teste::esperar_ate([&] { return !robo_.em_execucao(); }));
    trabalhador.join();
    EXPECT_TRUE(ui_.caixas().empty());
    EXPECT_TRUE(arquivos_em(pasta("Destinatário", "2025", "05")).empty());
    const auto linhas = ui_.linhas();
    EXPECT_EQ(std::vector<std::string>(linhas.end() - 2, linhas.end()),
              (std::vector<std::string>{"🛑 Solicitando interrupção forçada...", "🛑 Processo interrompido e navegador fechado."}));
    sem_processos_da_execucao();
    // A stop with nothing running changes nothing and adds one warning to the log.
    robo_.parar_robo();
    EXPECT_EQ(ui_.linhas().back(), "⚠️ Não há processo em execução no momento.");
}

// The user presses stop at the first log line, while the browser is still starting.
class ParaAoIniciar : public teste::InteracaoFalsa {
public:
    // The robot needs its boxes when it is made, so the pointer back to it can be set only
    // afterwards. While it is null, log() just records.
    RoboNfe* robo = nullptr;
    void log(const std::string& mensagem) override {
        // The message is recorded before the stop, which keeps the log in order. parar_robo() logs
        // through this same method while the first call is still active, but with another text, so
        // it does not trigger a second stop.
        InteracaoFalsa::log(mensagem);
        if (mensagem == "Iniciando Robô SEFAZ..." && robo) robo->parar_robo();
    }
};

TEST_F(RoboNfeReal, StopWhileTheBrowserStartsEndsTheRunOnceItIsUpWithoutAMessage) {
    ParaAoIniciar ui;
    RoboNfe robo(ui, tempos());
    ui.robo = &robo;
    robo.argumentos_extras_navegador = robo_.argumentos_extras_navegador;
    robo.logic(valores("Destinatário", "01/05/2025", "31/05/2025"));
    // No browser is up yet when stop is pressed, so it reports that nothing is running. The
    // request still counts: the run ends before the login question.
    EXPECT_EQ(ui.linhas(),
              (std::vector<std::string>{"Iniciando Robô SEFAZ...", "⚠️ Não há processo em execução no momento."}));
    EXPECT_TRUE(ui.perguntas().empty());
    EXPECT_TRUE(ui.caixas().empty());
    EXPECT_TRUE(portal_->logins().empty());
    EXPECT_TRUE(fs::is_directory(pasta("Destinatário", "2025", "05")));
    EXPECT_FALSE(robo.em_execucao());
    EXPECT_FALSE(robo.driver());
    sem_processos_da_execucao();
}

TEST_F(RoboNfeReal, EmptySpreadsheetIsFiledButReportedAsAWarning) {
    auto p = portal_->config();
    // The file keeps its name and merely has no content, unlike the time-out test, where the name
    // is empty and no file comes at all.
    p.bytes_planilha = "";
    portal_->configurar(p);
    robo_.logic(valores("Destinatário", "01/05/2025", "31/05/2025"));
    const auto filed = arquivos_em(pasta("Destinatário", "2025", "05"));
    ASSERT_EQ(filed.size(), 1u);
    ASSERT_EQ(ui_.caixas().size(), 1u);
    EXPECT_EQ(ui_.caixas()[0].tipo, TipoCaixa::Aviso);
    EXPECT_NE(ui_.caixas()[0].texto.find(filed[0].filename().string()), std::string::npos) << ui_.caixas()[0].texto;
    EXPECT_NE(ui_.caixas()[0].texto.find("vazio"), std::string::npos);
}

// Needs neither portal nor browser. The missing "Iniciando" line shows that logic() found the stop
// already requested and returned before it started anything.
TEST(RoboNfe, StopBetweenTheClickAndTheWorkersStartIsNotLost) {
    teste::PastaTemporaria base;
    config::definir_base_dir(base.caminho());
    teste::InteracaoFalsa ui;
    RoboNfe robo(ui);
    robo.armar();  // the start button, on the UI thread
    EXPECT_TRUE(robo.em_execucao());
    robo.parar_robo();  // stop pressed before the worker's thread got going
    robo.logic({nova_empresa("Empresa Teste", "", "", "u", "s"), "Destinatário", "01/05/2025", "31/05/2025"});
    EXPECT_EQ(ui.linhas(), (std::vector<std::string>{"⚠️ Não há processo em execução no momento."}));
    EXPECT_TRUE(ui.caixas().empty());
    EXPECT_FALSE(robo.em_execucao());
    EXPECT_FALSE(robo.driver());
}

TEST(RoboNfe, PeriodOfTheFiling) {
    struct Caso {
        std::string texto, periodo;
    };
    // Day and month may have one digit, so "1/2/2024" is February. 29/02 is accepted in 2024, a
    // leap year, and refused in 2025. A month 13, a two-digit year, an empty text and a trailing
    // space are refused as well.
    for (const auto& c : std::vector<Caso>{{"01/05/2025", "202505"}, {"25/04/2025", "202504"}, {"1/2/2024", "202402"},
                                           {"29/02/2024", "202402"}, {"29/02/2025", "209912"}, {"31/02/2025", "209912"},
                                           {"01/13/2025", "209912"}, {"01/05/25", "209912"}, {"", "209912"},
                                           {"01/05/2025 ", "209912"}}) {
        // The fallback month is passed in, so the result does not depend on today. No date in the
        // table lies in December 2099, so "209912" can only mean that the text was refused.
        EXPECT_EQ(periodo_do_arquivo(c.texto, 2099, 12).periodo, c.periodo) << "[" << c.texto << "]";
    }
}

}  // namespace
}  // namespace arbenta::robots::sefaz
