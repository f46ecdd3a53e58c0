// The "Utilitários" tab starting its services: headless Chromium against the mock portal (one
// loopback server per host role), the test clicking the tab's buttons and reading its log box,
// boxes and the fake keyboard.
#include "../robots/navegador_teste.h"
#include "ambiente_app.h"
#include "core/caminhos.h"
#include "gui/comum/caixa_log.h"
#include "gui/modulos/bloco_utilitarios.h"
#include "mock_portal/portal_servicos.h"
#include "platform/encerramento.h"
#include "teclado_falso.h"

#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace arbenta;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using teste::esperar_com_eventos;

QPushButton* botao(const std::vector<QPushButton*>& botoes, const char* texto) {
    for (auto* b : botoes) {
        if (b->text() == QString::fromUtf8(texto)) return b;
    }
    return nullptr;
}

class UtilitariosExecucao : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        for (const auto& [papel, host] : portal.hosts()) amb.configuracao.hosts[papel] = host;
        amb.gravar_loja({nova_empresa("ACME LTDA", "12.345.678/0001-90", "29.111.222", "acme_user", "acme_pass"),
                         nova_empresa("Beta Comércio", "98765432000199", "88.888.888", "beta_user", "beta_pass")});
        auto& app = amb.iniciar();
        aba = app.bloco<gui::BlocoUtilitarios>();
        ASSERT_NE(aba, nullptr);
        aba->argumentos_extras_navegador = [this] {
            return teste::argumentos_teste(perfis.caminho() / ("perfil" + std::to_string(++cliques)));
        };
        aba->tempos_servicos.espera = 10s;
        aba->tempos_servicos.captura = 15s;
        aba->tempos_servicos.intervalo_captura = 200ms;
        aba->teclado = teclado;
    }
    void TearDown() override {
        // Every worker has returned, and the windows left for the user (this test's own) are closed.
        esperar_com_eventos([&] { return plataforma::trabalhadores_ativos() == 0; }, 30s);
        const std::string pasta = perfis.caminho().string();
        teste::esperar_ate(
            [&] {
                teste::encerrar_processos_com(pasta);
                return teste::processos_com(pasta).empty();
            },
            2min);
    }
    QStringList linhas_do_log() const { return aba->caixa_log->texto().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    teste::PortalServicos portal;
    teste::PastaTemporaria perfis;
    teste::AmbienteApp amb;
    std::shared_ptr<teste::TecladoFalso> teclado = std::make_shared<teste::TecladoFalso>();
    gui::BlocoUtilitarios* aba = nullptr;
    int cliques = 0;
};

}  // namespace

// The certificate button: the company's values as they were at the click (a pick made meanwhile
// does not reach the run), the PDF filed in CERTIDAO_DIR, the lines in the tab's log and the
// "Sucesso" box.
TEST_F(UtilitariosExecucao, CertidaoPeloBotaoComOsValoresDoClique) {
    aba->seletor->botoes()[0]->click();
    portal.configurar([] {
        teste::ConfigServicos c;
        c.pedacos_certidao = 2;
        c.pausa_certidao = 500ms;
        return c;
    }());
    botao(aba->botoes_servicos, "Certidão Estadual")->click();
    aba->seletor->botoes()[1]->click();  // another company, while the first is fetched
    ASSERT_TRUE(esperar_com_eventos([&] { return !amb.dialogos.vistas.empty(); }, 60s)) << aba->caixa_log->texto().toStdString();

    const auto nomes = teste::nomes_na_pasta(config::CERTIDAO_DIR());
    ASSERT_EQ(nomes.size(), 1u);
    EXPECT_EQ(nomes[0].rfind("Certidao_29111222_", 0), 0u) << nomes[0];
    const std::string caminho = caminho_exibido(config::CERTIDAO_DIR() / nomes[0]);
    EXPECT_EQ(teste::ler_arquivo(config::CERTIDAO_DIR() / nomes[0]), portal.bytes_certidao());
    EXPECT_EQ(amb.dialogos.vistas,
              (std::vector<teste::CaixaVista>{{QStringLiteral("informacao"), QStringLiteral("Sucesso"),
                                               QString::fromStdString("Certidão salva em:\n" + caminho)}}));

    QStringList servico;
    for (const QString& l : linhas_do_log()) {
        if (!l.contains(QStringLiteral("Empresa selecionada"))) servico << l;
    }
    ASSERT_EQ(servico.size(), 3) << aba->caixa_log->texto().toStdString();
    const QStringList esperadas = {QStringLiteral("Iniciando Certidão Estadual..."),
                                   QStringLiteral("Certidão solicitada. Aguardando download..."),
                                   QString::fromStdString("✅ Certidão salva em: " + caminho)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] > ")).match(servico[i]).hasMatch())
            << servico[i].toStdString();
        EXPECT_TRUE(servico[i].endsWith(esperadas[i])) << servico[i].toStdString();
    }
}

// A quick link: Esc about three seconds after the click, into the run's browser only.
TEST_F(UtilitariosExecucao, EscUnsTresSegundosDepoisDoClique) {
    teclado->definir_janela_da_frente([this]() -> std::optional<long> {
        const auto p = teste::processos_com(perfis.caminho().string());
        if (p.empty()) return std::nullopt;
        return p.front();
    });
    const auto clique = std::chrono::steady_clock::now();
    botao(aba->botoes_links, "Site SEFAZ")->click();
    ASSERT_TRUE(esperar_com_eventos([&] { return !teclado->consultas().empty(); }, 30s));
    ASSERT_EQ(teclado->toques().size(), 1u);
    const auto depois = teclado->toques()[0] - clique;
    // Not before its wait; how much later depends on how busy the machine is.
    EXPECT_GE(depois, 2500ms);
    ASSERT_TRUE(esperar_com_eventos(
        [&] { return aba->caixa_log->texto().contains(QStringLiteral("Navegador permanecerá aberto.")); }, 30s));
    EXPECT_TRUE(portal.servidor("site").recebeu("/"));
}

// No company picked: the services that need one show the "Atenção" box and start nothing.
TEST_F(UtilitariosExecucao, SemEmpresaNadaComeca) {
    botao(aba->botoes_servicos, "Certidão Estadual")->click();
    botao(aba->botoes_servicos, "Senha SEFAZ")->click();
    teste::processar_eventos(300);
    const teste::CaixaVista atencao{QStringLiteral("aviso"), QStringLiteral("Atenção"),
                                    QStringLiteral("Selecione uma empresa primeiro na lista à esquerda.")};
    EXPECT_EQ(amb.dialogos.vistas, std::vector<teste::CaixaVista>(2, atencao));
    EXPECT_TRUE(aba->caixa_log->texto().isEmpty());
    EXPECT_TRUE(teste::processos_com(perfis.caminho().string()).empty());
    EXPECT_TRUE(portal.servidor("servicos").requisicoes().empty());
}
