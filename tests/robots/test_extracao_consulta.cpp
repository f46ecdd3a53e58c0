// The MDF-e and CT-e extractions in headless Chromium against fixture pages on the mock portal:
// the page dump, the CT-e link opening the CT-e page in the same window or in a new one, and
// the failures that must not read as "nothing found".
#include "core/configuracoes.h"
#include "interacao_falsa.h"
#include "mock_portal/portal_falso.h"
#include "navegador_teste.h"
#include "robots/consulta/extracao_cte.h"
#include "robots/consulta/extracao_mdfe.h"

#include <chrono>

namespace arbenta::robots::consulta {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Replaces the first occurrence only. When the searched text is absent, the page comes back
// unchanged, so the markup passed in must match the fixture byte for byte.
std::string substituir(std::string s, const std::string& de, const std::string& para) {
    const auto i = s.find(de);
    if (i != std::string::npos) s.replace(i, de.size(), para);
    return s;
}

// Starting a browser is slow, so one browser, one portal and one profile folder serve the whole
// suite. The screen double and the run flag are ordinary members, which gtest builds anew for each
// test. The page left open carries over, so a test that depends on a page opens it itself.
class ExtracaoReal : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        perfil_ = new teste::PastaTemporaria();
        portal_ = new teste::PortalFalso();
        const std::string nfe_cte = teste::ler_dados_teste("consulta/nfe_eventos_cte.html");
        portal_->definir_html("/consulta/nfe_mdfe.html", teste::ler_dados_teste("consulta/nfe_eventos_mdfe.html"));
        portal_->definir_html("/consulta/nfe_cte.html", nfe_cte);
        // Same page, but target="_blank" makes the link open a second window. The relative href
        // resolves to /consulta/cte_detalhe.html in both variants, so only the way back differs.
        portal_->definir_html("/consulta/nfe_cte_janela.html",
                              substituir(nfe_cte, "<a href=\"cte_detalhe.html\">", "<a target=\"_blank\" href=\"cte_detalhe.html\">"));
        // Here the link works but leads to a page that has the key's label and no readable key
        // after it.
        portal_->definir_html("/consulta/nfe_cte_sem_chave.html",
                              substituir(nfe_cte, "href=\"cte_detalhe.html\"", "href=\"cte_sem_chave.html\""));
        portal_->definir_html("/consulta/cte_detalhe.html", teste::ler_dados_teste("consulta/cte_detalhe.html"));
        portal_->definir_pagina("/consulta/cte_sem_chave.html", "CT-e", "<label>Chave de Acesso CT-e</label><p>sem classe</p>");
        // The protocol's digits are not the link's own text: the live page has no such link.
        portal_->definir_pagina("/consulta/nfe_cte_link_aninhado.html", "NF-e",
                                "<table><tr><td>CT-e Autorizado (610600)</td><td><a href=\"cte_detalhe.html\">"
                                "<span>3524000000009</span></a></td></tr></table>");
        navegador_ = criar_driver(teste::para_teste(opcoes_consulta_mdfe_cte(), perfil_->caminho() / "perfil"), *configuracoes());
        navegador_->sessao().intervalo_espera = 100ms;
    }
    static void TearDownTestSuite() {
        // The browser goes first, since it still uses the portal's pages and the profile folder
        // deleted below. The check covers a browser that never started.
        if (navegador_) navegador_->fechar();
        navegador_.reset();
        delete portal_;
        delete perfil_;
    }
    void SetUp() override {
        // A fatal failure inside a helper returns only from the helper. The wrapper makes SetUp
        // return as well, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        ASSERT_TRUE(navegador_) << "o navegador não iniciou";
    }
    SessaoWebDriver& s() { return navegador_->sessao(); }
    void abrir(const std::string& caminho) { s().abrir(portal_->url(caminho)); }

    // Pauses short enough for local pages, with a generous ten seconds for loading. Each call
    // returns a new object, so a test can change its own copy without touching the others.
    static TemposExtracao tempos() {
        TemposExtracao t;
        t.pausa_inicial = 50ms;
        t.carregamento = 10000ms;
        t.pausa_clique = 1500ms;
        t.pausa_nova_janela = 1500ms;
        t.pausa_voltar = 300ms;
        return t;
    }

    static inline teste::PastaTemporaria* perfil_ = nullptr;
    static inline teste::PortalFalso* portal_ = nullptr;
    static inline std::shared_ptr<Navegador> navegador_;
    teste::InteracaoFalsa ui_;
    // True means the run goes on. The extractions receive its address, and the last test shows
    // that false makes them fail.
    std::atomic<bool> rodando_{true};
};

TEST_F(ExtracaoReal, MdfeLeEventosESalvaAPaginaNaPastaDeTrabalho) {
    teste::PastaTemporaria pasta;
    abrir("/consulta/nfe_mdfe.html");
    // Without a path argument the dump goes to the working directory, which belongs to the whole
    // process. It is put back before the first assertion, because a failed ASSERT would return
    // early and leave later tests in a deleted folder.
    const fs::path antes = fs::current_path();
    fs::current_path(pasta.caminho());
    const auto r = extrair_mdfe_da_pagina(s(), ui_, &rodando_, tempos());
    fs::current_path(antes);

    ASSERT_FALSE(r.falhou()) << r.erro();
    ASSERT_EQ(r.eventos().size(), 7u);
    EXPECT_EQ(r.eventos()[0].evento, "MDF-e Autorizado com CT-e");
    EXPECT_EQ(r.eventos()[0].data, "05/03/2024 às 14:22:10-03:00");
    const auto linhas = ui_.linhas();
    ASSERT_GE(linhas.size(), 3u);
    EXPECT_EQ(linhas[0], "🔍 Procurando informações de MDF-e na página...");
    EXPECT_EQ(linhas[1], "📁 HTML salvo em debug_mdfe.html");
    EXPECT_EQ(linhas[2], "📄 Tabelas encontradas: 3");
    EXPECT_EQ(linhas.back(), "✅ Total de MDF-e encontrados: 7");
    // The comparison holds because nothing navigates after the dump: the browser still shows the
    // page that was saved.
    EXPECT_EQ(teste::ler_arquivo(pasta / "debug_mdfe.html"), s().codigo_fonte());
    EXPECT_EQ(teste::nomes_na_pasta(pasta.caminho()), std::vector<std::string>{"debug_mdfe.html"});
}

TEST_F(ExtracaoReal, MdfeSemPoderSalvarSegueSemLinha) {
    teste::PastaTemporaria pasta;
    abrir("/consulta/nfe_mdfe.html");
    // The folder "falta" is never created, so the write fails. The dump is only an aid: all seven
    // events must still come back, without the line that announces a saved file.
    const auto r = extrair_mdfe_da_pagina(s(), ui_, &rodando_, tempos(), pasta / "falta" / "debug_mdfe.html");
    EXPECT_EQ(r.eventos().size(), 7u);
    EXPECT_FALSE(ui_.tem_linha("📁"));
}

TEST_F(ExtracaoReal, CteNaMesmaJanelaVoltaParaANfe) {
    abrir("/consulta/nfe_cte.html");
    const std::string janela = s().janela_atual();
    const auto r = extrair_cte_autorizado(s(), ui_, &rodando_, tempos());
    ASSERT_FALSE(r.falhou()) << r.erro();
    ASSERT_EQ(r.eventos().size(), 1u);
    const auto& e = r.eventos()[0];
    EXPECT_EQ(e.evento, "CT-e Autorizado (610600)");
    EXPECT_EQ(e.protocolo, "3524000000001");
    EXPECT_EQ(e.chave_cte, "3524 0312 3456 7800 0190 5700 1000 0001 2310 0001 2345");
    EXPECT_EQ(e.emitente, "TRANSPORTES EXEMPLO LTDA");
    EXPECT_EQ(ui_.linhas(), std::vector<std::string>{"📌 Protocolo CT-e: 3524000000001"});
    // The same handle and the NF-e address together prove the way back: the caller can go on with
    // this page as if the link had never been followed.
    EXPECT_EQ(s().janelas(), std::vector<std::string>{janela});
    EXPECT_EQ(s().url_atual(), portal_->url("/consulta/nfe_cte.html"));
}

TEST_F(ExtracaoReal, CteEmNovaJanelaFechaEVoltaParaAJanelaDaNfe) {
    abrir("/consulta/nfe_cte_janela.html");
    const std::string janela = s().janela_atual();
    const auto r = extrair_cte_autorizado(s(), ui_, &rodando_, tempos());
    ASSERT_FALSE(r.falhou()) << r.erro();
    ASSERT_EQ(r.eventos().size(), 1u);
    EXPECT_EQ(r.eventos()[0].cnpj_emitente, "12.345.678/0001-90");
    EXPECT_EQ(r.eventos()[0].data, "05/03/2024 14:22:10");
    // One handle left means the extra window was closed. The session must also be switched back
    // explicitly, because after closing its current window WebDriver refuses page commands until
    // another is selected.
    EXPECT_EQ(s().janelas(), std::vector<std::string>{janela});
    EXPECT_EQ(s().janela_atual(), janela);
    EXPECT_EQ(s().url_atual(), portal_->url("/consulta/nfe_cte_janela.html"));
}

TEST_F(ExtracaoReal, PaginaSemCteAutorizadoNaoTemEventosNemLinhas) {
    // The MDF-e fixture serves as a page without an authorised CT-e. This is the one case where an
    // empty list is a valid answer, so it must not be marked as failed.
    abrir("/consulta/nfe_mdfe.html");
    const auto r = extrair_cte_autorizado(s(), ui_, &rodando_, tempos());
    EXPECT_FALSE(r.falhou());
    EXPECT_TRUE(r.eventos().empty());
    EXPECT_TRUE(ui_.linhas().empty());
}

// The NF-e page shows the authorised CT-e: when its key cannot be read, the result is an error
// naming the protocol, never "no CT-e".
TEST_F(ExtracaoReal, CteAutorizadoSemChaveLegivelEErroComOProtocolo) {
    for (const std::string pagina : {"/consulta/nfe_cte_sem_chave.html", "/consulta/nfe_cte_link_aninhado.html"}) {
        SCOPED_TRACE(pagina);
        // A separate screen double for each page, so that the last line checked below belongs to
        // this pass.
        teste::InteracaoFalsa ui;
        abrir(pagina);
        const auto r = extrair_cte_autorizado(s(), ui, &rodando_, tempos());
        ASSERT_TRUE(r.falhou());
        EXPECT_TRUE(r.eventos().empty());
        // The nested-link page carries the protocol ending in 9. The other is derived from the
        // normal CT-e page and keeps the one ending in 1.
        const std::string protocolo = pagina.find("aninhado") != std::string::npos ? "3524000000009" : "3524000000001";
        EXPECT_NE(r.erro().find(protocolo), std::string::npos) << r.erro();
        EXPECT_EQ(ui.linhas().back(), "❌ Erro extração: " + r.erro());
        // A failure must also leave a single window, otherwise the next page would start with a
        // stray one.
        EXPECT_EQ(s().janelas().size(), 1u);
    }
}

// A browser that cannot be read (closed by the stop button) gives a failed result with the
// tabs' failure lines, not an empty list.
TEST_F(ExtracaoReal, NavegadorIlegivelEFalhaNaoListaVazia) {
    // No driver is expected to answer on this loopback port, so commands fail as they would after
    // the browser was closed.
    SessaoWebDriver morta("http://127.0.0.1:1", 2000ms);
    TemposExtracao t = tempos();
    // Waiting for a page that cannot load ends after 0.3 seconds instead of ten.
    t.carregamento = 300ms;

    const auto mdfe = extrair_mdfe_da_pagina(morta, ui_, &rodando_, t, "nao_usado.html");
    ASSERT_TRUE(mdfe.falhou());
    auto linhas = ui_.linhas();
    // One line comes before the failure. A table count or a total here would mean that the
    // extraction went on without a page.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[1], "❌ Erro ao extrair MDF-e: " + mdfe.erro());
    EXPECT_FALSE(fs::exists("nao_usado.html"));

    teste::InteracaoFalsa ui;
    const auto cte = extrair_cte_autorizado(morta, ui, &rodando_, t);
    ASSERT_TRUE(cte.falhou());
    // The CT-e extraction writes no opening line, so the failure stands alone.
    EXPECT_EQ(ui.linhas(), std::vector<std::string>{"❌ Erro extração: " + cte.erro()});

    // The run stopped: the same.
    std::atomic<bool> parado{false};
    // This session is the live one, so the flag alone causes the failure.
    EXPECT_TRUE(extrair_mdfe_da_pagina(s(), ui, &parado, tempos(), "nao_usado.html").falhou());
    EXPECT_TRUE(extrair_cte_autorizado(s(), ui, &parado, tempos()).falhou());
}

}  // namespace
}  // namespace arbenta::robots::consulta
