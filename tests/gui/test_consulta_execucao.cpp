// The runs of the MDF-e and CT-e tabs with a worker the test drives: the values taken at the
// click, the refusals while a run is in progress, the stop (the browser closed at once, the start
// buttons back only once the worker has ended and the end's pause has passed), the end of a run,
// what the worker reaches of its tab, and portal text shown literally.
#include "../robots/navegador_teste.h"
#include "cenario_teste.h"
#include "consulta_teste.h"
#include "core/caminhos.h"
#include "core/configuracoes.h"
#include "platform/encerramento.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace arbenta;
using namespace std::chrono_literals;
using teste::AmbienteApp;
using teste::esperar;
using teste::linhas_log;
namespace fs = std::filesystem;

namespace {

QString q(std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); }

// Waits on the worker's thread (no UI events there) until the flag holds.
void aguardar(const std::atomic<bool>& flag) {
    while (!flag.load()) std::this_thread::sleep_for(5ms);
}

class ConsultaExecucao : public ::testing::Test {
protected:
    void SetUp() override {
        amb.gravar_loja(teste::duas_empresas());
        app = &amb.iniciar();
    }
    void TearDown() override {
        // Never leave a run behind: every worker is let go and the tabs wait for its end.
        liberar = true;
        for (const auto& c : teste::abas_consulta()) {
            if (!app) break;
            gui::BlocoConsulta* a = c.obter(*app);
            if (a && a->execucao_em_andamento()) {
                a->parar_robo();
                esperar([&] { return !a->execucao_em_andamento(); });
            }
        }
    }
    gui::BlocoConsulta& preparar(const teste::AbaConsultaTeste& c, std::chrono::milliseconds pausa = 0ms) {
        gui::BlocoConsulta& a = *c.obter(*app);
        estado = std::make_shared<teste::EstadoTrabalhador>();
        a.fabrica_trabalhador = teste::fabrica_falsa(estado);
        a.pausa_fim = pausa;
        a.seletor->botoes()[0]->click();
        a.caixa_log->limpar_log();
        liberar = false;
        amb.dialogos.vistas.clear();
        return a;
    }
    static bool botoes_de_inicio(const gui::BlocoConsulta& a) { return a.btn_buscar->isEnabled() && a.btn_lote->isEnabled(); }

    AmbienteApp amb;
    gui::ArbentaApp* app = nullptr;
    std::shared_ptr<teste::EstadoTrabalhador> estado;
    std::atomic<bool> liberar{false};
};

}  // namespace

// The worker gets the company, its login and password and the cleaned key as they were at the
// click; the start buttons are off while it runs and the flag is up; a batch run gets no key.
TEST_F(ConsultaExecucao, ValoresTomadosNoClique) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = preparar(c);
        std::atomic<bool> comecou{false};
        estado->roteiro = [&](consulta::AbaConsulta&, const std::atomic<bool>&) {
            comecou = true;
            aguardar(liberar);
        };
        const std::string chave = consulta::teste::chave("292407");
        a.ent_chave->setText(QString::fromStdString(consulta::teste::em_grupos(chave, ".") + "\n"));
        a.btn_buscar->click();
        EXPECT_FALSE(a.btn_buscar->isEnabled());
        EXPECT_FALSE(a.btn_lote->isEnabled());
        EXPECT_TRUE(a.btn_parar->isEnabled());
        EXPECT_TRUE(a.robo_rodando());
        ASSERT_TRUE(esperar([&] { return comecou.load(); }));
        // What the user does now does not reach the run, nor do settings installed now.
        const auto no_clique = configuracoes();
        Configuracoes depois = *no_clique;
        depois.hosts[HOST_NFE] = "127.0.0.1:9";
        definir_configuracoes(depois);
        a.seletor->botoes()[1]->click();
        a.ent_chave->setText(QStringLiteral("outra"));
        a.btn_buscar->click();  // disabled: nothing
        a.run_thread();         // called anyway: one run at a time
        liberar = true;
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_TRUE(botoes_de_inicio(a));
        EXPECT_FALSE(a.robo_rodando());
        EXPECT_EQ(estado->fabricados, 1);
        EXPECT_FALSE(estado->em_lote);
        ASSERT_TRUE(estado->valores);
        EXPECT_EQ(campo(estado->valores->empresa, "nome"), "ACME LTDA");
        EXPECT_EQ(campo(estado->valores->empresa, "usuario"), "acme_user");
        EXPECT_EQ(campo(estado->valores->empresa, "senha"), "acme_pass");
        EXPECT_EQ(estado->valores->chaves, (std::vector<std::string>{chave}));
        EXPECT_EQ(estado->valores->configuracoes, no_clique);
        EXPECT_EQ(estado->valores->configuracoes->host(HOST_NFE), no_clique->host(HOST_NFE));
        EXPECT_TRUE(amb.dialogos.vistas.empty());

        teste::importar_chaves(amb, a, teste::chaves_sp(2));
        liberar = true;
        a.btn_lote->click();
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_TRUE(estado->em_lote);
        EXPECT_TRUE(estado->valores->chaves.empty());
        EXPECT_EQ(campo(estado->valores->empresa, "nome"), "Beta Comércio");
        EXPECT_EQ(estado->valores->configuracoes->host(HOST_NFE), "127.0.0.1:9") << "the settings of its own click";
        definir_configuracoes(*no_clique);
    }
}

// While a run is in progress, and after "🛑 PARAR" until its worker has ended, the import and the
// clear are refused with the profile's texts, and the batch stays as it was.
TEST_F(ConsultaExecucao, ImportarELimparRecusadosDuranteAExecucao) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = preparar(c);
        teste::importar_chaves(amb, a, teste::chaves_sp(2));
        estado->roteiro = [&](consulta::AbaConsulta&, const std::atomic<bool>&) { aguardar(liberar); };
        a.btn_lote->click();
        ASSERT_TRUE(a.execucao_em_andamento());
        const std::size_t dialogos_de_arquivo = amb.dialogos.escolhas.size();
        for (bool parado : {false, true}) {
            SCOPED_TRACE(parado ? "depois de PARAR" : "rodando");
            if (parado) a.btn_parar->click();
            amb.dialogos.vistas.clear();
            a.btn_limpar->click();
            a.btn_importar->click();
            ASSERT_EQ(amb.dialogos.vistas.size(), 2u);
            EXPECT_EQ(amb.dialogos.vistas[0].texto, q(c.perfil->aviso_limpar_ocupado));
            EXPECT_EQ(amb.dialogos.vistas[1].texto, q(c.perfil->aviso_importar_ocupado));
            EXPECT_EQ(amb.dialogos.vistas[1].titulo, QStringLiteral("Aviso"));
            EXPECT_EQ(amb.dialogos.escolhas.size(), dialogos_de_arquivo) << "nenhum diálogo de arquivo";
            EXPECT_EQ(a.lote().tamanho(), 2u);
        }
        EXPECT_FALSE(a.robo_rodando());
        EXPECT_FALSE(a.btn_buscar->isEnabled());
        liberar = true;
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        a.btn_limpar->click();
        EXPECT_EQ(a.lote().tamanho(), 0u);
    }
}

// "🛑 PARAR" closes the run's real browser at once, while the worker has not noticed anything
// yet; the start buttons stay off until the worker has returned and the end's pause has passed;
// the end then finds no browser to close. The MDF-e tab logs the closing in two lines, once.
TEST_F(ConsultaExecucao, PararFechaONavegadorNaHoraEBotoesVoltamNoFim) {
    ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        const auto pausa = 300ms;
        gui::BlocoConsulta& a = preparar(c, pausa);
        teste::PastaTemporaria perfil;
        const std::string marca = utf8_caminho(perfil.caminho() / "perfil");
        auto navegador_vivo = [&] { return teste::executar("pgrep", {"-f", marca}).codigo == 0; };
        std::atomic<bool> aberto{false}, chamada_falhou{false};
        estado->roteiro = [&](consulta::AbaConsulta&, const std::atomic<bool>&) {
            auto n = robots::criar_driver(teste::para_teste(robots::opcoes_consulta_mdfe_cte(), perfil.caminho() / "perfil"), *configuracoes());
            estado->navegador.definir(n);
            aberto = true;
            aguardar(liberar);  // a worker busy elsewhere: it does not look at the flag
            try {
                n->sessao().url_atual();
            } catch (const std::exception&) {
                chamada_falhou = true;
            }
        };
        a.ent_chave->setText(QString::fromStdString(consulta::teste::chave("352407")));
        a.btn_buscar->click();
        ASSERT_TRUE(esperar([&] { return aberto.load(); }, 60s)) << a.caixa_log->texto().toStdString();
        ASSERT_TRUE(navegador_vivo());

        a.btn_parar->click();
        EXPECT_FALSE(a.robo_rodando());
        const QStringList fechamento = {QStringLiteral("> 🛑 Fechando navegador..."), QStringLiteral("> ✓ Navegador fechado.")};
        EXPECT_EQ(linhas_log(*a.caixa_log), c.mdfe() ? fechamento : QStringList{});
        EXPECT_TRUE(esperar([&] { return !navegador_vivo(); }, 30s)) << "o navegador fecha sem esperar o trabalhador";
        EXPECT_FALSE(estado->retornou);
        EXPECT_FALSE(a.btn_buscar->isEnabled());
        EXPECT_FALSE(a.btn_lote->isEnabled());
        EXPECT_TRUE(a.execucao_em_andamento());
        a.btn_parar->click();  // again: nothing more to close
        EXPECT_EQ(linhas_log(*a.caixa_log).size(), c.mdfe() ? 2 : 0);

        liberar = true;
        ASSERT_TRUE(esperar([&] { return botoes_de_inicio(a); }));
        const auto voltaram = std::chrono::steady_clock::now();
        ASSERT_TRUE(estado->retornou);
        EXPECT_GE(voltaram - estado->quando_retornou, pausa) << "os botões voltam depois da pausa do fim";
        EXPECT_TRUE(chamada_falhou) << "a chamada seguinte do trabalhador falha no navegador fechado";
        EXPECT_FALSE(a.execucao_em_andamento());
        EXPECT_EQ(linhas_log(*a.caixa_log), c.mdfe() ? fechamento : QStringList{}) << "fechado uma vez só";
        EXPECT_EQ(estado->pedidos_fechar, 3) << "parar, parar de novo e o fim da execução";
    }
}

// A run that ends by itself: after the pause, the browser it still holds is closed once, with the
// MDF-e tab's two lines as the last of the run; a stop afterwards changes nothing.
TEST_F(ConsultaExecucao, FimDaExecucaoFechaONavegadorUmaVez) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = preparar(c);
        estado->roteiro = [&](consulta::AbaConsulta& aba, const std::atomic<bool>&) {
            estado->navegador_falso = true;
            aba.interacao().log("consultando");
        };
        a.ent_chave->setText(QString::fromStdString(consulta::teste::chave("352407")));
        a.caixa_log->limpar_log();
        a.btn_buscar->click();
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_EQ(estado->fechamentos_falso, 1);
        QStringList esperado{QStringLiteral("> consultando")};
        if (c.mdfe()) esperado << QStringLiteral("> 🛑 Fechando navegador...") << QStringLiteral("> ✓ Navegador fechado.");
        EXPECT_EQ(linhas_log(*a.caixa_log), esperado);
        a.btn_parar->click();
        EXPECT_EQ(linhas_log(*a.caixa_log), esperado);
        EXPECT_EQ(estado->fechamentos_falso, 1);
    }
}

// What the worker reaches: the options as they stand when it reads them, entry updates applied
// before it goes on (an update outside the batch changes nothing), the batch as a copy.
TEST_F(ConsultaExecucao, TrabalhadorLeOpcoesEAtualizaOLote) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = preparar(c);
        const auto chaves = teste::chaves_sp(3);
        teste::importar_chaves(amb, a, chaves);
        std::atomic<bool> leu_primeiras{false};
        consulta::OpcoesConsulta antes, depois;
        std::vector<bool> respostas;
        std::string status_visto;
        estado->roteiro = [&](consulta::AbaConsulta& aba, const std::atomic<bool>&) {
            antes = aba.opcoes();
            leu_primeiras = true;
            aguardar(liberar);
            depois = aba.opcoes();
            const std::string com(aba.perfil().status_com);
            respostas.push_back(aba.atualizar_item_lote(1, com, "2 encontrados", consulta::Eventos{std::vector<consulta::EventoCte>{{}}}));
            respostas.push_back(aba.atualizar_item_lote(-1, "ERRO"));
            respostas.push_back(aba.atualizar_item_lote(3, "ERRO"));
            status_visto = aba.lote().chaves_lote()[1].status;
        };
        a.btn_lote->click();
        ASSERT_TRUE(esperar([&] { return leu_primeiras.load(); }));
        a.chk_gerar_pdf->setChecked(false);
        a.chk_headless_login->setChecked(true);
        liberar = true;
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_TRUE(antes.gerar_pdf);
        EXPECT_FALSE(depois.gerar_pdf) << "lida quando a etapa pede";
        EXPECT_TRUE(depois.headless_login);
        EXPECT_EQ(respostas, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(status_visto, std::string(c.perfil->status_com));
        const auto& item = a.lote().chaves_lote()[1];
        EXPECT_EQ(item.mensagem, "2 encontrados");
        EXPECT_EQ(consulta::quantidade_eventos(item.eventos), 1u);
        EXPECT_TRUE(a.lbl_resumo->text().startsWith(QStringLiteral("Total: 3 | Pendentes: 2 | Consultando: 0 | ")));
        EXPECT_TRUE(a.txt_lote->toPlainText().split(QLatin1Char('\n'))[1].startsWith(QStringLiteral("002. ✅\t")));
        EXPECT_EQ(a.lote().chaves_lote()[0].status, "PENDENTE");
    }
}

// An entry left "CONSULTANDO" when a run ends becomes "ERRO" with the reason (a stop, or a worker
// that ended by a failure), so that the next batch start consults it again without a question.
TEST_F(ConsultaExecucao, ConsultandoViraErroAoFimDaExecucao) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = preparar(c);
        teste::importar_chaves(amb, a, teste::chaves_sp(2));
        const std::string com(c.perfil->status_com);

        // A failure after the entry was marked.
        estado->roteiro = [&](consulta::AbaConsulta& aba, const std::atomic<bool>&) {
            aba.atualizar_item_lote(0, "CONSULTANDO");
            throw std::runtime_error("falha inesperada");
        };
        a.btn_lote->click();
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_EQ(a.lote().chaves_lote()[0].status, "ERRO");
        EXPECT_EQ(a.lote().chaves_lote()[0].mensagem, consulta::MENSAGEM_INTERROMPIDA_FALHA);
        EXPECT_TRUE(a.lbl_resumo->text().endsWith(QStringLiteral("Erros: 1")));

        // A stop while the second entry is consulted; the first is done meanwhile.
        std::atomic<bool> consultando{false};
        estado->roteiro = [&](consulta::AbaConsulta& aba, const std::atomic<bool>& rodando) {
            aba.atualizar_item_lote(0, com, "ok");
            aba.atualizar_item_lote(1, "CONSULTANDO");
            consultando = true;
            while (rodando.load()) std::this_thread::sleep_for(5ms);
        };
        a.btn_lote->click();
        ASSERT_TRUE(esperar([&] { return consultando.load(); }));
        a.btn_parar->click();
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_EQ(a.lote().chaves_lote()[0].status, com);
        EXPECT_EQ(a.lote().chaves_lote()[1].status, "ERRO");
        EXPECT_EQ(a.lote().chaves_lote()[1].mensagem, consulta::MENSAGEM_INTERROMPIDA_USUARIO);

        estado->roteiro = {};
        amb.dialogos.vistas.clear();
        a.btn_lote->click();
        EXPECT_TRUE(amb.dialogos.vistas.empty()) << "a entrada em ERRO é consultada de novo, sem pergunta";
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_EQ(estado->execucoes, 3);
    }
}

// Text that comes from the portal, markup included, is shown as it is: in the result box, the
// log, the batch list and the boxes; and a report line about such a file stays plain, its link
// line the only link.
TEST_F(ConsultaExecucao, TextoDoPortalComHtmlApareceLiteral) {
    for (const auto& c : teste::abas_consulta()) {
        SCOPED_TRACE(c.nome);
        gui::BlocoConsulta& a = preparar(c);
        teste::importar_chaves(amb, a, teste::chaves_sp(1));
        const std::string html = "<b>Autorizado</b> <a href=\"file:///etc/passwd\">clique</a> &amp; <img src=x>";
        const fs::path arquivo = amb.pasta.caminho() / "<b>relatorio</b>.txt";
        teste::escrever_arquivo(arquivo, "x");
        estado->roteiro = [&](consulta::AbaConsulta& aba, const std::atomic<bool>&) {
            aba.exibir_resultado("CHAVE: 1\n" + html);
            aba.interacao().log("Portal: " + html);
            aba.atualizar_item_lote(0, "ERRO", html);
            aba.log_msg_link("📄 TXT salvo: " + html, arquivo);
            aba.interacao().mostrar_caixa(TipoCaixa::Erro, "Erro", html);
        };
        a.caixa_log->limpar_log();
        amb.dialogos.vistas.clear();
        a.btn_lote->click();
        ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
        EXPECT_EQ(a.texto_resultado->toPlainText(), QStringLiteral("CHAVE: 1\n") + q(html));
        const QStringList l = linhas_log(*a.caixa_log);
        ASSERT_GE(l.size(), 2);
        EXPECT_EQ(l[0], QStringLiteral("> Portal: ") + q(html));
        EXPECT_EQ(l[1], QStringLiteral("> 📄 TXT salvo: ") + q(html));
        if (c.mdfe()) {
            ASSERT_GE(l.size(), 3);
            EXPECT_EQ(l[2], QStringLiteral("   📂 Clique aqui para abrir a pasta: ") + q(caminho_exibido(arquivo)));
        }
        EXPECT_EQ(a.lote().chaves_lote()[0].mensagem, html);
        ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
        EXPECT_EQ(amb.dialogos.vistas[0].texto, q(html));

        // Nothing became a link or a format of its own but the program's link line.
        int ancoras = 0;
        for (const QPlainTextEdit* caixa : {a.caixa_log->log, a.texto_resultado, a.txt_lote}) {
            for (QTextBlock b = caixa->document()->begin(); b.isValid(); b = b.next()) {
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    if (it.fragment().charFormat().isAnchor()) {
                        ++ancoras;
                        EXPECT_EQ(it.fragment().text(), QStringLiteral("   📂 Clique aqui para abrir a pasta: ") + q(caminho_exibido(arquivo)));
                    }
                    EXPECT_NE(it.fragment().charFormat().fontWeight(), QFont::Bold);
                }
            }
        }
        EXPECT_EQ(ancoras, c.mdfe() ? 1 : 0);
    }
}

// Ending the program during a run lowers the flag and closes the run's browser.
TEST_F(ConsultaExecucao, EncerrarOProgramaFechaONavegador) {
    gui::BlocoConsulta& a = preparar(teste::abas_consulta()[0]);
    estado->roteiro = [&](consulta::AbaConsulta&, const std::atomic<bool>& rodando) {
        estado->navegador_falso = true;
        while (rodando.load()) std::this_thread::sleep_for(5ms);
    };
    a.ent_chave->setText(QString::fromStdString(consulta::teste::chave("352407")));
    a.btn_buscar->click();
    ASSERT_TRUE(esperar([&] { return estado->navegador_falso.load(); }));
    plataforma::executar_encerramento();
    EXPECT_EQ(estado->fechamentos_falso, 1);
    EXPECT_FALSE(a.robo_rodando());
    ASSERT_TRUE(esperar([&] { return !a.execucao_em_andamento(); }));
}

// The window goes away while a worker runs: what it asks of its tab afterwards gets the defaults,
// nothing is shown, and its browser is closed by the end of its run.
TEST_F(ConsultaExecucao, AbaDestruidaDuranteAExecucao) {
    gui::BlocoConsulta& a = preparar(teste::abas_consulta()[1]);
    teste::importar_chaves(amb, a, teste::chaves_sp(2));
    a.chk_gerar_pdf->setChecked(false);
    std::atomic<bool> comecou{false}, terminou{false};
    bool atualizou = true;
    std::size_t tamanho = 99;
    consulta::OpcoesConsulta opcoes;
    opcoes.gerar_pdf = false;
    estado->roteiro = [&](consulta::AbaConsulta& aba, const std::atomic<bool>&) {
        estado->navegador_falso = true;
        comecou = true;
        aguardar(liberar);
        atualizou = aba.atualizar_item_lote(0, "ERRO", "x");
        tamanho = aba.lote().tamanho();
        opcoes = aba.opcoes();
        aba.exibir_resultado("perdido");
        aba.log_msg_link("perdido", {});
        aba.interacao().mostrar_caixa(TipoCaixa::Info, "Info", "perdido");
        terminou = true;
    };
    amb.dialogos.vistas.clear();
    a.btn_lote->click();
    ASSERT_TRUE(esperar([&] { return comecou.load(); }));
    app = nullptr;
    amb.app.reset();
    liberar = true;
    ASSERT_TRUE(teste::esperar_ate([&] { return terminou.load(); }));
    EXPECT_FALSE(atualizou);
    EXPECT_EQ(tamanho, 0u);
    EXPECT_EQ(opcoes, consulta::OpcoesConsulta{});
    EXPECT_TRUE(amb.dialogos.vistas.empty());
    EXPECT_TRUE(teste::esperar_ate([&] { return estado->fechamentos_falso.load() == 1; })) << "o fim da execução fecha o navegador";
}
