// The services of the utilities tab end to end: headless Chromium against the mock portal, one
// loopback server per host role, the test playing the user through the fake boxes and the fake
// keyboard.
#include "cenario_teste.h"
#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/servicos/servicos_portal.h"
#include "interacao_falsa.h"
#include "mock_portal/paginas_portal.h"
#include "mock_portal/portal_servicos.h"
#include "navegador_teste.h"
#include "robots/utilitarios/certidao.h"
#include "robots/utilitarios/robo_utilitarios.h"
#include "teclado_falso.h"

#include <chrono>
#include <functional>
#include <regex>
#include <thread>
#include <unistd.h>

namespace arbenta::robots::utilitarios {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using teste::ConfigServicos;
using teste::EnvioRecebido;
using teste::PortalServicos;

// The service stays empty here because para() fills it in. The password holds a space and both
// kinds of quote, which would come out changed if it were put into a script or selector without
// escaping.
const ValoresServico EMPRESA{"", "12.345.678/0001-90", "29.111.222", "acme.user", "s3nh@ 'x\""};

// The values of a click now: the company's, and the settings installed at this moment.
ValoresServico para(const std::string& servico, ValoresServico v = EMPRESA) {
    // The values are a copy, so the shared EMPRESA stays as it is and a caller can pass its own
    // variant, for example one without the IE.
    v.servico = servico;
    // The settings are fixed at this moment. Whatever a test wants the run to use must be
    // installed before it calls para().
    v.configuracoes = configuracoes();
    return v;
}

// Most services leave their browser open when logic() returns, so the fixture has to track the
// runs and close their windows. Portal, base folder and profiles belong to a single test.
class RoboUtilitariosReal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        config::definir_base_dir(base_.caminho());
        // Comes after the base folder is set, because the folders are created beneath it.
        config::criar_diretorios();
        definir_configuracoes(teste::configuracoes_com_hosts(portal_.hosts()));
        portal_.configurar({});
    }
    // Each profile lies under base_, so matching the base path also reaches runs that are no
    // longer held in ultima_. This happens before the members are destroyed, and with them the
    // temporary folder.
    void TearDown() override {
        // The windows left open for the user are this test's own: close them.
        fechar_janelas(base_.caminho().string());
        // The settings are global. Restoring the defaults keeps later tests from using the ports
        // of a portal that is about to go away.
        definir_configuracoes(Configuracoes{});
    }

    static TemposUtilitarios tempos() {
        TemposUtilitarios t;
        t.espera = 5000ms;
        t.pausa_credenciamento = 100ms;
        t.pausa_senha = 100ms;
        t.pausa_cadastro = 100ms;
        t.captura = 10000ms;
        t.intervalo_captura = 200ms;
        // Zero here takes the wait for the Esc key, about three seconds, out of the tests. The Esc
        // test puts the default values back.
        t.antes_da_dispensa = 0ms;
        t.dispensa = 0ms;
        return t;
    }

    // One click's worker, with a fresh browser profile (the run's processes carry its path).
    struct Execucao {
        // Declared before the robot, which keeps using it, so it is destroyed after it. An
        // Execucao is handed around by unique_ptr, so moving it from one owner to another does not
        // change the address the robot knows.
        teste::InteracaoFalsa ui;
        // Shared between the robot, which presses keys on it, and the test, which sets the window
        // in front and reads what was pressed.
        std::shared_ptr<teste::TecladoFalso> teclado = std::make_shared<teste::TecladoFalso>();
        std::string perfil;
        std::unique_ptr<RoboUtilitarios> robo;
    };
    std::unique_ptr<Execucao> nova_execucao(TemposUtilitarios t = tempos()) {
        auto e = std::make_unique<Execucao>();
        // The counter gives "perfil1", "perfil2" and so on. With one shared profile, Chromium
        // would pass a second start on to the instance already running, and two runs could not be
        // told apart by their processes.
        e->perfil = (base_.caminho() / ("perfil" + std::to_string(++execucoes_))).string();
        e->robo = std::make_unique<RoboUtilitarios>(e->ui, t, e->teclado);
        e->robo->argumentos_extras_navegador = teste::argumentos_teste(e->perfil);
        return e;
    }
    // Runs one click to its end on the calling thread and returns its log. The run is kept in
    // ultima_, so the caller can still look at its boxes and its window, until the next call
    // closes that window and replaces it.
    std::vector<std::string> executar(const ValoresServico& v, const ConfigServicos& c = {}) {
        portal_.configurar(c);
        if (ultima_) fechar_janelas(ultima_->perfil);  // the previous run's window
        auto e = nova_execucao();
        e->robo->logic(v);
        ultima_ = std::move(e);
        return ultima_->ui.linhas();
    }
    bool navegador_aberto(const Execucao& e) const { return !teste::processos_com(e.perfil).empty(); }
    // Closes a window left for the user (this test's own processes).
    static void fechar_janelas(const std::string& trecho) {
        // A browser consists of several processes, and they do not all vanish at once. The loop
        // repeats until a pass finds none, for 50 rounds of 100 ms, about five seconds, at most.
        for (int i = 0; i < 50; ++i) {
            if (teste::encerrar_processos_com(trecho) == 0) return;
            std::this_thread::sleep_for(100ms);
        }
    }
    bool navegador_fecha(const Execucao& e) const {
        return teste::esperar_ate([&] { return !navegador_aberto(e); }, 60s);
    }
    // What the page reported for a field once it holds the expected text (the reports trail the
    // typing a little).
    std::optional<std::string> campo_quando(const std::string& papel, const std::string& nome, const std::string& esperado) {
        // The result of the wait is ignored on purpose. After a time-out the caller compares
        // whatever the field holds, so the failure shows the real text, or that nothing was
        // reported.
        teste::esperar_ate([&] { return portal_.campo(papel, nome) == esperado; }, 60s);
        return portal_.campo(papel, nome);
    }
    // Takes what has arrived up to now without waiting, which is what a test needs to show that
    // nothing was sent.
    std::vector<EnvioRecebido> envios_em(const std::string& caminho) const {
        std::vector<EnvioRecebido> r;
        for (const auto& e : portal_.envios()) {
            if (e.caminho == caminho) r.push_back(e);
        }
        return r;
    }
    // The submissions to a page once one has arrived: the browser sends the form a little after
    // the robot's click, later still on a busy machine.
    std::vector<EnvioRecebido> envios_quando(const std::string& caminho) const {
        // If nothing comes within the minute the list is empty, so callers must check its size
        // before they use the first entry.
        teste::esperar_ate([&] { return !envios_em(caminho).empty(); }, 60s);
        return envios_em(caminho);
    }
    std::vector<std::string> certidoes() const {
        std::vector<std::string> r;
        // rfind with position 0 tests for the prefix, so other names in the folder, such as a
        // download not yet renamed, are left out.
        for (const auto& n : teste::nomes_na_pasta(config::CERTIDAO_DIR())) {
            if (n.rfind("Certidao_", 0) == 0) r.push_back(n);
        }
        return r;
    }

    // Declared first and so destroyed last: the portal and the last run are gone before the folder
    // is removed.
    teste::PastaTemporaria base_;
    PortalServicos portal_;
    std::unique_ptr<Execucao> ultima_;
    int execucoes_ = 0;
};

// Each of the sixteen services opens its page on its own host role with the exact path and
// query, logs its lines, and leaves its window open; the certificate closes its own.
TEST_F(RoboUtilitariosReal, EveryServiceOpensItsPageOnItsHostAndLeavesTheWindowOpen) {
    for (const servicos::ServicoPortal& s : servicos::servicos_portal()) {
        const std::string texto(s.texto);
        SCOPED_TRACE(texto);
        // Remembers how many requests each server had before this service ran, because the lists
        // go on growing from one service to the next.
        std::map<std::string, size_t> antes;
        for (const auto& papel : PortalServicos::papeis()) antes[papel] = portal_.servidor(papel).requisicoes().size();

        const auto linhas = executar(para(texto));

        const std::string caminho(s.caminho);
        // Splits a table entry such as "/a/b.asp?x=1" into "/a/b.asp" and "x=1". Without a
        // question mark q is npos, so substr returns the whole path and the query is empty.
        const auto q = caminho.find('?');
        const std::string so_caminho = caminho.substr(0, q);
        const std::string consulta = q == std::string::npos ? "" : caminho.substr(q + 1);
        for (const auto& papel : PortalServicos::papeis()) {
            const auto todas = portal_.servidor(papel).requisicoes();
            // With 5 requests before and 7 now, this keeps the last two, those that this service
            // caused.
            std::vector<teste::RequisicaoHttp> novas(todas.begin() + static_cast<std::ptrdiff_t>(antes[papel]), todas.end());
            bool abriu = false;
            for (const auto& r : novas) abriu = abriu || (r.metodo == "GET" && r.caminho == so_caminho);
            if (papel == s.papel_host) {
                // On the service's own host the very first new request must be the page itself,
                // with its query unchanged. Another host may receive other requests, but not one
                // for this page.
                ASSERT_FALSE(novas.empty());
                EXPECT_EQ(novas.front().metodo, "GET");
                EXPECT_EQ(novas.front().caminho, so_caminho);
                EXPECT_EQ(novas.front().consulta, consulta) << "a consulta chega como está na tabela";
            } else {
                EXPECT_FALSE(abriu) << "a página foi pedida ao host de " << papel;
            }
        }

        // The certificate has its own log lines and closes its window by itself, so the checks for
        // services that stay open are skipped.
        if (s.etapa == servicos::EtapaFormulario::Certidao) {
            ASSERT_EQ(linhas.size(), 3u) << ::testing::PrintToString(linhas);
            EXPECT_EQ(linhas[0], "Iniciando Certidão Estadual...");
            EXPECT_EQ(linhas[1], "Certidão solicitada. Aguardando download...");
            // The rest of this line holds a file name with the date and time, so only its
            // beginning can be compared.
            EXPECT_EQ(linhas[2].rfind("✅ Certidão salva em: ", 0), 0u);
            EXPECT_TRUE(navegador_fecha(*ultima_)) << "a janela da certidão fica aberta";
            continue;
        }
        std::vector<std::string> esperadas = {"Iniciando " + texto + "...", "✅ " + texto + " aberto com sucesso!"};
        // These two services show a PDF, which adds a line between the one that reports success
        // and the closing one.
        if (texto == "RICMS 2012" || texto == "ANEXO I") esperadas.push_back("📄 O PDF está sendo visualizado no navegador.");
        esperadas.push_back("✅ Serviço " + texto + " iniciado. Navegador permanecerá aberto.");
        EXPECT_EQ(linhas, esperadas);
        EXPECT_TRUE(ultima_->ui.caixas().empty());
        // A window that was being closed by mistake would need a moment to disappear. Without the
        // pause the next check could pass too early.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(navegador_aberto(*ultima_)) << "a janela deixada para o usuário foi fechada";
        fechar_janelas(ultima_->perfil);
    }
}

// Two clicks on the same link: two windows, both left open.
TEST_F(RoboUtilitariosReal, TwoClicksOpenTwoWindows) {
    executar(para("Site SEFAZ"));
    // Moving the run out leaves ultima_ empty, so the next executar() finds no earlier window to
    // close. TearDown still reaches this one through the base path.
    auto primeira = std::move(ultima_);
    executar(para("Site SEFAZ"));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(navegador_aberto(*primeira));
    EXPECT_TRUE(navegador_aberto(*ultima_));
}

// The form steps: what reaches the portal, and what the log says when a step fails.
TEST_F(RoboUtilitariosReal, FormStepsFillThePagesAsTheServiceAsks) {
    using teste::FramesCredenciamento;
    const std::string CRED = "/scripts/antc/resultado.asp";
    const std::string DIE = "/scripts/cadastro/cadastroBa/resultado.asp";
    // The two variants show the precedence: with both numbers the IE is used, with the IE empty
    // the CNPJ is, and with neither the form is left alone.
    ValoresServico so_cnpj = EMPRESA;
    so_cnpj.ie.clear();
    ValoresServico sem_nada = so_cnpj;
    sem_nada.cnpj.clear();
    auto cfg = [](FramesCredenciamento f, bool exibir) {
        ConfigServicos c;
        c.frames = f;
        c.exibir = exibir;
        return c;
    };
    auto final_de = [](const std::string& s) { return "✅ Serviço " + s + " iniciado. Navegador permanecerá aberto."; };
    // A service ends with the same closing line even if a form step failed, so that line proves
    // nothing about the steps. This picks out the lines that do.
    auto erros = [](const std::vector<std::string>& linhas) {
        std::vector<std::string> r;
        for (const auto& l : linhas) {
            if (l.find("Erro") != std::string::npos) r.push_back(l);
        }
        return r;
    };
    struct Caso {
        std::string nome;
        ValoresServico valores;
        ConfigServicos config;
        // Called after the run with its log. The checks refer to local variables of this test by
        // reference, so they must not outlive it.
        std::function<void(const std::vector<std::string>& linhas)> verificar;
    };
    const std::vector<Caso> casos = {
        {"credenciamento: o quadro 'topo', a IE antes do CNPJ, Exibir clicado", para("Consulta Credenciamento"),
         cfg(FramesCredenciamento::Topo, true),
         [&](const auto& linhas) {
             // Both fields start out holding "antigo". The exact number shows that the old text
             // was removed before typing, and the untouched field still sends "antigo".
             const auto e = envios_quando(CRED);
             ASSERT_EQ(e.size(), 1u) << ::testing::PrintToString(linhas);
             EXPECT_EQ(e[0].campos.at("num_inscricao"), "29.111.222") << "a pontuação fica";
             EXPECT_EQ(e[0].campos.at("CGC"), "antigo") << "com IE o CNPJ não é tocado";
             EXPECT_EQ(e[0].campos.at("botao"), "Exibir");
         }},
        {"credenciamento: o primeiro quadro, só CNPJ, Enter sem Exibir", para("Consulta Credenciamento", so_cnpj),
         cfg(FramesCredenciamento::Primeiro, false),
         [&](const auto& linhas) {
             // With no Exibir button the form is sent by Enter. The browser then submits through
             // the form's default button, so the value of "botao" tells which way was taken.
             const auto e = envios_quando(CRED);
             ASSERT_EQ(e.size(), 1u) << ::testing::PrintToString(linhas);
             EXPECT_EQ(e[0].campos.at("CGC"), "12.345.678/0001-90");
             EXPECT_EQ(e[0].campos.at("num_inscricao"), "antigo");
             EXPECT_EQ(e[0].campos.at("botao"), "Consultar") << "o Enter envia pelo botão padrão";
         }},
        {"credenciamento: página sem quadros", para("Consulta Credenciamento"), cfg(FramesCredenciamento::Nenhum, true),
         [&](const auto& linhas) {
             const auto e = envios_quando(CRED);
             ASSERT_EQ(e.size(), 1u) << ::testing::PrintToString(linhas);
             EXPECT_EQ(e[0].campos.at("num_inscricao"), "29.111.222");
         }},
        {"credenciamento: sem IE nem CNPJ nada é preenchido", para("Consulta Credenciamento", sem_nada), {},
         [&](const auto& linhas) {
             // An absence cannot be waited for, so a late submission gets a short time to arrive
             // before the list is checked.
             std::this_thread::sleep_for(300ms);
             EXPECT_TRUE(envios_em(CRED).empty());
             EXPECT_TRUE(erros(linhas).empty()) << ::testing::PrintToString(linhas);
         }},
        {"cadastro DIE: a IE e o botão B2", para("Cadastro DIE"), {},
         [&](const auto& linhas) {
             const auto e = envios_quando(DIE);
             ASSERT_EQ(e.size(), 1u) << ::testing::PrintToString(linhas);
             // A browser sends the name of the pressed button and not those of the others. B2
             // therefore proves which button was clicked, and comparing the whole map rules out
             // further fields.
             EXPECT_EQ(e[0].campos, (std::map<std::string, std::string>{{"IE", "29.111.222"}, {"B2", "Consultar IE"}}));
         }},
        {"cadastro DIE: só CNPJ, o botão B1", para("Cadastro DIE", so_cnpj), {},
         [&](const auto& linhas) {
             const auto e = envios_quando(DIE);
             ASSERT_EQ(e.size(), 1u) << ::testing::PrintToString(linhas);
             EXPECT_EQ(e[0].campos,
                       (std::map<std::string, std::string>{{"CGC", "12.345.678/0001-90"}, {"B1", "Consultar CNPJ"}}));
         }},
        {"senha SEFAZ: login e senha digitados, nada enviado", para("Senha SEFAZ"), {},
         [&](const auto& linhas) {
             // Nothing is submitted here, so the values come from what the page reports about its
             // fields while they are being typed into.
             EXPECT_EQ(campo_quando("servicos", "usuario", "acme.user"), "acme.user");
             EXPECT_EQ(campo_quando("servicos", "senha", EMPRESA.senha), EMPRESA.senha);
             std::this_thread::sleep_for(300ms);
             EXPECT_TRUE(envios_em("/sistemas/pinse/Internet/ssl/aslib/login").empty()) << "nada é enviado";
             EXPECT_TRUE(erros(linhas).empty()) << ::testing::PrintToString(linhas);
         }},
        {"SPED ICMS/IPI: login enviado na hora, campos esvaziados antes", para("SPED ICMS/IPI"), {},
         [&](const auto& linhas) {
             // Stops the test if no login arrived, since the first entry is read right after it.
             ASSERT_TRUE(teste::esperar_ate([&] { return !envios_em("/sistemas/EFDW/SSL/ASLibrary/Login").empty(); }, 60s))
                 << ::testing::PrintToString(linhas);
             const auto e = envios_em("/sistemas/EFDW/SSL/ASLibrary/Login");
             EXPECT_EQ(e[0].papel, "sistemasweb");
             EXPECT_EQ(e[0].campos.at("PHCentro_userLogin"), "acme.user");
             EXPECT_EQ(e[0].campos.at("PHCentro_userPass"), EMPRESA.senha);
         }},
        {"Débitos Tributários: login enviado na hora", para("Débitos Tributários"), {},
         [&](const auto& linhas) {
             ASSERT_TRUE(teste::esperar_ate([&] { return !envios_em("/sistemas/DSCRE/SSL/ASLibrary/Login").empty(); }, 60s))
                 << ::testing::PrintToString(linhas);
             const auto e = envios_em("/sistemas/DSCRE/SSL/ASLibrary/Login");
             EXPECT_EQ(e[0].papel, "servicos");
             EXPECT_EQ(e[0].campos.at("PHCentro_userLogin"), "acme.user");
             EXPECT_EQ(e[0].campos.at("PHCentro_userPass"), EMPRESA.senha);
             // The request for this page shows that the browser went on past the login, not merely
             // that the form was sent.
             EXPECT_TRUE(teste::esperar_ate(
                 [&] { return portal_.servidor("servicos").recebeu("/sistemas/DSCRE/Modulos/Restrito/ExtratoDebito.aspx"); },
                 60s));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The values already carry the settings from SetUp, taken when the table was built. The
        // portal is configured afresh for each case with that case's own options.
        const auto linhas = executar(c.valores, c.config);
        ASSERT_FALSE(linhas.empty());
        EXPECT_EQ(linhas.back(), final_de(c.valores.servico));
        c.verificar(linhas);
    }
}

// A form step that cannot be done is logged and the service still ends with its last line; the
// company's credentials never reach a page outside the service's configured host.
TEST_F(RoboUtilitariosReal, FailedStepsAreLoggedAndCredentialsStayOnTheConfiguredHost) {
    // The server of another role plays the foreign site. It runs on the same machine under a
    // different address, and it can report what is typed into its pages.
    const std::string outro = "http://" + portal_.servidor("site").host();
    const std::string senha = "/sistemas/pinse/Internet/ssl/aslib/login";
    const std::string login = "/sistemas/EFDW/SSL/ASLibrary/Login";
    struct Caso {
        std::string servico;
        teste::Redirecionamento desvio;
        std::string inicio_erro;
    };
    // The first case leads to a page without the expected form, so the step runs out of time. The
    // other two keep the same path on the foreign server, so only the host gives the page away and
    // the robot must refuse before it types.
    const std::vector<Caso> casos = {
        {"Consulta Credenciamento", {"cadastro", "/scripts/antc/fra_consulta.asp", outro + "/"},
         "❌ Erro: tempo esgotado aguardando"},
        {"Senha SEFAZ", {"servicos", senha, outro + senha},
         "⚠️ Erro: a página aberta (" + outro + ") não é do endereço configurado do serviço (http://" +
             portal_.servidor("servicos").host() + "); as credenciais não foram digitadas"},
        {"SPED ICMS/IPI", {"sistemasweb", login, outro + login + "?ReturnUrl=%2fsistemas%2fEFDW"},
         "⚠️ Erro: a página aberta (" + outro + ") não é do endereço configurado do serviço (http://" +
             portal_.servidor("sistemasweb").host() + "); as credenciais não foram digitadas"},
    };
    TemposUtilitarios t = tempos();
    // The first case has to use up its wait, so the wait is short.
    t.espera = 1500ms;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servico);
        ConfigServicos cfg;
        cfg.redirecionamentos = {c.desvio};
        portal_.configurar(cfg);
        auto e = nova_execucao(t);
        e->robo->logic(para(c.servico));
        const auto linhas = e->ui.linhas();
        // The four lines are the start, the page opened, the failed step and the usual closing
        // line. A failed step therefore neither ends the service nor hides its last message.
        ASSERT_EQ(linhas.size(), 4u) << ::testing::PrintToString(linhas);
        EXPECT_EQ(linhas[2].rfind(c.inicio_erro, 0), 0u) << linhas[2];
        EXPECT_EQ(linhas[3], "✅ Serviço " + c.servico + " iniciado. Navegador permanecerá aberto.");
        std::this_thread::sleep_for(300ms);
        // The field is empty when the page reported no typing at all. The pause before gives a
        // late report time to arrive, so passing means that nothing was typed there.
        EXPECT_FALSE(portal_.campo("site", "usuario")) << "a senha foi digitada em outro host";
        EXPECT_FALSE(portal_.campo("site", "senha"));
        EXPECT_FALSE(portal_.campo("site", "PHCentro_userLogin"));
        EXPECT_TRUE(portal_.envios().empty());
    }
}

// The browser cannot start or the page cannot be opened: the "Erro Geral" line and the "Erro"
// box; a browser that did start stays open (the certificate's too).
TEST_F(RoboUtilitariosReal, PageThatCannotBeOpenedIsAGeneralFailure) {
    // The two services use different host roles, and both are pointed at the closed port below.
    // The certificate is included because it normally closes its window and must not do so here.
    for (const std::string servico : {"Site SEFAZ", "Certidão Estadual"}) {
        SCOPED_TRACE(servico);
        // A port where nothing listens (a server that was there a moment ago).
        std::string fechado;
        {
            teste::ServidorHttp s;
            fechado = s.host();
        }
        // Changes a copy, so the settings already installed are not altered in place.
        auto c = *configuracoes();
        c.hosts[HOST_SITE] = fechado;
        c.hosts[HOST_SERVICOS] = fechado;
        // para() takes its settings at the call below, so the closed port must be installed before
        // it.
        definir_configuracoes(c);
        auto e = nova_execucao();
        e->robo->logic(para(servico));
        const auto linhas = e->ui.linhas();
        // Just the start and the error: a page that did not open gets neither the success line nor
        // the closing one.
        ASSERT_EQ(linhas.size(), 2u) << ::testing::PrintToString(linhas);
        EXPECT_EQ(linhas[0], "Iniciando " + servico + "...");
        ASSERT_EQ(linhas[1].rfind("❌ Erro Geral: ", 0), 0u) << linhas[1];
        // The reason is cut out of the log and compared with the box further down, so both must
        // give the user the same text.
        const std::string motivo = linhas[1].substr(std::string("❌ Erro Geral: ").size());
        // The reason in Portuguese, the browser's own text after it.
        EXPECT_EQ(motivo.rfind("o site recusou a conexão (", 0), 0u) << motivo;
        EXPECT_NE(motivo.find("ERR_CONNECTION_REFUSED"), std::string::npos) << motivo;
        ASSERT_EQ(e->ui.caixas().size(), 1u);
        EXPECT_EQ(e->ui.caixas()[0].tipo, TipoCaixa::Erro);
        EXPECT_EQ(e->ui.caixas()[0].titulo, "Erro");
        EXPECT_EQ(e->ui.caixas()[0].texto, "Ocorreu um erro ao executar " + servico + ":\n\n" + motivo);
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(navegador_aberto(*e));
    }
}

// The certificate is filed byte for byte under the IE's digits; a second one soon after files
// only its own PDF.
TEST_F(RoboUtilitariosReal, CertificateIsFiledUnchangedAndASecondOneFilesOnlyItsOwn) {
    ConfigServicos c;
    c.bytes_certidao = teste::pdf_minimo("primeira");
    // The click works with the settings of its values, whatever is installed once they were made.
    const ValoresServico v = para("Certidão Estadual");
    teste::instalar_configuracoes_inuteis();
    const auto linhas = executar(v, c);
    // The second para() in this test takes whatever is installed, so the working settings have to
    // be put back first.
    definir_configuracoes(*v.configuracoes);
    const auto filed = certidoes();
    ASSERT_EQ(filed.size(), 1u) << ::testing::PrintToString(linhas);
    // The digits after the IE are the date and the time of the run, which cannot be foreseen.
    // regex_match compares the whole name, so nothing may precede or follow the pattern.
    EXPECT_TRUE(std::regex_match(filed[0], std::regex(R"(Certidao_29111222_\d{8}_\d{6}\.pdf)"))) << filed[0];
    const fs::path primeira = config::CERTIDAO_DIR() / filed[0];
    EXPECT_EQ(teste::ler_arquivo(primeira), c.bytes_certidao);
    EXPECT_EQ(teste::nomes_na_pasta(config::CERTIDAO_DIR()), filed) << "o PDF baixado foi movido, não copiado";
    const auto envio = envios_em("/sistemas/DSCRE/Modulos/Publico/EmissaoCertidao.aspx");
    ASSERT_EQ(envio.size(), 1u);
    EXPECT_EQ(envio[0].campos.at("PHConteudo_TxtNumInscricaoEstadual"), "29.111.222") << "a IE vai como guardada";
    EXPECT_EQ(linhas, (std::vector<std::string>{"Iniciando Certidão Estadual...", "Certidão solicitada. Aguardando download...",
                                                "✅ Certidão salva em: " + caminho_exibido(primeira)}));
    ASSERT_EQ(ultima_->ui.caixas().size(), 1u);
    EXPECT_EQ(ultima_->ui.caixas()[0].tipo, TipoCaixa::Info);
    EXPECT_EQ(ultima_->ui.caixas()[0].titulo, "Sucesso");
    EXPECT_EQ(ultima_->ui.caixas()[0].texto, "Certidão salva em:\n" + caminho_exibido(primeira));
    EXPECT_TRUE(navegador_fecha(*ultima_));

    // Different content makes a mix-up visible: if the second run took or overwrote the first PDF,
    // the byte comparisons would fail.
    c.bytes_certidao = teste::pdf_minimo("segunda");
    executar(para("Certidão Estadual"), c);
    const auto agora = certidoes();
    ASSERT_EQ(agora.size(), 2u) << ::testing::PrintToString(ultima_->ui.linhas());
    EXPECT_EQ(teste::ler_arquivo(primeira), teste::pdf_minimo("primeira")) << "a primeira certidão ficou como estava";
    // The order of the names is not relied on. The second certificate is simply the one that is
    // not the first.
    const std::string segunda = agora[0] == filed[0] ? agora[1] : agora[0];
    EXPECT_EQ(teste::ler_arquivo(config::CERTIDAO_DIR() / segunda), c.bytes_certidao);
}

TEST_F(RoboUtilitariosReal, CertificateWithoutIeOrWithoutPdf) {
    ValoresServico sem_ie = para("Certidão Estadual");
    // Without an IE the run opens the page, warns in a box and closes the window. Nothing is
    // submitted and no further line is logged.
    sem_ie.ie.clear();
    auto linhas = executar(sem_ie);
    EXPECT_EQ(linhas, (std::vector<std::string>{"Iniciando Certidão Estadual..."}));
    ASSERT_EQ(ultima_->ui.caixas().size(), 1u);
    EXPECT_EQ(ultima_->ui.caixas()[0].tipo, TipoCaixa::Aviso);
    EXPECT_EQ(ultima_->ui.caixas()[0].titulo, "Aviso");
    EXPECT_EQ(ultima_->ui.caixas()[0].texto, "Nenhuma IE informada no cadastro da empresa.");
    EXPECT_TRUE(navegador_fecha(*ultima_)) << "a janela fecha depois da caixa";
    EXPECT_TRUE(portal_.envios().empty());
    EXPECT_TRUE(portal_.servidor("servicos").recebeu("/sistemas/DSCRE/Modulos/Publico/EmissaoCertidao.aspx"))
        << "a página é aberta antes do aviso";

    ConfigServicos sem_pdf;
    // With an empty name the portal delivers no PDF, so the capture runs into its time limit, cut
    // to two seconds here. That outcome is only logged: there is no box, and the window is closed.
    sem_pdf.nome_certidao.clear();
    TemposUtilitarios t = tempos();
    t.captura = 2000ms;
    portal_.configurar(sem_pdf);
    auto e = nova_execucao(t);
    e->robo->logic(para("Certidão Estadual"));
    EXPECT_EQ(e->ui.linhas(), (std::vector<std::string>{"Iniciando Certidão Estadual...",
                                                        "Certidão solicitada. Aguardando download...",
                                                        "⚠️ Timeout: download não concluído."}));
    EXPECT_TRUE(e->ui.caixas().empty());
    EXPECT_TRUE(certidoes().empty());
    EXPECT_TRUE(navegador_fecha(*e));
}

// A certificate of no bytes is filed as it came but is no success: a warning in the log and in
// the box, which names the filed file.
TEST_F(RoboUtilitariosReal, EmptyCertificateIsAWarningNotASuccess) {
    ConfigServicos c;
    c.certidao_vazia = true;
    const auto linhas = executar(para("Certidão Estadual"), c);
    const auto filed = certidoes();
    ASSERT_EQ(filed.size(), 1u) << ::testing::PrintToString(linhas);
    const fs::path arquivo = config::CERTIDAO_DIR() / filed[0];
    // The file is kept although it has no content, so the user can find what the portal sent.
    EXPECT_EQ(fs::file_size(arquivo), 0u);
    EXPECT_EQ(linhas, (std::vector<std::string>{"Iniciando Certidão Estadual...", "Certidão solicitada. Aguardando download...",
                                                "⚠️ O arquivo " + filed[0] + " veio vazio."}));
    ASSERT_EQ(ultima_->ui.caixas().size(), 1u);
    EXPECT_EQ(ultima_->ui.caixas()[0].tipo, TipoCaixa::Aviso);
    EXPECT_EQ(ultima_->ui.caixas()[0].titulo, "Aviso");
    // The box gives the full path as well, while the log line has just the name.
    EXPECT_EQ(ultima_->ui.caixas()[0].texto, "O arquivo " + filed[0] + " veio vazio.\nSalvo em:\n" + utf8_caminho(arquivo));
    EXPECT_TRUE(navegador_fecha(*ultima_));
}

// While one certificate is being captured a second request is refused with a box and opens no
// browser, so each PDF is filed under its own company's IE.
TEST_F(RoboUtilitariosReal, SecondCertificateWhileOneIsCapturingIsRefused) {
    ConfigServicos c;
    // Three pieces with pauses of 1.5 seconds keep the first capture busy for some seconds, long
    // enough for the second request to fall into it.
    c.pedacos_certidao = 3;
    c.pausa_certidao = 1500ms;
    portal_.configurar(c);
    auto primeira = nova_execucao();
    std::thread t([&] { primeira->robo->logic(para("Certidão Estadual")); });
    // From this line on, the first run has asked for its PDF and is waiting for it, so it is
    // certain to hold the turn when the second one starts.
    ASSERT_TRUE(teste::esperar_ate([&] { return primeira->ui.tem_linha("Certidão solicitada."); }, 20s));

    auto segunda = nova_execucao();
    ValoresServico outra = para("Certidão Estadual");
    // A different IE makes a mix-up visible: a PDF filed for the wrong company would be named
    // Certidao_77777777_ instead.
    outra.ie = "77.777.777";
    segunda->robo->logic(outra);
    // The second run was refused while the first was still working. The files are counted only
    // after the first has ended.
    t.join();

    EXPECT_EQ(segunda->ui.linhas(), (std::vector<std::string>{"Iniciando Certidão Estadual..."}));
    ASSERT_EQ(segunda->ui.caixas().size(), 1u);
    EXPECT_EQ(segunda->ui.caixas()[0].tipo, TipoCaixa::Aviso);
    EXPECT_EQ(segunda->ui.caixas()[0].titulo, "Aviso");
    EXPECT_EQ(segunda->ui.caixas()[0].texto,
              "Já há uma certidão sendo emitida. Aguarde o download terminar e solicite de novo.");
    EXPECT_FALSE(navegador_aberto(*segunda)) << "a segunda não abre navegador";
    const auto filed = certidoes();
    ASSERT_EQ(filed.size(), 1u) << ::testing::PrintToString(primeira->ui.linhas());
    EXPECT_EQ(filed[0].rfind("Certidao_29111222_", 0), 0u);
    EXPECT_EQ(portal_.certidoes_enviadas(), 1);

    // Once the first has ended the turn is free again.
    executar(para("Certidão Estadual"));
    // A turn that was not given back would refuse this run too, and the count would stay at one.
    EXPECT_EQ(certidoes().size(), 2u) << ::testing::PrintToString(ultima_->ui.linhas());
}

// About three seconds after the click the Esc key goes to the window in front only when that
// window belongs to the run's browser (here after the worker has let go of its driver).
TEST_F(RoboUtilitariosReal, EscGoesOnlyToTheRunsBrowserAboutThreeSecondsAfterTheClick) {
    TemposUtilitarios producao = tempos();
    // Reads the real waits from a default object instead of repeating their numbers, so the test
    // follows them if they change.
    producao.antes_da_dispensa = TemposUtilitarios{}.antes_da_dispensa;
    producao.dispensa = TemposUtilitarios{}.dispensa;

    auto e = nova_execucao(producao);
    const std::string perfil = e->perfil;
    // The fake keyboard reports a process of this run's browser as the owner of the window in
    // front, or nothing if there is none. The profile path is copied into the lambda, which the
    // keyboard keeps for later.
    e->teclado->definir_janela_da_frente([perfil]() -> std::optional<long> {
        const auto p = teste::processos_com(perfil);
        if (p.empty()) return std::nullopt;
        return p.front();
    });
    // Taken before logic(), so the measured time includes the start of the browser. Only a lower
    // bound can be checked reliably.
    const auto clique = std::chrono::steady_clock::now();
    e->robo->logic(para("Site SEFAZ"));
    // A query means that the robot has asked whose window is in front, which it does before it
    // decides whether to press Esc.
    ASSERT_TRUE(teste::esperar_ate([&] { return !e->teclado->consultas().empty(); }, 20s));
    ASSERT_EQ(e->teclado->toques().size(), 1u) << "a janela do navegador da execução recebe o Esc";
    const auto depois = e->teclado->toques()[0] - clique;
    // Not before its wait; how much later depends on how busy the machine is.
    EXPECT_GE(depois, 2500ms);

    // Another program in front (this test process), or a window whose process cannot be told.
    for (const std::optional<long> janela : {std::optional<long>(static_cast<long>(getpid())), std::optional<long>()}) {
        auto outra = nova_execucao(producao);
        outra->teclado->definir_janela_da_frente([janela] { return janela; });
        outra->robo->logic(para("Site SEFAZ"));
        // Waiting for the query matters here: without it, an empty list of key presses could just
        // mean that the moment for Esc had not come yet.
        ASSERT_TRUE(teste::esperar_ate([&] { return !outra->teclado->consultas().empty(); }, 20s));
        EXPECT_TRUE(outra->teclado->toques().empty()) << "o Esc foi para outra janela";
    }
}

// The IE is handled as text, so the leading zero of "029 111-222/BA" survives, while spaces,
// punctuation and letters are dropped.
TEST(Certidao, FileNameCarriesTheIeDigitsOnly) {
    EXPECT_EQ(nome_certidao("29.111.222", "20250531_101112"), "Certidao_29111222_20250531_101112.pdf");
    EXPECT_EQ(nome_certidao("029 111-222/BA", "20250531_101112"), "Certidao_029111222_20250531_101112.pdf");
}

}  // namespace
}  // namespace arbenta::robots::utilitarios
