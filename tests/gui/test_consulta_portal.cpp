// The MDF-e and CT-e tabs with their portal worker, end to end: headless Chromium against the mock
// portal, whose key page consults by itself once the key is typed (playing the user). A batch from
// the import to the reports on disk (a relogin on the way, the CT-e page in the same window and in
// a new one, another company picked meanwhile), and a stop while the user solves the captcha.
#include "../robots/navegador_teste.h"
#include "cenario_teste.h"
#include "consulta_teste.h"
#include "core/caminhos.h"
#include "mock_portal/portal_falso.h"
#include "robots/consulta/robo_consulta.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace arbenta;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

QString q(const std::string& t) { return QString::fromStdString(t); }

class ConsultaPortal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        amb.configuracao.hosts[HOST_NFE] = portal.host();
        amb.gravar_loja(teste::duas_empresas());
        app = &amb.iniciar();
    }
    void TearDown() override {
        for (const auto& c : teste::abas_consulta()) {
            gui::BlocoConsulta* a = app ? c.obter(*app) : nullptr;
            if (a && a->execucao_em_andamento()) {
                a->parar_robo();
                teste::esperar([&] { return !a->execucao_em_andamento(); }, 60s);
            }
        }
    }

    gui::BlocoConsulta& preparar(const teste::AbaConsultaTeste& c) {
        gui::BlocoConsulta& a = *c.obter(*app);
        robots::consulta::AjustesRoboConsulta ajustes;
        ajustes.tempos = robots::consulta::TemposConsulta{}.com_pausas_escaladas(0.1);
        // A link that opens a window: time enough for it to appear on a busy machine.
        ajustes.tempos.extracao.pausa_clique = 1500ms;
        ajustes.argumentos_extras_navegador = teste::argumentos_teste(perfil.caminho() / "perfil");
        ajustes.arquivo_dump = amb.pasta.caminho() / "debug_mdfe.html";
        a.fabrica_trabalhador = robots::consulta::fabrica_robo_consulta(ajustes);
        a.pausa_fim = 200ms;
        a.seletor->botoes()[0]->click();
        a.caixa_log->limpar_log();
        return a;
    }
    bool no_log(const gui::BlocoConsulta& a, const std::string& linha) const {
        return teste::linhas_log(*a.caixa_log).contains(q(linha));
    }
    fs::path pasta_relatorios(const consulta::PerfilConsulta& p) const {
        return amb.configuracao.legado_raiz / "Downloads" / caminho_utf8("Destinatário") / "2024" / "07" /
               std::string(p.pasta_consultas) / "12345678000190 - ACME LTDA";
    }

    teste::PortalFalso portal;
    teste::PastaTemporaria perfil;
    teste::AmbienteApp amb;
    gui::ArbentaApp* app = nullptr;
};

// Import, "▶️ INICIAR LOTE", every key consulted while the page plays the user, the reports written
// for the company the run started with (Beta is picked meanwhile), a relogin after "NF-e
// Detalhada" with that company's login, and the saved TXT opened from its clickable log line.
TEST_F(ConsultaPortal, LoteDaImportacaoAosRelatorios) {
    const auto chaves = teste::chaves_sp(3);
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        teste::ConfigPortal cp;
        cp.atraso_consulta = 300ms;
        cp.relogins_detalhada = 1;
        teste::NotaPortal nova_janela = teste::nota_com_documentos();
        nova_janela.cte->nova_janela = true;
        cp.notas = {{chaves[0], teste::nota_com_documentos()}, {chaves[2], nova_janela}};
        portal.configurar(cp);
        gui::BlocoConsulta& a = preparar(c);
        teste::importar_chaves(amb, a, chaves);
        ASSERT_EQ(a.lote().tamanho(), 3u);

        a.btn_lote->click();
        ASSERT_TRUE(teste::esperar([&] { return !portal.consultas().empty(); }, 90s)) << a.caixa_log->texto().toStdString();
        a.seletor->botoes()[1]->click();  // another company, while the batch runs
        ASSERT_TRUE(teste::esperar([&] { return !a.execucao_em_andamento(); }, 180s)) << a.caixa_log->texto().toStdString();

        const auto& itens = a.lote().chaves_lote();
        const std::string com(c.perfil->status_com), sem(c.perfil->status_sem);
        EXPECT_EQ(itens[0].status, com) << itens[0].mensagem;
        EXPECT_EQ(itens[1].status, sem) << itens[1].mensagem;
        EXPECT_EQ(itens[2].status, com) << itens[2].mensagem;
        if (!c.mdfe()) {
            ASSERT_EQ(consulta::eventos_cte(itens[2].eventos).size(), 1u);
            EXPECT_EQ(consulta::eventos_cte(itens[2].eventos)[0].chave_cte, teste::CteDaNota{}.chave);
        }
        EXPECT_EQ(portal.consultas(), chaves);
        ASSERT_EQ(portal.logins().size(), 2u) << "o login da execução e um relogin";
        for (const auto& l : portal.logins()) {
            EXPECT_EQ(l.usuario, "acme_user");
            EXPECT_EQ(l.senha, "acme_pass");
        }

        const fs::path pasta = pasta_relatorios(*c.perfil);
        const std::string base = std::string(c.perfil->prefixo_relatorio) + "12345678000190_07-2024";
        EXPECT_EQ(teste::nomes_na_pasta(pasta), (std::vector<std::string>{base + ".pdf", base + ".txt"}));
        EXPECT_NE(teste::ler_arquivo(pasta / (base + ".txt")).find(chaves[2]), std::string::npos);
        const QStringList linhas = teste::linhas_log(*a.caixa_log);
        const QString txt_salvo = q("> 📄 TXT salvo: " + caminho_exibido(pasta / (base + ".txt")));
        ASSERT_TRUE(linhas.contains(txt_salvo)) << a.caixa_log->texto().toStdString();
        if (c.mdfe()) {
            EXPECT_TRUE(no_log(a, "> ✅ CONSULTA EM LOTE CONCLUÍDA"));
            EXPECT_TRUE(no_log(a, "> ⚠️ Redirecionou para login. Tentando relogin..."));
            EXPECT_EQ(linhas.mid(linhas.size() - 2), (QStringList{q("> 🛑 Fechando navegador..."), q("> ✓ Navegador fechado.")}));
            // The clickable line under the saved TXT opens the file manager on that file.
            app->show();
            app->tabview()->setCurrentWidget(a.parent);
            teste::clicar_linha(*a.caixa_log, static_cast<int>(linhas.indexOf(txt_salvo)) + 1);
            EXPECT_EQ(amb.arquivos.arquivos_mostrados, std::vector<fs::path>{pasta / (base + ".txt")});
        } else {
            EXPECT_EQ(linhas.back(), q("> ✅ Lote concluído!"));
        }
        EXPECT_TRUE(teste::esperar([&] { return teste::processos_com(perfil.caminho().string()).empty(); }, 30s))
            << "o navegador da execução fecha no fim";
    }
}

// "🛑 PARAR" while the user is solving the first key's captcha: the browser closes at once, that
// key is "ERRO" with the stop's message and the next stays "PENDENTE". The MDF-e batch
// says it was interrupted and writes no report; the CT-e batch writes its reports and closes.
TEST_F(ConsultaPortal, PararDuranteOCaptcha) {
    const auto chaves = teste::chaves_sp(2);
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        teste::ConfigPortal cp;
        cp.consulta_automatica = false;  // the user never consults
        portal.configurar(cp);
        gui::BlocoConsulta& a = preparar(c);
        teste::importar_chaves(amb, a, chaves);
        a.btn_lote->click();
        const std::string esperando = c.mdfe() ? "> ⏱️ Tempo máximo de espera: 3 minutos."
                                               : "> ⚠️ [1/2] Digite o CAPTCHA e clique em Consultar...";
        ASSERT_TRUE(teste::esperar([&] { return no_log(a, esperando); }, 90s)) << a.caixa_log->texto().toStdString();
        a.btn_parar->click();
        ASSERT_TRUE(teste::esperar([&] { return !a.execucao_em_andamento(); }, 60s));
        EXPECT_TRUE(a.btn_lote->isEnabled());

        const auto& itens = a.lote().chaves_lote();
        EXPECT_EQ(itens[0].status, "ERRO");
        EXPECT_EQ(itens[0].mensagem, "Consulta interrompida pelo usuário.");
        EXPECT_EQ(itens[1].status, "PENDENTE");
        const fs::path pasta = pasta_relatorios(*c.perfil);
        if (c.mdfe()) {
            EXPECT_TRUE(no_log(a, "> 🛑 Lote interrompido pelo usuário."));
            EXPECT_TRUE(no_log(a, "> 🛑 Fechando navegador..."));
            EXPECT_FALSE(fs::exists(pasta));
        } else {
            EXPECT_EQ(teste::linhas_log(*a.caixa_log).back(), q("> ✅ Lote concluído!"));
            EXPECT_EQ(teste::nomes_na_pasta(pasta),
                      (std::vector<std::string>{"CT-e_12345678000190_07-2024.pdf", "CT-e_12345678000190_07-2024.txt"}));
        }
        EXPECT_TRUE(portal.consultas().empty());
        EXPECT_TRUE(teste::esperar([&] { return teste::processos_com(perfil.caminho().string()).empty(); }, 30s));
        fs::remove_all(amb.configuracao.legado_raiz / "Downloads");
    }
}

}  // namespace
