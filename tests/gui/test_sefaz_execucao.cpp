// The "SEFAZ (NFe)" tab driving its robot: headless Chromium against the mock portal, the test
// playing the user through the scripted boxes and the tab's own buttons.
#include "../robots/navegador_teste.h"
#include "ambiente_app.h"
#include "cenario_teste.h"
#include "core/caminhos.h"
#include "core/planilha_nfe.h"
#include "gui/comum/caixa_log.h"
#include "gui/modulos/bloco_sefaz.h"
#include "mock_portal/portal_falso.h"
#include "platform/encerramento.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace arbenta;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using teste::esperar_com_eventos;

std::vector<fs::path> arquivos_em(const fs::path& pasta) {
    std::vector<fs::path> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec)) r.push_back(e.path());
    return r;
}

class SefazExecucao : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        amb.configuracao.hosts[HOST_NFE] = portal.host();
        amb.gravar_loja(teste::duas_empresas());
        auto& app = amb.iniciar();
        aba = app.bloco<gui::BlocoSefaz>();
        aba->argumentos_extras_navegador = teste::argumentos_teste(perfil.caminho() / "perfil");
        aba->tempos_robo.espera = 10s;
        aba->tempos_robo.captura = 15s;
        aba->tempos_robo.pausa_filtro = 100ms;
        aba->tempos_robo.pausa_fechar = 100ms;
    }
    void TearDown() override {
        // Never leave a run behind for the next test.
        if (aba && aba->execucao_em_andamento()) {
            aba->parar_robo();
            esperar_com_eventos([&] { return !aba->execucao_em_andamento(); }, 60s);
        }
    }

    void escolher(int indice, const char* inicio, const char* fim) {
        aba->seletor->botoes()[static_cast<size_t>(indice)]->click();
        aba->ent_data_ini->setText(QString::fromUtf8(inicio));
        aba->ent_data_fim->setText(QString::fromUtf8(fim));
    }
    bool no_log(const QString& linha) const {
        return aba->caixa_log->texto().split(QLatin1Char('\n')).contains(linha);
    }

    teste::PortalFalso portal;
    teste::PastaTemporaria perfil;
    teste::AmbienteApp amb;
    gui::BlocoSefaz* aba = nullptr;
};

}  // namespace

// The values go to the worker as they were when the start button was pressed; what the user
// changes in the tab while the run waits for the login box does not reach it.
TEST_F(SefazExecucao, IniciarTomaOsValoresUmaVezEArquiva) {
    escolher(0, "01/05/2025", "31/05/2025");
    bool verificado = false;
    amb.dialogos.ao_mostrar = [&](const teste::CaixaVista& v) {
        if (v.titulo != QStringLiteral("Login")) return;
        EXPECT_FALSE(aba->btn_run->isEnabled()) << "iniciar fica desabilitado durante a execução";
        aba->ent_data_ini->setText(QStringLiteral("01/01/2020"));
        aba->ent_data_fim->setText(QStringLiteral("31/01/2020"));
        aba->seg_sefaz->buttons()[1]->click();  // Emitente
        aba->seletor->botoes()[1]->click();     // Beta
        aba->run_thread();                      // no second run while one is under way
        verificado = true;
    };
    aba->btn_run->click();
    ASSERT_TRUE(esperar_com_eventos([&] { return !aba->execucao_em_andamento(); }, 60s)) << aba->caixa_log->texto().toStdString();
    EXPECT_TRUE(verificado);
    EXPECT_TRUE(aba->btn_run->isEnabled()) << "iniciar volta quando o trabalhador termina";

    ASSERT_EQ(portal.logins().size(), 1u);
    EXPECT_EQ(portal.logins()[0].usuario, "acme_user");
    EXPECT_EQ(portal.logins()[0].senha, "acme_pass");
    ASSERT_EQ(portal.filtros().size(), 1u);
    EXPECT_EQ(portal.filtros()[0].pagina, "destinatario");
    EXPECT_EQ(portal.filtros()[0].inicial, "01/05/2025");
    EXPECT_EQ(portal.filtros()[0].final_, "31/05/2025");

    const auto arquivados = arquivos_em(config::DOWNLOAD_ROOT() / caminho_utf8("Destinatário") / "2025" / "05");
    ASSERT_EQ(arquivados.size(), 1u);
    const auto nome = ler_nome_planilha_nfe(nome_arquivo_utf8(arquivados[0]));
    ASSERT_TRUE(nome) << nome_arquivo_utf8(arquivados[0]);
    EXPECT_EQ(nome->chave_grupo(), "12345678000190_202505");
    EXPECT_EQ(teste::ler_arquivo(arquivados[0]), portal.config().bytes_planilha);

    std::vector<std::pair<QString, QString>> caixas;
    for (const auto& v : amb.dialogos.vistas) caixas.emplace_back(v.tipo, v.titulo);
    EXPECT_EQ(caixas, (std::vector<std::pair<QString, QString>>{{QStringLiteral("ok_cancelar"), QStringLiteral("Login")},
                                                              {QStringLiteral("ok_cancelar"), QStringLiteral("Captcha")},
                                                              {QStringLiteral("informacao"), QStringLiteral("Sucesso")}}));
    EXPECT_EQ(amb.dialogos.vistas.back().texto,
              QString::fromStdString("Salvo em " + teste::com_separador_da_plataforma("Downloads/Destinatário/2025/05")));
    EXPECT_TRUE(no_log(QStringLiteral("> Iniciando Robô SEFAZ...")));
    EXPECT_TRUE(no_log(QStringLiteral("> ✓ Navegador fechado automaticamente.")));
}

// The stop button during the capture ends the run within about a second, with no file and no
// box; the start button is then usable again and starts a new run.
TEST_F(SefazExecucao, PararDuranteACapturaReabilitaIniciar) {
    teste::ConfigPortal c;
    c.nome_planilha = "";  // the portal never sends the file
    portal.configurar(c);
    escolher(0, "01/05/2025", "31/05/2025");
    aba->btn_run->click();
    ASSERT_TRUE(esperar_com_eventos([&] { return no_log(QStringLiteral("> Aguardando download do CSV...")); }, 40s))
        << aba->caixa_log->texto().toStdString();
    EXPECT_FALSE(aba->btn_run->isEnabled());

    aba->btn_stop->click();
    ASSERT_TRUE(esperar_com_eventos([&] { return aba->btn_run->isEnabled(); }, 30s));
    EXPECT_TRUE(no_log(QStringLiteral("> 🛑 Solicitando interrupção forçada...")));
    EXPECT_TRUE(no_log(QStringLiteral("> 🛑 Processo interrompido e navegador fechado.")));
    EXPECT_FALSE(no_log(QStringLiteral("> ❌ Falha ao carregar os dados da navegação.")));
    EXPECT_EQ(amb.dialogos.vistas.size(), 2u) << "só as duas perguntas";
    EXPECT_TRUE(arquivos_em(config::DOWNLOAD_ROOT() / caminho_utf8("Destinatário") / "2025" / "05").empty());

    // Idle again: stop has nothing to stop, and start begins a new run (cancelled at its login).
    aba->btn_stop->click();
    EXPECT_TRUE(no_log(QStringLiteral("> ⚠️ Não há processo em execução no momento.")));
    amb.dialogos.respostas = {false};
    aba->btn_run->click();
    EXPECT_FALSE(aba->btn_run->isEnabled());
    ASSERT_TRUE(esperar_com_eventos([&] { return aba->btn_run->isEnabled(); }, 40s));
    EXPECT_EQ(amb.dialogos.vistas.size(), 3u);
    EXPECT_TRUE(no_log(QStringLiteral("> Processo Cancelado pelo Usuário")));
}

// Ending the program while a run waits for its file clears the flag and ends the browser.
TEST_F(SefazExecucao, EncerrarOProgramaTerminaAExecucao) {
    teste::ConfigPortal c;
    c.nome_planilha = "";
    portal.configurar(c);
    escolher(0, "01/05/2025", "31/05/2025");
    aba->btn_run->click();
    ASSERT_TRUE(esperar_com_eventos([&] { return no_log(QStringLiteral("> Aguardando download do CSV...")); }, 40s));
    plataforma::executar_encerramento();
    EXPECT_TRUE(esperar_com_eventos([&] { return !aba->execucao_em_andamento(); }, 30s));
    EXPECT_EQ(amb.dialogos.vistas.size(), 2u);
}

// The window goes away while the run waits for its login box: the box is never shown (the
// worker gets Cancel), the run ends and its browser with it.
TEST_F(SefazExecucao, JanelaDestruidaDuranteAExecucaoNaoMostraCaixa) {
    escolher(0, "01/05/2025", "31/05/2025");
    const std::string perfil_run = utf8_caminho(perfil.caminho() / "perfil");
    auto navegador_vivo = [&] { return teste::executar("pgrep", {"-f", perfil_run}).codigo == 0; };
    aba->btn_run->click();
    // No UI events meanwhile: the worker's request for the login box stays queued.
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (!navegador_vivo() && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(navegador_vivo());
    // The login page has been asked for: the worker is about to ask for (or already waits on) its
    // box. Either way the window goes now; the request, queued or still to come, is dropped.
    ASSERT_TRUE(teste::esperar_ate([&] { return portal.servidor().recebeu(teste::CAMINHO_LOGIN_NFE); }));
    aba = nullptr;
    amb.app.reset();
    EXPECT_TRUE(esperar_com_eventos([&] { return !navegador_vivo(); }, 20s)) << "o navegador da execução terminou";
    teste::processar_eventos(300);
    EXPECT_TRUE(amb.dialogos.vistas.empty());
    EXPECT_TRUE(portal.logins().empty());
}
