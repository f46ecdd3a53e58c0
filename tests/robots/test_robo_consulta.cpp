// The MDF-e and CT-e portal worker against a scripted WebDriver endpoint (no browser): the login
// of a run, the key typed, the wait ended only by what the page shows afterwards, "NF-e
// Detalhada", the relogin, each kind of result, and the single-key and batch runs with their log
// lines, result box, entry statuses and reports.
#include "../consulta/chaves_teste.h"
#include "aba_consulta_falsa.h"
#include "cenario_teste.h"
#include "core/caminhos.h"
#include "core/configuracoes.h"
#include "core/texto.h"
#include "mock_portal/paginas_consulta.h"
#include "robots/consulta/robo_consulta.h"
#include "robots/portal_nfe.h"
#include "utilitarios_teste.h"
#include "webdriver_falso.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace arbenta::robots::consulta {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace nucleo = ::arbenta::consulta;
using nucleo::teste::chave;
using teste::AbaConsultaFalsa;
using teste::NotaPortal;
using teste::PaginaFalsa;

// Runs RoboConsulta while WebDriverFalso answers its commands from scripted pages and
// AbaConsultaFalsa records what it tells its tab. The fixture points the NF-e host at the fake
// endpoint, and nota registers the pages a key leads to: typing the key opens its result page, a
// click there its detail page. The tests compare commands, log lines, box texts, entries and
// report files. logic and logic_lote make a whole run; before processar_chave a test calls
// preparar_execucao and iniciar_navegador_e_login. Pages, login answer and stop flag outlast a
// loop pass, so loops set them again.
const std::string REGUA(50, '=');
const std::string PAGINA_LOGIN = CAMINHO_LOGIN_NFE;
const std::string PAGINA_CHAVE = CAMINHO_CONSULTA_CHAVE_NFE;

// Encodes just the three characters that matter when a path is put inside a query value: "/a?b=1"
// becomes "%2Fa%3Fb%3D1". Other characters pass unchanged, '&' and '%' among them, so it serves
// only for paths without those.
std::string codificar(const std::string& caminho) {
    std::string r;
    for (char c : caminho) {
        if (c == '/') r += "%2F";
        else if (c == '?') r += "%3F";
        else if (c == '=') r += "%3D";
        else r += c;
    }
    return r;
}

// Whether the lines hold `esperadas` in this order (others may come between).
bool em_ordem(const std::vector<std::string>& linhas, const std::vector<std::string>& esperadas) {
    auto it = linhas.begin();
    for (const auto& e : esperadas) {
        it = std::find(it, linhas.end(), e);
        if (it == linhas.end()) return false;
        // Stepping past the hit makes a repeated expectation need a repeated line: {"A", "A"} is
        // not in order within {"A", "B"}. An empty `esperadas` gives true.
        ++it;
    }
    return true;
}

// Used for failure messages, so that a mismatch in a long log shows the lines that were really
// written.
std::string juntar(const std::vector<std::string>& l) {
    std::string s;
    for (const auto& x : l) s += x + "\n";
    return s;
}

class RoboFalso : public ::testing::Test {
protected:
    void SetUp() override {
        config = teste::configuracoes_com_hosts({{HOST_NFE, wd.host()}});
        config.legado_raiz = pasta.caminho() / "raiz";
        definir_configuracoes(config);
        wd.definir_login();
        wd.definir_pagina("/servicos/nfenc/Modulos/Autenticado/Restrito/NFENC_consulta_destinatario.aspx",
                          PaginaFalsa("NFENC - Consulta Destinatário", "<html><body>Consulta</body></html>"));
        wd.definir_pagina(PAGINA_CHAVE, pagina_chave());
    }
    void TearDown() override { definir_configuracoes(Configuracoes{}); }

    // The key page; by default it moves on to the key's result page two address readings after
    // the key is typed (the user consulting).
    static PaginaFalsa pagina_chave(bool avanca = true) {
        PaginaFalsa p("NFENC - Consulta por Chave de Acesso", teste::html_pagina_chave(false, 0ms), {"txt_chave_acesso"});
        // "{digitado}" takes the typed text, so one key page serves several keys: typing k leads
        // to the page that nota registered under caminho_resultado(k). With `avanca` false no
        // transition is set, which plays a user who never consults.
        if (avanca) p.apos_digitar = teste::TransicaoFalsa(2, teste::caminho_resultado("{digitado}"));
        return p;
    }

    // The result, detail and CT-e pages of a key.
    void nota(const std::string& k, const NotaPortal& n, int relogins = 0) {
        // Registering a key again replaces its pages and renews the redirect count. Tests rely on
        // this to run a second case with the same key.
        PaginaFalsa resultado("NFENC - Resultado da Consulta", teste::html_resultado(k, n));
        PaginaFalsa detalhe("NF-e Detalhada", teste::html_detalhe(k, n));
        // The HTML only shows the CT-e row; the entry in `links` is what makes its protocol
        // clickable. It goes on both the result and the detail page, so the link is there
        // whichever of the two is read.
        if (n.cte) {
            const teste::LinkFalso link{n.cte->protocolo, teste::caminho_cte(k), n.cte->nova_janela};
            detalhe.links.push_back(link);
            resultado.links.push_back(link);
            wd.definir_pagina(teste::caminho_cte(k), PaginaFalsa("CT-e Detalhado", teste::html_cte(*n.cte)));
        }
        // The button needs two entries, the field that can be found and the address its click
        // leads to. With sem_botao_detalhada neither is set, and the worker has only the result
        // page to read.
        if (!n.sem_botao_detalhada) {
            resultado.campos.push_back(BOTAO_NFE_DETALHADA);
            resultado.ao_clicar[BOTAO_NFE_DETALHADA] = teste::caminho_detalhe(k);
        }
        // The detail page sends the browser to the login page `relogins` times before it opens.
        // Its own encoded address goes along as ReturnUrl, so an accepted login can lead back to
        // it. With the default 0 the address is set but no redirect happens.
        detalhe.redirecionar_para = PAGINA_LOGIN + "?ReturnUrl=" + codificar(teste::caminho_detalhe(k));
        detalhe.redirecionamentos = relogins;
        wd.definir_pagina(teste::caminho_resultado(k), resultado);
        wd.definir_pagina(teste::caminho_detalhe(k), detalhe);
    }

    AjustesRoboConsulta ajustes() {
        AjustesRoboConsulta a;
        a.tempos = TemposConsulta{}.com_pausas_escaladas(0);
        a.tempos.intervalo_espera = 10ms;
        a.tempos.espera_usuario = 20s;  // the pages move on within a few polls
        a.tempos.campo_chave = 300ms;
        a.arquivo_dump = pasta / "debug_mdfe.html";
        a.criar_navegador = [this](const OpcoesNavegador&) {
            ++navegadores;
            if (falha_navegador) throw std::runtime_error("chromedriver ausente");
            return wd.navegador();
        };
        return a;
    }
    nucleo::ValoresConsulta valores(const std::vector<std::string>& chaves = {}) {
        return {teste::empresa_acme(), chaves};
    }
    fs::path pasta_relatorios(const nucleo::PerfilConsulta& p) const {
        return config.legado_raiz / "Downloads" / caminho_utf8("Destinatário") / "2024" / "07" /
               std::string(p.pasta_consultas) / "12345678000190 - ACME LTDA";
    }

    // Declared first and therefore destroyed last, so the folder is still there while the fake
    // endpoint shuts down.
    teste::PastaTemporaria pasta;
    teste::WebDriverFalso wd;
    Configuracoes config;
    // The stop signal, shared with the workers: storing false asks a run to end. It is atomic
    // because a test may clear it from another thread while the worker reads it. A test that
    // clears it has to set it again before the next run.
    std::shared_ptr<std::atomic<bool>> rodando = std::make_shared<std::atomic<bool>>(true);
    int navegadores = 0;
    // Read when a browser is asked for, not when the settings are made, so a test can change it at
    // any time before the run.
    bool falha_navegador = false;
};

// A single key all the way: login, key page, the user's consultation, "NF-e Detalhada", the
// reading; the result box, the log and every command in order. CT-e: its page in the same window
// and in a new one; its detail page's "Login" menu link is no login page.
TEST_F(RoboFalso, IndividualDoLoginAoDetalheComDocumentos) {
    const std::string k = chave("352407");
    const std::string login = "abrir " + PAGINA_LOGIN;
    const std::string digitar_chave = "digitar txt_chave_acesso=" + k;

    {
        SCOPED_TRACE("MDF-e");
        nota(k, teste::nota_com_documentos());
        AbaConsultaFalsa aba(nucleo::PERFIL_MDFE);
        RoboConsulta robo(aba, rodando, ajustes());
        robo.logic(valores({k}));
        EXPECT_EQ(wd.comandos(),
                  (std::vector<std::string>{"maximizar", login, "limpar PHCentro_userLogin", "digitar PHCentro_userLogin=acme_user",
                                            "limpar PHCentro_userPass", "digitar PHCentro_userPass=acme_pass",
                                            "clicar PHCentro_btnLogin", "maximizar", "abrir " + PAGINA_CHAVE,
                                            "limpar txt_chave_acesso", digitar_chave, "minimizar", "rolar btnNFEDetalhada",
                                            "clicar btnNFEDetalhada", "minimizar"}));
        EXPECT_EQ(aba.ui.linhas(),
                  (std::vector<std::string>{REGUA,
                                            "INICIANDO CONSULTA MDF-e INDIVIDUAL",
                                            REGUA,
                                            "🌐 Abrindo navegador visível para login e CAPTCHA...",
                                            "🔗 Acessando tela de login da SEFAZ...",
                                            "🔐 Realizando login na SEFAZ...",
                                            "✅ Login realizado com sucesso.",
                                            "✅ Navegador pronto para consulta.",
                                            "🪟 Consulta da chave / CAPTCHA 1/1: janela visível obrigatória.",
                                            REGUA,
                                            "🔎 Processando chave 1/1",
                                            "CHAVE: " + k,
                                            REGUA,
                                            "🔗 Abrindo página de consulta por chave...",
                                            "✅ Chave preenchida no site.",
                                            "",
                                            "⚠️ AGORA FAÇA MANUALMENTE NO NAVEGADOR:",
                                            "1. Digite o CAPTCHA que aparece na tela.",
                                            "2. Clique no botão Consultar.",
                                            "3. Aguarde o robô detectar a página de resultado.",
                                            "⏱️ Tempo máximo de espera: 3 minutos.",
                                            "",
                                            "✅ Mudança de página detectada após consulta.",
                                            "✅ Consulta detectada. Lendo resultado...",
                                            "📄 Botão NF-e Detalhada encontrado. Abrindo detalhes...",
                                            "🌑 NF-e Detalhada: janela minimizada.",
                                            "🌑 Extração MDF-e: janela minimizada.",
                                            "🔍 Procurando informações de MDF-e na página...",
                                            "📁 HTML salvo em debug_mdfe.html",
                                            "📄 Tabelas encontradas: 2",
                                            "✅ MDF-e localizado: MDF-e Autorizado com CT-e (310620)",
                                            "✅ MDF-e localizado: MDF-e Cancelado (110111)",
                                            "✅ Total de MDF-e encontrados: 2",
                                            "✅ Encontrados 1 MDF-e(s) Autorizado com CT-e.",
                                            "✅ Consulta individual finalizada."}));
        EXPECT_EQ(aba.resultados(),
                  std::vector<std::string>{"=== MDF-e(s) ENCONTRADO(S) ===\nCHAVE: " + k + "\n" + REGUA +
                                           "\n\n"
                                           "📌 EVENTO....: MDF-e Autorizado com CT-e (310620)\n"
                                           "📄 PROTOCOLO.: 929240000000002\n"
                                           "📅 DATA AUT..: 02/03/2024 11:00:00-03:00\n" +
                                           std::string(50, '-') +
                                           "\n\n"
                                           "⭐ MDF-e MAIS ANTIGO:\n"
                                           "   Evento: MDF-e Autorizado com CT-e (310620)\n"
                                           "   Data: 02/03/2024 11:00:00-03:00\n"
                                           "   Protocolo: 929240000000002\n"
                                           "\n"
                                           "ℹ️ 1 outro(s) evento(s) MDF-e ignorado(s)"});
        EXPECT_EQ(teste::ler_arquivo(pasta / "debug_mdfe.html"), teste::html_detalhe(k, teste::nota_com_documentos()));
    }
    for (const bool nova_janela : {false, true}) {
        SCOPED_TRACE(nova_janela ? "CT-e, nova janela" : "CT-e, mesma janela");
        NotaPortal n = teste::nota_com_documentos();
        n.cte->nova_janela = nova_janela;
        nota(k, n);
        AbaConsultaFalsa aba(nucleo::PERFIL_CTE);
        const auto antes = wd.comandos().size();
        RoboConsulta robo(aba, rodando, ajustes());
        robo.logic(valores({k}));
        const auto todos = wd.comandos();
        const std::vector<std::string> comandos(todos.begin() + static_cast<std::ptrdiff_t>(antes), todos.end());
        std::vector<std::string> esperados = {"maximizar", login, "digitar PHCentro_userLogin=acme_user",
                                              "digitar PHCentro_userPass=acme_pass", "clicar PHCentro_btnLogin",
                                              "maximizar", "abrir " + PAGINA_CHAVE, "limpar txt_chave_acesso",
                                              digitar_chave, "minimizar", "clicar btnNFEDetalhada", "minimizar",
                                              "clicar link:0"};
        if (nova_janela) {
            esperados.insert(esperados.end(), {"trocar janela", "fechar janela", "trocar janela"});
        } else {
            esperados.push_back("voltar");
        }
        EXPECT_EQ(comandos, esperados);
        EXPECT_EQ(aba.ui.linhas(), (std::vector<std::string>{"⚠️ [1/1] Digite o CAPTCHA e clique em Consultar...",
                                                            "📌 Protocolo CT-e: 135240000000001"}));
        EXPECT_EQ(aba.resultados(), std::vector<std::string>{"=== CT-e AUTORIZADO ENCONTRADO ===\n\n"
                                                             "🏷️ CT-e: 000001234\n"
                                                             "🔑 Chave: 29240312345678000190570010000012341000012346\n"
                                                             "📄 Protocolo: 135240000000001\n"
                                                             "📅 Data: 05/03/2024 14:22:10\n"
                                                             "🏢 Emitente: TRANSPORTES EXEMPLO LTDA\n" +
                                                             std::string(50, '-')});
        EXPECT_EQ(wd.caminho_atual(), teste::CAMINHO_DETALHE_NFE);
        EXPECT_EQ(wd.janelas_abertas(), 1);
    }
}

// The key page holds words that result pages hold too: they do not end the wait. A result shown
// at the same address ends it at the first poll that finds an indicator the page did not have; a
// page that never changes runs into the time limit, and a stop ends the wait at once.
TEST_F(RoboFalso, EsperaTerminaSoPeloQueAPaginaPassaAMostrar) {
    const std::string k = chave("352407");
    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        // Starts from the page that never moves on, so that the change set below is the only one:
        // after four readings new content appears while the address stays the same.
        PaginaFalsa mesma = pagina_chave(false);
        // The later page is the key page's own HTML plus one heading. "Dados da NF-e" is thus the
        // only text added, and the only one that may end the wait.
        auto resultado = std::make_shared<PaginaFalsa>("NFENC - Consulta por Chave de Acesso",
                                                       teste::html_pagina_chave(false, 0ms) + "<h2>Dados da NF-e</h2>");
        mesma.apos_digitar = teste::TransicaoFalsa(4, "", resultado);
        wd.definir_pagina(PAGINA_CHAVE, mesma);
        AbaConsultaFalsa aba(*perfil);
        AjustesRoboConsulta a = ajustes();
        RoboConsulta robo(aba, rodando, a);
        // Stepping through the worker by hand needs this order: the run's company is taken first,
        // then the browser starts and logs in with it.
        robo.preparar_execucao(valores());
        ASSERT_TRUE(robo.iniciar_navegador_e_login());
        const auto r = robo.processar_chave(k, 1, 1);
        // The added heading names no document, so "none found" proves that the page was read; a
        // wait that ran out would have given "ERRO".
        EXPECT_EQ(r.status, perfil->status_sem) << r.mensagem;
        const auto linhas = aba.ui.linhas();
        if (perfil->perfil == nucleo::Perfil::Mdfe) {
            EXPECT_TRUE(em_ordem(linhas, {"✅ Resultado detectado: Dados da NF-e", "✅ Consulta detectada. Lendo resultado...",
                                          "ℹ️ Botão NF-e Detalhada não encontrado. Tentando ler página atual."}))
                << juntar(linhas);
        }
        for (const auto& l : linhas) EXPECT_EQ(l.find("Resultado detectado: Emitente"), std::string::npos);

        // The page shown now does not change again: the time limit. The run stopped: false at once.
        EXPECT_FALSE(robo.aguardar_usuario_consultar(300ms));
        rodando->store(false);
        const auto inicio = std::chrono::steady_clock::now();
        // A wait that ignored the stop flag would last the full 60 s. Asking for less than 30 s
        // catches that and still leaves a slow machine plenty of room.
        EXPECT_FALSE(robo.aguardar_usuario_consultar(60s));
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 30s);
        // The same flag goes to the next profile's worker, which would otherwise start out already
        // stopped.
        rodando->store(true);
        wd.definir_pagina(PAGINA_CHAVE, pagina_chave());
    }
}

// The user closes the robot's window while another window of the browser stays open: the wait
// for the user's consultation ends at once with the driver's failure (the key is "ERRO" with it)
// instead of waiting out its limit.
TEST_F(RoboFalso, JanelaFechadaTerminaAEsperaPeloUsuario) {
    wd.definir_pagina("/origem", PaginaFalsa("Origem", "<html><body>origem</body></html>"));
    PaginaFalsa com_popup("Com pop-up", "<html><body><a>abrir</a></body></html>");
    com_popup.links.push_back({"abrir", "/origem", true});
    wd.definir_pagina("/com-popup", com_popup);
    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        std::shared_ptr<Navegador> navegador;
        AjustesRoboConsulta a = ajustes();
        a.criar_navegador = [&](const OpcoesNavegador&) { return navegador = wd.navegador(); };
        AbaConsultaFalsa aba(*perfil);
        RoboConsulta robo(aba, rodando, a);
        robo.preparar_execucao(valores());
        ASSERT_TRUE(robo.iniciar_navegador_e_login());
        SessaoWebDriver& s = navegador->sessao();
        s.abrir("http://" + wd.host() + "/com-popup");
        s.clicar(s.encontrar(Localizador::XPath, "//a[text()='abrir']"));
        ASSERT_EQ(wd.janelas_abertas(), 2);
        s.fechar_janela();
        try {
            (void)robo.aguardar_usuario_consultar(120s);
            ADD_FAILURE() << "a espera terminou sem falha";
        } catch (const ErroWebDriver& e) {
            EXPECT_EQ(e.codigo(), "no such window");
        }
    }
}

// "NF-e Detalhada" sends the browser to the login page once: the company the run started with is
// logged in again and the detail page that follows is read. A relogin that fails ends the MDF-e
// key as "ERRO"; the CT-e worker passes it over and reads the page shown. The MDF-e steps follow
// the options as they stand when each step comes.
TEST_F(RoboFalso, ReloginUmaVezComAEmpresaDaExecucao) {
    const std::string k = chave("352407");
    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == nucleo::Perfil::Mdfe;
        // One redirect: the first visit to the detail page lands on the login page, and the visit
        // after the relogin gets through.
        nota(k, teste::nota_com_documentos(), 1);
        // The pass before ended with logins refused, and this profile's first login has to
        // succeed.
        wd.aceitar_login(true);
        AbaConsultaFalsa aba(*perfil);
        // With the three options off, the MDF-e steps must log a visible window where the
        // single-key run logs a minimized one.
        aba.definir_opcoes({.headless_detalhada = false, .headless_relogin = false, .headless_extracao = false});
        RoboConsulta robo(aba, rodando, ajustes());
        robo.preparar_execucao(valores());
        ASSERT_TRUE(robo.iniciar_navegador_e_login());
        // Counted after the first login, so the login commands found below can only come from the
        // relogin.
        const auto antes = wd.comandos().size();
        // The last two arguments are position and total: they appear as "2/5" in the log and do
        // not require a batch to be loaded.
        const auto r = robo.processar_chave(k, 2, 5);
        EXPECT_EQ(r.status, perfil->status_com) << r.mensagem;
        const auto todos = wd.comandos();
        const std::vector<std::string> depois(todos.begin() + static_cast<std::ptrdiff_t>(antes), todos.end());
        EXPECT_TRUE(em_ordem(depois, {"clicar btnNFEDetalhada", "digitar PHCentro_userLogin=acme_user",
                                      "digitar PHCentro_userPass=acme_pass", "clicar PHCentro_btnLogin"}))
            << juntar(depois);
        if (mdfe) {
            EXPECT_TRUE(em_ordem(aba.ui.linhas(), {"🪟 Consulta da chave / CAPTCHA 2/5: janela visível obrigatória.",
                                                   "🔎 Processando chave 2/5", "🪟 NF-e Detalhada: janela visível.",
                                                   "🪟 Relogin: janela visível.",
                                                   "⚠️ Redirecionou para login. Tentando relogin...",
                                                   "✅ Login realizado com sucesso.", "🪟 Extração MDF-e: janela visível."}))
                << juntar(aba.ui.linhas());
        } else {
            EXPECT_EQ(aba.ui.linhas().front(), "⚠️ [2/5] Digite o CAPTCHA e clique em Consultar...");
        }

        // The relogin refused.
        nota(k, teste::nota_com_documentos(), 1);
        wd.aceitar_login(false);
        const auto falho = robo.processar_chave(k, 1, 1);
        if (mdfe) {
            EXPECT_EQ(falho.status, "ERRO");
            EXPECT_EQ(falho.mensagem, "Falha no relogin após abrir NF-e detalhada.");
        } else {
            EXPECT_EQ(falho.status, "SEM CT-e");  // the login page holds no CT-e
            EXPECT_EQ(falho.mensagem, "Nenhum CT-e Autorizado");
        }
    }
}

// The window of each step follows the tab's options in both tabs: the captcha step always
// maximised, "NF-e Detalhada", the relogin and the extraction minimised when their option is on.
// The MDF-e tab logs each placement; the CT-e tab places the window without a line.
TEST_F(RoboFalso, JanelaDeCadaEtapaSegueAsOpcoes) {
    const std::string k = chave("352407");
    struct Caso {
        nucleo::OpcoesConsulta opcoes;
        std::vector<std::string> janela;  // captcha, detail, relogin, extraction
    };
    const Caso casos[] = {
        {{}, {"maximizar", "minimizar", "minimizar", "minimizar"}},
        {{.headless_detalhada = false, .headless_relogin = false, .headless_extracao = false},
         {"maximizar", "maximizar", "maximizar", "maximizar"}},
        {{.headless_detalhada = true, .headless_relogin = false, .headless_extracao = true},
         {"maximizar", "minimizar", "maximizar", "minimizar"}},
        {{.headless_detalhada = false, .headless_relogin = true, .headless_extracao = false},
         {"maximizar", "maximizar", "minimizar", "maximizar"}},
    };
    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        for (const auto& c : casos) {
            SCOPED_TRACE(juntar(c.janela));
            nota(k, teste::nota_com_documentos(), 1);
            wd.aceitar_login(true);
            AbaConsultaFalsa aba(*perfil);
            aba.definir_opcoes(c.opcoes);
            RoboConsulta robo(aba, rodando, ajustes());
            robo.preparar_execucao(valores());
            ASSERT_TRUE(robo.iniciar_navegador_e_login());
            wd.esquecer_comandos();
            const auto r = robo.processar_chave(k, 1, 1);
            EXPECT_EQ(r.status, perfil->status_com) << r.mensagem;
            std::vector<std::string> janela;
            for (const auto& cmd : wd.comandos()) {
                if (cmd == "maximizar" || cmd == "minimizar") janela.push_back(cmd);
            }
            EXPECT_EQ(janela, c.janela);
            std::size_t linhas_janela = 0;
            for (const auto& l : aba.ui.linhas()) {
                if (l.find(": janela ") != std::string::npos) ++linhas_janela;
            }
            EXPECT_EQ(linhas_janela, perfil->perfil == nucleo::Perfil::Mdfe ? 4u : 0u) << juntar(aba.ui.linhas());
        }
    }
}

// Each outcome of one key that is not a find, as its result: nothing linked, the key field
// missing, the user never consulting, the CT-e page unreadable (an error, never "SEM CT-e"), the
// run stopped before the key.
TEST_F(RoboFalso, CadaResultadoDeUmaChave) {
    const std::string k = chave("352407");
    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == nucleo::Perfil::Mdfe;
        AbaConsultaFalsa aba(*perfil);
        AjustesRoboConsulta a = ajustes();
        a.tempos.espera_usuario = 300ms;
        RoboConsulta robo(aba, rodando, a);
        robo.preparar_execucao(valores());
        ASSERT_TRUE(robo.iniciar_navegador_e_login());

        wd.definir_pagina(PAGINA_CHAVE, pagina_chave());
        nota(k, NotaPortal{});
        auto r = robo.processar_chave(k, 1, 1);
        EXPECT_EQ(r.status, perfil->status_sem);
        EXPECT_EQ(r.mensagem, mdfe ? "Nenhum MDF-e vinculado à esta NF-e." : "Nenhum CT-e Autorizado");
        EXPECT_EQ(nucleo::quantidade_eventos(r.eventos), 0u);

        wd.definir_pagina(PAGINA_CHAVE, PaginaFalsa("Manutenção", "<html><body>Em manutenção</body></html>"));
        r = robo.processar_chave(k, 1, 1);
        EXPECT_EQ(r.status, "ERRO");
        EXPECT_NE(r.mensagem.find("txt_chave_acesso"), std::string::npos) << r.mensagem;

        wd.definir_pagina(PAGINA_CHAVE, pagina_chave(false));
        const auto antes = wd.comandos().size();
        r = robo.processar_chave(k, 1, 1);
        EXPECT_EQ(r.status, "ERRO");
        EXPECT_EQ(r.mensagem, mdfe ? "Tempo esgotado aguardando CAPTCHA/consulta." : "Tempo esgotado.");
        EXPECT_EQ(wd.comandos().back(), "digitar txt_chave_acesso=" + k) << "nada lido ou clicado depois";
        EXPECT_GT(wd.comandos().size(), antes);

        if (!mdfe) {
            // The CT-e row is on the page, its link is not live.
            wd.definir_pagina(PAGINA_CHAVE, pagina_chave());
            nota(k, teste::nota_com_documentos());
            PaginaFalsa sem_link("NF-e Detalhada", teste::html_detalhe(k, teste::nota_com_documentos()));
            wd.definir_pagina(teste::caminho_detalhe(k), sem_link);
            r = robo.processar_chave(k, 1, 1);
            EXPECT_EQ(r.status, "ERRO");
            EXPECT_NE(r.mensagem.find("135240000000001"), std::string::npos) << r.mensagem;
        }

        rodando->store(false);
        r = robo.processar_chave(k, 1, 1);
        rodando->store(true);
        EXPECT_EQ(r.status, "ERRO");
        EXPECT_EQ(r.mensagem, "Consulta interrompida pelo usuário.");
    }
}

// The single-key run's other ends: a typed Bahia key answered by the MDF-e tab without a browser
// (and its month 13 as a general failure, the box untouched), consulted by the CT-e tab; a login
// that fails, and a browser that cannot start, each told in the tab's words.
TEST_F(RoboFalso, IndividualBahiaESemLogin) {
    const std::string bahia = chave("292407");
    {
        // No page is registered for this key yet. The answer is built from the key alone: 292407
        // gives UF 29, year 2024 and month 07.
        AbaConsultaFalsa aba(nucleo::PERFIL_MDFE);
        RoboConsulta robo(aba, rodando, ajustes());
        robo.logic(valores({bahia}));
        EXPECT_EQ(navegadores, 0);
        EXPECT_EQ(aba.resultados(),
                  std::vector<std::string>{"CHAVE: " + bahia +
                                           "\n\nUF: 29 - Bahia\nANO: 2024\nMÊS: 07\n\nConsulta MDF-e dispensada.\n"
                                           "Regra: chaves iniciadas com 29 são da Bahia e não precisam consultar MDF-e."});
        EXPECT_EQ(aba.ui.linhas(), (std::vector<std::string>{REGUA, "INICIANDO CONSULTA MDF-e INDIVIDUAL", REGUA,
                                                            "🏠 Chave iniciada com 29/Bahia. Consulta MDF-e dispensada."}));
        AbaConsultaFalsa aba13(nucleo::PERFIL_MDFE);
        RoboConsulta robo13(aba13, rodando, ajustes());
        // The exemption text needs the month, so the key is taken apart before it is written.
        // 292413 gives month 13, and the run ends in the general error instead of an answer.
        const std::string mes13 = chave("292413");
        robo13.logic(valores({mes13}));
        EXPECT_TRUE(aba13.resultados().empty());
        EXPECT_EQ(aba13.ui.linhas().back(), "❌ Erro geral: Mês inválido na chave: " + mes13);
        EXPECT_EQ(navegadores, 0);
    }
    {
        // The CT-e tab has no exemption for Bahia, so here the key needs pages and a login.
        nota(bahia, NotaPortal{});
        AbaConsultaFalsa aba(nucleo::PERFIL_CTE);
        RoboConsulta robo(aba, rodando, ajustes());
        robo.logic(valores({bahia}));
        // The counter covers the whole test so far, so 1 also confirms that the two MDF-e runs
        // above asked for no browser.
        EXPECT_EQ(navegadores, 1);
        EXPECT_EQ(aba.resultados(), std::vector<std::string>{"CHAVE NF-e: " + bahia + "\n\nNenhum CT-e Autorizado encontrado."});
    }

    // The login stays refused for both rounds. In the second one the browser fails to start before
    // any login is tried, so the refusal plays no part there.
    wd.aceitar_login(false);
    for (const bool sem_navegador : {false, true}) {
        falha_navegador = sem_navegador;
        for (const auto* perfil : nucleo::teste::PERFIS) {
            SCOPED_TRACE(std::string(nucleo::teste::nome_perfil(*perfil)) + (sem_navegador ? " sem navegador" : " login recusado"));
            AbaConsultaFalsa aba(*perfil);
            RoboConsulta robo(aba, rodando, ajustes());
            robo.logic(valores({chave("352407")}));
            EXPECT_TRUE(aba.resultados().empty());
            const auto linhas = aba.ui.linhas();
            if (perfil->perfil == nucleo::Perfil::Mdfe) {
                // This has to be an ASSERT: with fewer than two lines, size() - 2 would wrap
                // around and index far outside the list.
                ASSERT_GE(linhas.size(), 2u);
                EXPECT_EQ(linhas[linhas.size() - 2],
                          sem_navegador ? "❌ Erro ao iniciar navegador/login: chromedriver ausente" : "❌ Não foi possível fazer login.");
                EXPECT_EQ(linhas.back(), "❌ Não foi possível iniciar a consulta.");
            } else if (sem_navegador) {
                EXPECT_EQ(linhas, (std::vector<std::string>{"❌ Erro ao iniciar navegador: chromedriver ausente",
                                                            "❌ Login não realizado: consulta cancelada."}));
            } else {
                // For a refused login the CT-e tab logs this line alone, while the MDF-e tab logs
                // the cause and then that the consultation could not start.
                EXPECT_EQ(linhas, std::vector<std::string>{"❌ Login não realizado: consulta cancelada."});
            }
        }
    }
}

// Blanking a text of a profile changes that text alone: what the tab does stays as its switches
// say. The MDF-e profile with its relogin message, Bahia answer, titles and oldest-event line
// blanked still ends a key on a failed relogin, answers a Bahia key without the portal and gives
// each key its heading and each batch entry its result lines; the CT-e profile given the MDF-e's
// texts still passes a failed relogin over, consults a Bahia key and writes none of those lines.
TEST_F(RoboFalso, TextoEmBrancoNaoMudaOComportamento) {
    nucleo::PerfilConsulta mdfe = nucleo::PERFIL_MDFE;
    mdfe.mensagem_relogin_falhou = "";
    mdfe.texto_bahia = "";
    mdfe.titulo_individual = "";
    mdfe.titulo_chave = "";
    mdfe.titulo_chave_lote = "";
    mdfe.log_mais_antigo_lote = "";
    nucleo::PerfilConsulta cte = nucleo::PERFIL_CTE;
    for (auto campo : {&nucleo::PerfilConsulta::mensagem_relogin_falhou, &nucleo::PerfilConsulta::texto_bahia,
                       &nucleo::PerfilConsulta::titulo_individual, &nucleo::PerfilConsulta::titulo_chave,
                       &nucleo::PerfilConsulta::titulo_chave_lote, &nucleo::PerfilConsulta::log_mais_antigo_lote}) {
        cte.*campo = nucleo::PERFIL_MDFE.*campo;
    }
    const std::string k = chave("352407"), bahia = chave("292407");
    for (const auto* perfil : {&mdfe, &cte}) {
        const bool m = perfil == &mdfe;
        SCOPED_TRACE(m ? "MDF-e com os textos em branco" : "CT-e com os textos do MDF-e");
        const auto contar = [](const std::vector<std::string>& linhas, const std::string& l) {
            return std::count(linhas.begin(), linhas.end(), l);
        };

        // A relogin refused after "NF-e Detalhada".
        nota(k, teste::nota_com_documentos(), 1);
        wd.aceitar_login(true);
        AbaConsultaFalsa aba(*perfil);
        RoboConsulta robo(aba, rodando, ajustes());
        robo.preparar_execucao(valores());
        ASSERT_TRUE(robo.iniciar_navegador_e_login());
        wd.aceitar_login(false);
        const auto r = robo.processar_chave(k, 1, 1);
        EXPECT_EQ(r.status, m ? "ERRO" : "SEM CT-e");
        EXPECT_EQ(r.mensagem, m ? "" : "Nenhum CT-e Autorizado");
        if (m) {
            EXPECT_EQ(contar(aba.ui.linhas(), "🔍 Procurando informações de MDF-e na página..."), 0) << "nada lido";
        }
        EXPECT_EQ(contar(aba.ui.linhas(), "CHAVE: " + k), m ? 1 : 0) << juntar(aba.ui.linhas());

        // A typed Bahia key.
        wd.aceitar_login(true);
        nota(bahia, NotaPortal{});
        navegadores = 0;
        AbaConsultaFalsa aba_bahia(*perfil);
        RoboConsulta robo_bahia(aba_bahia, rodando, ajustes());
        robo_bahia.logic(valores({bahia}));
        EXPECT_EQ(navegadores, m ? 0 : 1);
        EXPECT_EQ(aba_bahia.resultados(),
                  std::vector<std::string>{m ? "" : "CHAVE NF-e: " + bahia + "\n\nNenhum CT-e Autorizado encontrado."});
        if (m) {
            EXPECT_EQ(aba_bahia.ui.linhas(),
                      (std::vector<std::string>{REGUA, REGUA, "🏠 Chave iniciada com 29/Bahia. Consulta MDF-e dispensada."}));
        } else {
            EXPECT_EQ(contar(aba_bahia.ui.linhas(), REGUA), 0) << juntar(aba_bahia.ui.linhas());
        }

        // A batch entry with its MDF-e found.
        nota(k, teste::nota_com_documentos());
        AbaConsultaFalsa aba_lote(*perfil);
        aba_lote.definir_lote({nucleo::novo_item_lote(k, *perfil)});
        aba_lote.definir_opcoes({.gerar_pdf = false});  // the PDF logs the oldest event of its rows too
        RoboConsulta robo_lote(aba_lote, rodando, ajustes());
        robo_lote.logic_lote(valores());
        const auto linhas = aba_lote.ui.linhas();
        EXPECT_EQ(aba_lote.itens()[0].status, perfil->status_com);
        EXPECT_EQ(contar(linhas, "CHAVE: " + k), m ? 2 : 0) << juntar(linhas);  // the entry's heading and the key's
        EXPECT_EQ(contar(linhas, "⭐ MDF-e MAIS ANTIGO: Data: 02/03/2024 às 11:00:00-03:00"), m ? 1 : 0) << juntar(linhas);
        EXPECT_EQ(contar(linhas, "✅ Chave 1/1: MDF-e encontrado (1)"), m ? 1 : 0);
    }
}

// A run works with the settings of its values, taken at the click: settings installed after the
// values were made (another portal host, another reports' root) reach neither the pages it opens
// nor the folder its reports go to.
TEST_F(RoboFalso, ExecucaoUsaAsConfiguracoesDoClique) {
    const std::string k = chave("352407");
    nota(k, NotaPortal{});
    Configuracoes depois = config;
    depois.hosts[HOST_NFE] = "127.0.0.1:7";
    depois.legado_raiz = pasta / "outra_raiz";
    const std::string no_host = "http://" + wd.host() + "/";
    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        definir_configuracoes(config);
        const nucleo::ValoresConsulta individual = valores({k});
        const nucleo::ValoresConsulta lote = valores();
        definir_configuracoes(depois);

        AbaConsultaFalsa aba(*perfil);
        RoboConsulta robo(aba, rodando, ajustes());
        robo.logic(individual);
        ASSERT_EQ(aba.resultados().size(), 1u);
        EXPECT_NE(aba.resultados()[0].find(perfil->perfil == nucleo::Perfil::Mdfe ? "Nenhum MDF-e vinculado" : "Nenhum CT-e"),
                  std::string::npos)
            << aba.resultados()[0];

        AbaConsultaFalsa aba_lote(*perfil);
        aba_lote.definir_lote({nucleo::novo_item_lote(k, *perfil)});
        aba_lote.definir_opcoes({.gerar_pdf = false});
        RoboConsulta robo_lote(aba_lote, rodando, ajustes());
        robo_lote.logic_lote(lote);
        EXPECT_EQ(aba_lote.itens()[0].status, perfil->status_sem);
        const std::string txt = std::string(perfil->prefixo_relatorio) + "12345678000190_07-2024.txt";
        EXPECT_TRUE(fs::exists(pasta_relatorios(*perfil) / txt)) << juntar(aba_lote.ui.linhas());
        EXPECT_FALSE(fs::exists(depois.legado_raiz));

        const auto enderecos = wd.enderecos_abertos();
        ASSERT_FALSE(enderecos.empty());
        for (const auto& e : enderecos) EXPECT_EQ(e.rfind(no_host, 0), 0u) << e;
    }
}

// A batch from its first pending entry to its reports: entries already done are passed over
// without a line, the MDF-e tab fails a month-00 key without a browser and opens the browser at
// the next one, keeps only "MDF-e Autorizado com CT-e" (none left: not found), logs the oldest
// (its text cut at 50 characters), then writes the TXT and PDF reports for the run's company.
TEST_F(RoboFalso, LoteDoPrimeiroPendenteAosRelatorios) {
    const std::string k1 = chave("352407", 1), k00 = chave("352400", 2), k2 = chave("352407", 3), k3 = chave("352407", 4),
                      k4 = chave("352407", 5);
    NotaPortal com = teste::nota_com_documentos();
    const std::string longo = "MDF-e Autorizado com CT-e (310620) - Manifesto Eletrônico de Documentos Fiscais";
    com.eventos_mdfe[0].evento = longo;
    nota(k2, com);
    nota(k3, NotaPortal{});
    NotaPortal so_cancelado;
    so_cancelado.eventos_mdfe = {{"MDF-e Cancelado (110111)", "929240000000009", "04/03/2024 09:00:00"}};
    nota(k4, so_cancelado);
    nota(k00, NotaPortal{});

    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == nucleo::Perfil::Mdfe;
        const std::string com_status(perfil->status_com), sem(perfil->status_sem);
        AbaConsultaFalsa aba(*perfil);
        std::vector<nucleo::ItemLote> itens;
        for (const auto& k : {k1, k00, k2, k3, k4}) itens.push_back(nucleo::novo_item_lote(k, *perfil));
        itens[0].status = com_status;
        itens[0].mensagem = "já consultada";
        itens[3].status = "ERRO";
        aba.definir_lote(itens);
        navegadores = 0;
        RoboConsulta robo(aba, rodando, ajustes());
        robo.logic_lote(valores());

        const auto fim = aba.itens();
        EXPECT_EQ(fim[0].status, com_status);
        EXPECT_EQ(fim[0].mensagem, "já consultada");
        EXPECT_EQ(fim[2].status, com_status);
        EXPECT_EQ(fim[2].mensagem, mdfe ? "1 MDF-e Autorizado com CT-e" : "1 CT-e(s)");
        EXPECT_EQ(nucleo::quantidade_eventos(fim[2].eventos), 1u);
        EXPECT_EQ(fim[3].status, sem);
        EXPECT_EQ(fim[4].status, sem);
        EXPECT_EQ(fim[4].mensagem, mdfe ? "Nenhum MDF-e Autorizado com CT-e" : "Nenhum CT-e Autorizado");
        EXPECT_EQ(nucleo::quantidade_eventos(fim[4].eventos), 0u);
        EXPECT_EQ(navegadores, 1);
        const auto linhas = aba.ui.linhas();
        if (mdfe) {
            EXPECT_EQ(fim[1].status, "ERRO");
            EXPECT_EQ(fim[1].mensagem, "Chave inválida para extrair UF/competência: Mês inválido na chave: " + k00);
            EXPECT_TRUE(em_ordem(
                linhas,
                {REGUA, "INICIANDO CONSULTA MDF-e EM LOTE", REGUA, "\n" + REGUA, "🔎 ANALISANDO CHAVE 2/5", "CHAVE: " + k00,
                 REGUA, "❌ Chave inválida: Mês inválido na chave: " + k00, "🔎 ANALISANDO CHAVE 3/5",
                 "🌐 Primeira chave fora da BA encontrada. Iniciando navegador/login...", "🔎 Processando chave 3/5",
                 "⭐ MDF-e MAIS ANTIGO: Data: 02/03/2024 às 11:00:00-03:00",
                 "⭐ MDF-e MAIS ANTIGO: Data: 02/03/2024 11:00:00-03:00 | Evento: " + cortar_caracteres(longo, 50),
                 "✅ Chave 3/5: MDF-e encontrado (1)", "ℹ️ Chave 4/5: Nenhum MDF-e vinculado.",
                 "ℹ️ Chave 5/5: Nenhum MDF-e vinculado.", "\n" + REGUA, "✅ CONSULTA EM LOTE CONCLUÍDA", REGUA,
                 "📄 Gerando relatório TXT automático...", "✅ Relatório TXT salvo com sucesso.", "📄 Gerando relatório PDF...",
                 "✅ Relatório PDF salvo com sucesso."}))
                << juntar(linhas);
            EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "🔎 ANALISANDO CHAVE 1/5"), 0);
            // Every consultation line comes after the month-00 key's.
            EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "🔗 Abrindo página de consulta por chave..."), 3);
        } else {
            EXPECT_EQ(fim[1].status, sem);  // consulted like any other
            EXPECT_EQ(linhas.back(), "✅ Lote concluído!");
            EXPECT_TRUE(em_ordem(linhas, {"⚠️ [2/5] Digite o CAPTCHA e clique em Consultar...",
                                          "⚠️ [5/5] Digite o CAPTCHA e clique em Consultar..."}));
        }
        // Each consulted entry went through "CONSULTANDO" first.
        const auto atualizacoes = aba.atualizacoes();
        ASSERT_GE(atualizacoes.size(), 2u);
        const auto consultando = std::find_if(atualizacoes.begin(), atualizacoes.end(),
                                              [](const auto& a) { return a.indice == 2; });
        ASSERT_NE(consultando, atualizacoes.end());
        EXPECT_EQ(consultando->status, "CONSULTANDO");
        EXPECT_EQ(consultando->mensagem, mdfe ? "Consultando chave fora da Bahia..." : "");

        const fs::path pasta_rel = pasta_relatorios(*perfil);
        const std::string base = std::string(perfil->prefixo_relatorio) + "12345678000190_07-2024";
        EXPECT_TRUE(fs::exists(pasta_rel / (base + ".txt"))) << pasta_rel;
        EXPECT_TRUE(fs::exists(pasta_rel / (base + ".pdf")));
        if (mdfe) {
            EXPECT_EQ(aba.links(), (std::vector<fs::path>{pasta_rel / (base + ".txt"), pasta_rel / (base + ".pdf")}));
        } else {
            EXPECT_TRUE(aba.links().empty());
            EXPECT_TRUE(em_ordem(linhas, {"📄 TXT salvo: " + caminho_exibido(pasta_rel / (base + ".txt")),
                                          "📄 PDF salvo: " + caminho_exibido(pasta_rel / (base + ".pdf")), "✅ Lote concluído!"}))
                << juntar(linhas);
        }
        EXPECT_NE(teste::ler_arquivo(pasta_rel / (base + ".txt")).find(k2), std::string::npos);
    }
}

// A batch whose login fails marks the entry at hand "ERRO" and ends without reports; with the PDF
// option off, a batch writes only its TXT report.
TEST_F(RoboFalso, LoteSemLoginESemPdf) {
    const std::string k1 = chave("352407", 1), k2 = chave("352407", 2);
    nota(k1, NotaPortal{});
    nota(k2, NotaPortal{});
    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == nucleo::Perfil::Mdfe;
        // The second half of each pass accepts logins again, so the refusal has to be set at the
        // start of every pass.
        wd.aceitar_login(false);
        AbaConsultaFalsa aba(*perfil);
        aba.definir_lote({nucleo::novo_item_lote(k1, *perfil), nucleo::novo_item_lote(k2, *perfil)});
        RoboConsulta(aba, rodando, ajustes()).logic_lote(valores());
        auto itens = aba.itens();
        EXPECT_EQ(itens[0].status, "ERRO");
        EXPECT_EQ(itens[0].mensagem, mdfe ? "Falha ao iniciar navegador/login." : "Falha no login");
        // The run ends at the entry that needed the login. Later entries are not marked as failed,
        // so they remain to be consulted.
        EXPECT_EQ(itens[1].status, "PENDENTE");
        // Not even the root folder may exist, so nothing was written. In the second pass this can
        // hold only because the folder is removed at the end of the first.
        EXPECT_FALSE(fs::exists(config.legado_raiz));
        const auto linhas = aba.ui.linhas();
        if (mdfe) {
            EXPECT_EQ(linhas.back(), "❌ Não foi possível iniciar a consulta em lote.");
        } else {
            // Unlike its single-key run, the CT-e batch logs nothing about a failed login; only
            // the entry's message tells it.
            EXPECT_TRUE(linhas.empty()) << juntar(linhas);
        }

        wd.aceitar_login(true);
        AbaConsultaFalsa sem_pdf(*perfil);
        // Only this option is named, and the others keep their default values.
        sem_pdf.definir_opcoes({.gerar_pdf = false});
        sem_pdf.definir_lote({nucleo::novo_item_lote(k1, *perfil)});
        RoboConsulta(sem_pdf, rodando, ajustes()).logic_lote(valores());
        // The folder's whole content is compared, so a PDF written despite the option would show
        // up as an additional name.
        EXPECT_EQ(teste::nomes_na_pasta(pasta_relatorios(*perfil)),
                  std::vector<std::string>{std::string(perfil->prefixo_relatorio) + "12345678000190_07-2024.txt"});
        fs::remove_all(config.legado_raiz);
    }
}

// "🛑 PARAR" while the user is solving the captcha, of the last entry and of one in the middle:
// that entry ends "ERRO" with the stop's message, later ones stay "PENDENTE"; the MDF-e batch
// says it was interrupted and writes no report, the CT-e batch writes its reports and closes.
TEST_F(RoboFalso, LoteParadoDuranteAEspera) {
    const std::string k1 = chave("352407", 1), k2 = chave("352407", 2), k3 = chave("352407", 3);
    nota(k1, NotaPortal{});
    for (const std::size_t tamanho : {2u, 3u}) {
        for (const auto* perfil : nucleo::teste::PERFIS) {
            SCOPED_TRACE(std::string(nucleo::teste::nome_perfil(*perfil)) + " " + std::to_string(tamanho));
            const bool mdfe = perfil->perfil == nucleo::Perfil::Mdfe;
            // The user consults the first key and is solving the second key's captcha when
            // "🛑 PARAR" is pressed.
            PaginaFalsa chave_pagina = pagina_chave();
            chave_pagina.apos_digitar->exceto = {k2};
            wd.definir_pagina(PAGINA_CHAVE, chave_pagina);
            wd.esquecer_comandos();
            AbaConsultaFalsa aba(*perfil);
            std::vector<nucleo::ItemLote> itens;
            for (const auto& k : {k1, k2, k3}) itens.push_back(nucleo::novo_item_lote(k, *perfil));
            itens.resize(tamanho);
            aba.definir_lote(itens);
            rodando->store(true);
            RoboConsulta robo(aba, rodando, ajustes());
            std::thread parar([&] {
                teste::esperar_ate([&] {
                    const auto c = wd.comandos();
                    return std::find(c.begin(), c.end(), "digitar txt_chave_acesso=" + k2) != c.end();
                });
                std::this_thread::sleep_for(100ms);
                rodando->store(false);
                robo.fechar_navegador(true);
            });
            robo.logic_lote(valores());
            parar.join();
            const auto fim = aba.itens();
            EXPECT_EQ(fim[0].status, perfil->status_sem);
            EXPECT_EQ(fim[1].status, "ERRO");
            if (tamanho == 3) {
                EXPECT_EQ(fim[2].status, "PENDENTE");
            }
            const auto linhas = aba.ui.linhas();
            const fs::path rel = pasta_relatorios(*perfil);
            EXPECT_EQ(fim[1].mensagem, "Consulta interrompida pelo usuário.");
            if (mdfe) {
                EXPECT_EQ(linhas.back(), "🛑 Lote interrompido pelo usuário.");
                EXPECT_FALSE(fs::exists(rel));
            } else {
                EXPECT_EQ(linhas.back(), "✅ Lote concluído!");
                EXPECT_EQ(teste::nomes_na_pasta(rel), (std::vector<std::string>{"CT-e_12345678000190_07-2024.pdf",
                                                                                 "CT-e_12345678000190_07-2024.txt"}));
            }
            EXPECT_TRUE(teste::esperar_ate([&] { return wd.sessao_encerrada(); })) << "o navegador fecha na parada";
            fs::remove_all(config.legado_raiz);
        }
    }
}

// "🛑 PARAR" in a step that then fails on the closed browser ("NF-e Detalhada", the CT-e's
// link): the entry ends "ERRO" with the stop's message, not the browser's failure, in the
// entry and in the MDF-e batch's line.
TEST_F(RoboFalso, ParadaNoMeioDaChaveTemAMensagemDaParada) {
    const std::string k1 = chave("352407", 1), k2 = chave("352407", 2);
    nota(k1, teste::nota_com_documentos());
    for (const auto* perfil : nucleo::teste::PERFIS) {
        SCOPED_TRACE(nucleo::teste::nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == nucleo::Perfil::Mdfe;
        wd.definir_pagina(PAGINA_CHAVE, pagina_chave());
        AbaConsultaFalsa aba(*perfil);
        aba.definir_lote({nucleo::novo_item_lote(k1, *perfil), nucleo::novo_item_lote(k2, *perfil)});
        rodando->store(true);
        RoboConsulta robo(aba, rodando, ajustes());
        const std::string passo = mdfe ? "📄 Botão NF-e Detalhada encontrado. Abrindo detalhes..." : "📌 Protocolo CT-e: 135240000000001";
        aba.ui.ao_logar = [&](const std::string& l) {
            if (l != passo) return;
            rodando->store(false);
            robo.fechar_navegador(false);
        };
        robo.logic_lote(valores());
        const auto fim = aba.itens();
        EXPECT_EQ(fim[0].status, "ERRO");
        EXPECT_EQ(fim[0].mensagem, "Consulta interrompida pelo usuário.");
        EXPECT_EQ(fim[1].status, "PENDENTE");
        if (mdfe) {
            const auto linhas = aba.ui.linhas();
            EXPECT_TRUE(em_ordem(linhas, {"❌ Chave 1/2: Consulta interrompida pelo usuário.", "🛑 Lote interrompido pelo usuário."}))
                << juntar(linhas);
        }
        fs::remove_all(config.legado_raiz);
    }
}

}  // namespace
}  // namespace arbenta::robots::consulta
