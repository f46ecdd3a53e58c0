// The foundation against headless Chromium and the mock portal.
#include "interacao_falsa.h"
#include "mock_portal/portal_falso.h"
#include "navegador_teste.h"
#include "core/configuracoes.h"
#include "robots/captura.h"
#include "robots/login.h"

#include <chrono>
#include <thread>

namespace arbenta::robots {
namespace {

using namespace std::chrono_literals;
using teste::PortalFalso;

// Runs the login, waiting and download code against one real browser and one mock portal that the
// whole suite shares. The browser is started once and keeps its window and page from test to test,
// so a test opens its own address before acting and must leave behind a window the session can
// still drive. Portal settings are put back to their defaults before each test, and the tests that
// expect exactly one login rely on no record surviving from an earlier one. Results are checked
// from both ends: what the portal received, and what the page, the logged lines or the download
// folder show.
class NavegadorReal : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        perfil_ = new teste::PastaTemporaria();
        downloads_ = new teste::PastaTemporaria();
        portal_ = new PortalFalso();
        // The browser saves into the same folder that the capture test later watches, so both must
        // come from downloads_.
        auto o = teste::para_teste(opcoes_nfe(downloads_->caminho()), perfil_->caminho() / "perfil");
        navegador_ = criar_driver(o, *configuracoes());
        navegador_->sessao().intervalo_espera = 100ms;
    }
    static void TearDownTestSuite() {
        // The browser goes first because it uses the folders and the portal deleted below. The
        // pointer is null if the driver could not be created, and the deletes accept null as well.
        if (navegador_) navegador_->fechar();
        navegador_.reset();
        delete portal_;
        delete downloads_;
        delete perfil_;
    }
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test dereferences a null
        // navegador_.
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        ASSERT_TRUE(navegador_) << "o navegador não iniciou";
        portal_->configurar({});
    }
    SessaoWebDriver& s() { return navegador_->sessao(); }
    // The return address is appended as given: RETORNO_DEST is already percent-encoded, while
    // plain paths such as /portal/inicio may stand in a query unchanged.
    std::string login_url(const std::string& retorno) {
        return portal_->url(std::string(teste::CAMINHO_LOGIN_NFE) + "?ReturnUrl=" + retorno);
    }

    static inline teste::PastaTemporaria* perfil_ = nullptr;
    static inline teste::PastaTemporaria* downloads_ = nullptr;
    static inline PortalFalso* portal_ = nullptr;
    static inline std::shared_ptr<Navegador> navegador_;
};

// The values are positional, so they depend on the order in which TemposLogin takes them.
constexpr TemposLogin TEMPOS_CURTOS{5000ms, 300ms, 5000ms, 5000ms};
// Each %2f is an encoded slash; decoded, the path ends in
// /Restrito/NFENC_consulta_destinatario.aspx, the name the NF-e test looks for in the final
// address.
const char* RETORNO_DEST = "%2fservicos%2fnfenc%2fModulos%2fAutenticado%2fRestrito%2fNFENC_consulta_destinatario.aspx";

// Proves that the page really covers its button. The login tests below use the same page, so the
// logins they record show that the login code gets past the cover.
TEST_F(NavegadorReal, OverlayBlocksTheNativeClickOnly) {
    s().abrir(login_url(RETORNO_DEST));
    auto botao = s().por_id("PHCentro_btnLogin");
    try {
        s().clicar(botao);
        FAIL() << "o clique nativo deveria cair na sobreposição";
    } catch (const ErroWebDriver& e) {
        EXPECT_EQ(e.codigo(), "element click intercepted");
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the driver's message is free to vary.
        EXPECT_EQ(std::string(e.what()).rfind("outro elemento da página cobre o clique (element click intercepted: ", 0), 0u)
            << e.what();
    }
    EXPECT_TRUE(portal_->logins().empty());
}

TEST_F(NavegadorReal, NfeVariantFillsWithoutEmptyingAndClicksAfterTheUser) {
    teste::ConfigPortal c;
    // The field starts with "xx" and the robot types "12345"; the portal must receive "xx12345",
    // which shows that this variant adds to the field without clearing it.
    c.login_pre_preenchido = "xx";
    c.exigir_captcha_login = true;
    portal_->configurar(c);
    teste::InteracaoFalsa ui;
    std::atomic<bool> rodando{true};
    s().abrir(login_url(RETORNO_DEST));
    // For this variant true means only that the form was filled: no login has reached the portal
    // yet. The quotes, space and @ in the password check that it arrives unaltered.
    EXPECT_TRUE(fazer_login(s(), VarianteLogin::Nfe, {"12345", "s3nh@ 'x\"", portal_->host()}, ui, &rodando, TEMPOS_CURTOS));
    EXPECT_TRUE(portal_->logins().empty()) << "a variante NF-e não clica sozinha";
    s().clicar(s().por_id("captcha_login"));  // the user solves the captcha
    // The second half of the login: the click comes only after the captcha, and the return page
    // must be open when the call ends.
    clicar_login_nfe(s(), &rodando, 5000ms);
    EXPECT_NE(s().url_atual().find("NFENC_consulta_destinatario"), std::string::npos);
    ASSERT_EQ(portal_->logins().size(), 1u);
    EXPECT_EQ(portal_->logins()[0].usuario, "xx12345");
    EXPECT_EQ(portal_->logins()[0].senha, "s3nh@ 'x\"");
    EXPECT_TRUE(ui.linhas().empty());
}

TEST_F(NavegadorReal, MdfeVariantEmptiesJunkAndSendsExactlyTheCredentials) {
    teste::ConfigPortal c;
    c.login_pre_preenchido = "lixo";
    c.senha_pre_preenchida = "lixo";
    portal_->configurar(c);
    teste::InteracaoFalsa ui;
    s().abrir(login_url(RETORNO_DEST));
    // This variant clears both fields and also sends the form, since the test itself never clicks.
    // The accented password checks that non-ASCII text survives the typing and the posting; the
    // running flag may be null.
    EXPECT_TRUE(fazer_login(s(), VarianteLogin::Mdfe, {"usuario.1", "çãé!123", portal_->host()}, ui, nullptr, TEMPOS_CURTOS));
    ASSERT_EQ(portal_->logins().size(), 1u);
    EXPECT_EQ(portal_->logins()[0].usuario, "usuario.1");
    EXPECT_EQ(portal_->logins()[0].senha, "çãé!123");
    EXPECT_EQ(ui.linhas(), (std::vector<std::string>{"🔐 Realizando login na SEFAZ...", "✅ Login realizado com sucesso."}));
}

TEST_F(NavegadorReal, SuccessRulesOfMdfeAndCteByAddressAndTitle) {
    struct Caso {
        std::string caminho, titulo;
        bool mdfe, cte;
    };
    // Row 1 has no "login" in address or title, so both variants succeed. Row 2 has it only in the
    // title and fails MDF-e alone. Row 3 has it in the address and fails both.
    const std::vector<Caso> casos = {
        {"/portal/inicio", "Portal NF-e", true, true},
        {"/portal/inicio2", "LOGIN efetuado", false, true},  // title alone: only MDF-e reads it
        {"/portal/LoginFalhou", "Portal NF-e", false, false},
    };
    for (const auto& caso : casos) {
        portal_->definir_pagina(caso.caminho, caso.titulo);
        for (auto [variante, esperado] : {std::pair{VarianteLogin::Mdfe, caso.mdfe}, std::pair{VarianteLogin::Cte, caso.cte}}) {
            teste::InteracaoFalsa ui;
            // The login page is reopened for each variant, because the previous attempt may have
            // left the browser on the return page.
            s().abrir(login_url(caso.caminho));
            EXPECT_EQ(fazer_login(s(), variante, {"u", "p", portal_->host()}, ui, nullptr, TEMPOS_CURTOS), esperado)
                << caso.caminho << " " << caso.titulo << (variante == VarianteLogin::Mdfe ? " MDF-e" : " CT-e");
            if (variante == VarianteLogin::Cte) {
                EXPECT_TRUE(ui.linhas().empty());
            }
        }
    }
}

TEST_F(NavegadorReal, MdfeFailureLogsThreeLinesAndOtherFailuresTheirText) {
    teste::ConfigPortal c;
    c.login_aceito = false;
    portal_->configurar(c);
    teste::InteracaoFalsa ui;
    s().abrir(login_url(RETORNO_DEST));
    // Read before the attempt: a refused login must leave the browser on this same address, which
    // the third logged line repeats.
    const std::string url = s().url_atual();
    EXPECT_FALSE(fazer_login(s(), VarianteLogin::Mdfe, {"u", "p", portal_->host()}, ui, nullptr, TEMPOS_CURTOS));
    EXPECT_EQ(ui.linhas(), (std::vector<std::string>{"🔐 Realizando login na SEFAZ...",
                                                     "⚠️ Login pode não ter sido concluído.", "URL atual: " + url,
                                                     "Título: SEFAZ-BA - Login"}));

    // A page without the form: the MDF-e error line, the utilities warning, nothing for CT-e.
    portal_->definir_pagina("/sem-form", "Outra");
    // No field will ever appear on this page, so the field limit is shortened to keep the four
    // variants quick.
    TemposLogin rapido = TEMPOS_CURTOS;
    rapido.campo = 500ms;
    for (auto variante : {VarianteLogin::Mdfe, VarianteLogin::Cte, VarianteLogin::Utilitarios, VarianteLogin::Nfe}) {
        teste::InteracaoFalsa ui2;
        s().abrir(portal_->url("/sem-form"));
        const bool r = fazer_login(s(), variante, {"u", "p", portal_->host()}, ui2, nullptr, rapido);
        const auto linhas = ui2.linhas();
        switch (variante) {
            case VarianteLogin::Mdfe:
                EXPECT_FALSE(r);
                // Asserted before indexing: the first line is the usual start message, and the
                // error is the second.
                ASSERT_EQ(linhas.size(), 2u);
                EXPECT_EQ(linhas[1].rfind("❌ Erro ao fazer login: ", 0), 0u) << linhas[1];
                break;
            case VarianteLogin::Cte:
                EXPECT_FALSE(r);
                EXPECT_TRUE(linhas.empty());
                break;
            case VarianteLogin::Utilitarios:
                ASSERT_EQ(linhas.size(), 1u);
                EXPECT_EQ(linhas[0].rfind("⚠️ Erro: ", 0), 0u) << linhas[0];
                break;
            case VarianteLogin::Nfe:
                EXPECT_TRUE(linhas.empty());
                break;
        }
    }
}

// The credentials go only into a login form on their own portal: the same form served under
// another host name, or a portal that should be https, gets nothing typed in any variant, one
// line saying why, and false.
TEST_F(NavegadorReal, CredentialsAreTypedOnlyIntoTheirPortal) {
    // Both host names reach the same server, so the form is identical and only the host in the
    // address differs.
    const std::string porta = std::to_string(portal_->servidor().porta());
    const std::string outro_host = "http://localhost:" + porta + std::string(teste::CAMINHO_LOGIN_NFE) + "?ReturnUrl=%2f";
    struct Caso {
        std::string pagina;
        std::string portal;
    };
    const std::vector<Caso> casos = {
        {outro_host, portal_->host()},                // the form on another host
        {login_url(RETORNO_DEST), "nfe.exemplo.br"},  // another portal
        {login_url(RETORNO_DEST), ""},                // no portal given
    };
    for (const auto& caso : casos) {
        for (auto variante : {VarianteLogin::Nfe, VarianteLogin::Mdfe, VarianteLogin::Cte, VarianteLogin::Utilitarios}) {
            SCOPED_TRACE(caso.pagina + " / " + caso.portal + " / " + std::to_string(static_cast<int>(variante)));
            teste::InteracaoFalsa ui;
            s().abrir(caso.pagina);
            // Taken before the call because the refusal message must end with exactly this
            // address.
            const std::string url = s().url_atual();
            EXPECT_FALSE(fazer_login(s(), variante, {"segredo_user", "segredo_pass", caso.portal}, ui, nullptr, TEMPOS_CURTOS));
            EXPECT_TRUE(portal_->logins().empty());
            // Joining the two values lets one comparison show that neither field received
            // anything; the default portal settings leave them empty.
            EXPECT_EQ(s().executar_script("return document.getElementById('PHCentro_userLogin').value + "
                                          "document.getElementById('PHCentro_userPass').value"),
                      "");
            const std::string esperado = caso.portal.empty() ? "nenhum" : montar_url(caso.portal, "");
            const auto linhas = ui.linhas();
            ASSERT_FALSE(linhas.empty());
            // Only the last line is compared, so a variant may log a start message before the
            // refusal.
            EXPECT_EQ(linhas.back(), "❌ Login não realizado: a página aberta não é do portal configurado (" + esperado +
                                         "). Endereço da página: " + url);
            // Both credentials begin with "segredo", so a single search catches either of them in
            // a logged line.
            for (const auto& l : linhas) EXPECT_EQ(l.find("segredo"), std::string::npos) << l;
        }
    }
}

TEST_F(NavegadorReal, PageThatNeverCompletesReturnsAfterTheTimeOut) {
    // A document opened for writing and never closed stays "loading".
    s().abrir(portal_->url("/portal/inicio"));
    s().executar_script("document.open(); document.write('<p>sem fim</p>');");
    // Confirms the premise: if the page were already complete, the wait would return early and the
    // lower bound would say nothing about the limit.
    ASSERT_EQ(s().executar_script("return document.readyState"), "loading");
    const auto inicio = std::chrono::steady_clock::now();
    aguardar_pagina_carregar(s(), 2500ms);
    const auto gasto = std::chrono::steady_clock::now() - inicio;
    // The lower bound allows 100 ms of timing slack under the 2500 ms limit; the upper one is
    // loose so that a slow machine still passes.
    EXPECT_GE(gasto, 2400ms);
    EXPECT_LT(gasto, 30s);
}

// The user closes the window the robot drives while another window of the browser stays open: a
// wait ends at once on the closed window instead of waiting out its limit, and so does the wait
// for a page to load.
TEST_F(NavegadorReal, ClosedWindowEndsTheWaitsWhileAnotherWindowStaysOpen) {
    s().abrir(portal_->url("/portal/inicio"));
    const std::string robo = s().janela_atual();
    s().executar_script("window.open('about:blank', '_blank');");
    // The new window may take a moment to be listed, so its handle is looked up only once there
    // are two.
    ASSERT_TRUE(teste::esperar_ate([&] { return s().janelas().size() == 2; }));
    std::string outra;
    for (const auto& h : s().janelas()) {
        if (h != robo) outra = h;
    }
    // The session stays pointed at the window just closed, which is what makes the next commands
    // fail with "no such window".
    s().fechar_janela();
    try {
        s().aguardar_presenca(css_por_id("nunca-aparece"), 120s);
        ADD_FAILURE() << "a espera terminou sem falha";
    } catch (const ErroWebDriver& e) {
        EXPECT_EQ(e.codigo(), "no such window") << e.what();
        // The lost-browser check must be true for the closed window even though the browser itself
        // is still running.
        EXPECT_TRUE(navegador_perdido(e));
    } catch (const ErroTempoEsgotado&) {
        ADD_FAILURE() << "a espera esgotou o prazo com a janela fechada";
    }
    const auto inicio = std::chrono::steady_clock::now();
    // Unlike the wait above, this one returns without throwing; finishing in under half its 120 s
    // limit shows that it did not wait it out.
    aguardar_pagina_carregar(s(), 120s);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 60s);
    s().trocar_janela(outra);  // the other tests go on in the window left
}

TEST_F(NavegadorReal, SlowChunkedDownloadIsCapturedUnderItsFinalName) {
    std::string bytes(300000, 'x');
    // Every 97th byte gets a letter that changes with its position (0 gives 'a', 97 gives 't', 194
    // gives 'm'), so missing or reordered pieces show up in the final comparison.
    for (size_t i = 0; i < bytes.size(); i += 97) bytes[i] = static_cast<char>('a' + (i % 26));
    portal_->definir_download("/baixar/lento", "relatorio final.csv", bytes, 6, 600ms);
    // The names must be noted before the download starts; otherwise the new file could be taken
    // for one that was already there.
    const auto antes = anotar_nomes(downloads_->caminho());
    std::atomic<bool> rodando{true};
    s().abrir(portal_->url("/portal/inicio"));
    s().executar_script("window.location.href = arguments[0];", json::array({portal_->url("/baixar/lento")}));
    OpcoesCaptura o;
    o.limite = 20000ms;
    bool viu_parcial = false;
    // Watches from a second thread because aguardar_download blocks this one. It looks up to 60
    // times, 50 ms apart, so for about 3 s, and stops at the first partial file.
    std::thread observador([&] {
        for (int i = 0; i < 60 && !viu_parcial; ++i) {
            for (const auto& n : anotar_nomes(downloads_->caminho())) {
                // ".crdownload" has 11 characters; requiring more than 11 leaves out a bare suffix
                // and keeps the subtraction from wrapping.
                if (n.size() > 11 && n.substr(n.size() - 11) == ".crdownload") viu_parcial = true;
            }
            std::this_thread::sleep_for(50ms);
        }
    });
    const auto r = aguardar_download(downloads_->caminho(), RegraCaptura::Nfe, antes, &rodando, o);
    // Joined before the assertions: a failed ASSERT returns, and destroying a joinable thread ends
    // the program. The join also makes viu_parcial readable here without a lock.
    observador.join();
    ASSERT_TRUE(r.arquivo);
    EXPECT_EQ(r.arquivo->filename().string(), "relatorio final.csv");
    EXPECT_TRUE(viu_parcial) << "o download deveria passar pela fase .crdownload";
    EXPECT_EQ(teste::ler_arquivo(*r.arquivo), bytes);
}

}  // namespace
}  // namespace arbenta::robots
