// The e-Fiscalização robot end to end: headless Chromium, the mock portal playing the portal and
// the test playing the user (it ticks the captcha stand-in and presses "Entrar" in the robot's
// browser, and presses stop).
#include "cenario_teste.h"
#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "interacao_falsa.h"
#include "mock_portal/portal_efiscalizacao.h"
#include "navegador_teste.h"
#include "robots/efiscalizacao/robo_efiscalizacao.h"

#include <algorithm>
#include <mutex>
#include <regex>
#include <thread>


namespace arbenta::robots::efiscalizacao {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Linhas = std::vector<std::string>;

// The tab as the robot sees it: the log and boxes, and a loading window that keeps its state and
// the messages it showed.
class AbaFalsa : public AbaEfiscalizacao {
public:
    class Interacao : public teste::InteracaoFalsa {
    public:
        explicit Interacao(AbaFalsa& aba) : aba_(aba) {}
        void log(const std::string& mensagem) override {
            teste::InteracaoFalsa::log(mensagem);
            if (aba_.ao_logar) aba_.ao_logar(mensagem);
        }
        void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) override {
            aba_.carregamento_aberto_na_caixa = aba_.carregamento_aberto();
            teste::InteracaoFalsa::mostrar_caixa(tipo, titulo, texto);
        }

    private:
        AbaFalsa& aba_;
    };

    Interacao ui{*this};
    std::atomic<bool> minimizar{true};
    std::function<void(const std::string&)> ao_logar;
    bool carregamento_aberto_na_caixa = true;

    InteracaoUsuario& interacao() override { return ui; }
    void mostrar_carregamento(const std::string& m) override {
        std::lock_guard l(m_);
        if (aberto_) return;
        aberto_ = true;
        mensagens_.push_back(m);
    }
    void atualizar_carregamento(const std::string& m) override {
        std::lock_guard l(m_);
        if (aberto_) mensagens_.push_back(m);
    }
    void fechar_carregamento() override {
        std::lock_guard l(m_);
        aberto_ = false;
    }
    bool minimizar_pos_login() override { return minimizar; }

    bool carregamento_aberto() const {
        std::lock_guard l(m_);
        return aberto_;
    }
    Linhas mensagens_carregamento() const {
        std::lock_guard l(m_);
        return mensagens_;
    }

private:
    mutable std::mutex m_;
    bool aberto_ = false;
    Linhas mensagens_;
};

Linhas inicio_ate_login(const std::string& destino) {
    return {"Iniciando e-Fiscalização: " + destino, "Inserindo usuário e senha...",
            "⚠️ ATENÇÃO: Digite o CAPTCHA no navegador e clique em 'Entrar'!", "✅ Login concluído com sucesso!"};
}

Linhas mais(Linhas a, const Linhas& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class RoboEfiscalizacaoReal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { portal_ = new teste::PortalEfiscalizacaoFalso(); }
    static void TearDownTestSuite() { delete portal_; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
        config::definir_base_dir(base_.caminho());
        config::criar_diretorios();
        definir_configuracoes(teste::configuracoes_com_hosts({{HOST_EFISCALIZACAO, portal_->host()}}));
        teste::ConfigEfiscalizacao p;
        p.atraso_habilitar = 600ms;
        p.atraso_tabela = 500ms;
        p.pausa_pdf = 250ms;
        portal_->configurar(p);
    }
    void TearDown() override {
        // Browsers left open for the user are this test's to close, and so is a browser let go.
        for (auto& r : robos_) {
            if (auto n = r->driver()) n->fechar();
        }
        teste::encerrar_processos_com(perfil());
        definir_configuracoes(Configuracoes{});
    }

    static TemposRoboEfiscalizacao tempos() {
        TemposRoboEfiscalizacao t;
        t.espera = 20s;
        t.campo_login = 10s;
        t.controle_pdf = 15s;
        t.captura = 20s;
        t.intervalo_captura = 250ms;
        t.escala_pausas = 0.05;
        return t;
    }
    std::string perfil() const { return (base_.caminho() / "perfil").string(); }

    RoboEfiscalizacao& novo_robo(AbaFalsa& aba, TemposRoboEfiscalizacao t = tempos()) {
        robos_.push_back(std::make_unique<RoboEfiscalizacao>(aba, flag_, t));
        robos_.back()->argumentos_extras_navegador = teste::argumentos_teste(perfil());
        return *robos_.back();
    }
    static ValoresEfiscalizacao valores(const std::string& destino, const std::string& ano = "",
                                        const std::string& cnpj = "11.222.333/0001-81") {
        return {nova_empresa("Empresa Teste", cnpj, "", "usuario.efisc", "s3nh@'\"!"), destino, ano};
    }

    // The user, once the robot has typed the credentials: ticks the captcha and presses "Entrar".
    static void entrar_como_usuario(RoboEfiscalizacao& robo, AbaFalsa& aba) {
        ASSERT_TRUE(teste::esperar_ate([&] { return aba.ui.tem_linha("⚠️ ATENÇÃO"); })) << ::testing::PrintToString(aba.ui.linhas());
        auto n = robo.driver();
        ASSERT_TRUE(n);
        auto& s = n->sessao();
        s.clicar(s.por_id("captcha"));
        s.clicar(s.por_id("frmLogin:btnEntrar"));
    }
    // A whole run on its own thread, the test playing the user at the login.
    void rodar(RoboEfiscalizacao& robo, AbaFalsa& aba, const ValoresEfiscalizacao& v) {
        *flag_ = true;  // the tab raises it at the click
        std::thread trabalhador([&] { robo.logic(v); });
        entrar_como_usuario(robo, aba);
        trabalhador.join();
    }

    static std::string caminho_atual(RoboEfiscalizacao& robo) {
        auto n = robo.driver();
        if (!n) return "";
        const std::string url = n->sessao().url_atual();
        const auto inicio = url.find('/', url.find("//") + 2);
        return url.substr(inicio, url.find_first_of("?#", inicio) - inicio);
    }
    bool navegador_vivo() const { return !teste::processos_com(perfil()).empty(); }
    bool sem_navegador() const {
        return teste::esperar_ate([&] { return !navegador_vivo(); }, 60s);
    }

    static inline teste::PortalEfiscalizacaoFalso* portal_ = nullptr;
    teste::PastaTemporaria base_;
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::unique_ptr<RoboEfiscalizacao>> robos_;
};

// Every destination ends on its page with its lines; the browser stays open, maximised, held by
// the robot for a later stop, and the loading window never opens.
TEST_F(RoboEfiscalizacaoReal, EachDestinationEndsOnItsPageWithTheBrowserLeftOpen) {
    struct Caso {
        std::string destino;
        std::string caminho;
        Linhas depois;
        std::vector<teste::PesquisaEfiscalizacao> pesquisas;
    };
    const std::string pronto = " acessado. Navegador pronto para uso.";
    const std::vector<Caso> casos = {
        {"🏠 Página Inicial", teste::CAMINHO_EFISC_PRINCIPAL,
         {"✅ Navegando para: 🏠 Página Inicial...", "✅ Página inicial acessada.", "✅ 🏠 Página Inicial" + pronto}, {}},
        {"🔧 Alteração de Credenciamento", teste::CAMINHO_EFISC_CREDENCIAMENTO,
         {"✅ Navegando para: 🔧 Alteração de Credenciamento...", "✅ Acessando Alteração de Credenciamento...",
          "✅ 🔧 Alteração de Credenciamento" + pronto},
         {}},
        {"📬 Mensagens DTE", teste::CAMINHO_EFISC_DTE,
         {"✅ Navegando para: 📬 Mensagens DTE...", "✅ Acessando Caixa de Mensagens DTE...", "✅ 📬 Mensagens DTE" + pronto},
         {}},
        {"🔍 Consulta de Inconsistências", teste::CAMINHO_EFISC_INCONSISTENCIAS,
         {"✅ Navegando para: 🔍 Consulta de Inconsistências...", "✅ Consulta de Inconsistências acionada!",
          "✅ 🔍 Consulta de Inconsistências" + pronto},
         {{"inconsistencias", "", "", false}}},
        {"📊 Extrato de Débitos", teste::CAMINHO_EFISC_EXTRATO,
         {"✅ Navegando para: 📊 Extrato de Débitos...", "Navegando até: 📊 Extrato de Débitos...",
          "✅ Acesso realizado à tela de Extrato de Débitos."},
         {}},
        // The suffix is written NNNN-NN and the search pressed only once the portal has enabled
        // the button (the portal records whether it was).
        {"📊 Resumo Fiscal Completo", teste::CAMINHO_EFISC_RESUMO,
         {"✅ Navegando para: 📊 Resumo Fiscal Completo...", "Navegando até: 📊 Resumo Fiscal Completo...",
          "Preenchendo o sufixo do CNPJ (filial e dígitos verificadores)...", "Sufixo extraído: 0001-81",
          "Aguardando validação do CNPJ e habilitação do botão Pesquisar...", "✅ Botão Pesquisar habilitado. Clicando...",
          "✅ Pesquisa disparada com sucesso!"},
         {{"resumo", "0001-81", "", true}}},
        // A typed text that names no destination: the page the login led to.
        {"minha página", teste::CAMINHO_EFISC_PRINCIPAL,
         {"✅ Navegando para: minha página...", "✅ minha página" + pronto}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.destino);
        portal_->configurar(portal_->config());
        AbaFalsa aba;
        RoboEfiscalizacao& robo = novo_robo(aba);
        ASSERT_NO_FATAL_FAILURE(rodar(robo, aba, valores(c.destino)));
        EXPECT_EQ(aba.ui.linhas(), mais(inicio_ate_login(c.destino), c.depois));
        EXPECT_EQ(caminho_atual(robo), c.caminho);
        const auto pesquisas = portal_->pesquisas();
        ASSERT_EQ(pesquisas.size(), c.pesquisas.size());
        for (size_t i = 0; i < pesquisas.size(); ++i) {
            EXPECT_EQ(pesquisas[i].pagina, c.pesquisas[i].pagina);
            EXPECT_EQ(pesquisas[i].sufixo, c.pesquisas[i].sufixo);
            EXPECT_EQ(pesquisas[i].botao_habilitado, c.pesquisas[i].botao_habilitado);
        }
        ASSERT_EQ(portal_->logins().size(), 1u);
        EXPECT_EQ(portal_->logins()[0].usuario, "usuario.efisc");
        EXPECT_EQ(portal_->logins()[0].senha, "s3nh@'\"!");
        EXPECT_TRUE(aba.ui.caixas().empty());
        EXPECT_TRUE(aba.mensagens_carregamento().empty());
        EXPECT_FALSE(robo.em_execucao());
        auto n = robo.driver();
        ASSERT_TRUE(n) << "the robot still holds the browser for a later stop";
        EXPECT_FALSE(n->fechado());
        EXPECT_TRUE(navegador_vivo());
        n->fechar();
        EXPECT_TRUE(sem_navegador());
    }
}

TEST_F(RoboEfiscalizacaoReal, SummaryAndReportFailuresEndWithTheirLines) {
    struct Caso {
        std::string destino, cnpj, ultima;
    };
    for (const Caso& c : std::vector<Caso>{
             {"📊 Resumo Fiscal Completo", "1122233300018", "❌ CNPJ inválido para extração do sufixo."},
             {"📊 Resumo Fiscal Completo", "112223330001810", "❌ CNPJ inválido para extração do sufixo."},
             {"📊 Outro relatório", "11.222.333/0001-81", "⚠️ Erro ao clicar no menu. Maximize o navegador e tente manualmente."},
         }) {
        SCOPED_TRACE(c.destino + " " + c.cnpj);
        portal_->configurar(portal_->config());
        AbaFalsa aba;
        TemposRoboEfiscalizacao t = tempos();
        t.espera = 3s;  // the missing report link runs out here
        RoboEfiscalizacao& robo = novo_robo(aba, t);
        ASSERT_NO_FATAL_FAILURE(rodar(robo, aba, valores(c.destino, "", c.cnpj)));
        ASSERT_FALSE(aba.ui.linhas().empty());
        EXPECT_EQ(aba.ui.linhas().back(), c.ultima) << ::testing::PrintToString(aba.ui.linhas());
        EXPECT_TRUE(portal_->pesquisas().empty());
        ASSERT_TRUE(robo.driver());
        robo.driver()->fechar();
    }
}

// The DAE list: suffix and year typed, search, the late table's export control, the slow PDF
// captured in DAE_DIR and filed byte for byte under the year; files that were there stay as they
// were, a partial file an earlier download left behind holds nothing back, and a name in
// capitals counts as a PDF. The loading window shows each step and is closed before the box;
// the browser is closed once the user has closed the box.
TEST_F(RoboEfiscalizacaoReal, DaeListIsFiledUnderTheYearWithTheServedBytes) {
    struct Caso {
        std::string nome_pdf;
        bool minimizar;
    };
    for (const Caso& c : {Caso{"RelacaoDAEs.pdf", true}, Caso{"RELACAO_DAES.PDF", false}}) {
        SCOPED_TRACE(c.nome_pdf);
        auto p = portal_->config();
        p.nome_pdf = c.nome_pdf;
        portal_->configurar(p);
        const fs::path dae = config::DAE_DIR();
        teste::escrever_arquivo(dae / "antiga.pdf", "antigo");
        teste::escrever_arquivo(dae / "interrompido.pdf.crdownload", "parte");
        fs::create_directories(dae / "2024");
        teste::escrever_arquivo(dae / "2024" / "11222333000181_2024_20000101_000000.pdf", "lista anterior");

        AbaFalsa aba;
        aba.minimizar = c.minimizar;
        RoboEfiscalizacao& robo = novo_robo(aba);
        // The run works with the settings of its click, whatever is installed once it was made.
        const ValoresEfiscalizacao v = valores("📊 Relação de DAEs", "2024");
        teste::instalar_configuracoes_inuteis();
        ASSERT_NO_FATAL_FAILURE(rodar(robo, aba, v));
        definir_configuracoes(*v.configuracoes);

        Linhas esperadas = inicio_ate_login("📊 Relação de DAEs");
        if (c.minimizar) esperadas.push_back("🌑 Minimizando o navegador para processamento em 2º plano...");
        esperadas = mais(esperadas, {"Navegando até: 📊 Relação de DAEs...", "Preenchendo o CNPJ/Ano...",
                                     "Disparando pesquisa...", "Aguardando carregamento da tabela de resultados...",
                                     "Realizando o download em segundo plano...",
                                     "✅ Download concluído e organizado com sucesso!"});
        EXPECT_EQ(aba.ui.linhas(), esperadas);

        std::vector<std::string> novos;
        for (const auto& nome : teste::nomes_na_pasta(dae / "2024")) {
            if (nome != "11222333000181_2024_20000101_000000.pdf") novos.push_back(nome);
        }
        ASSERT_EQ(novos.size(), 1u);
        EXPECT_TRUE(std::regex_match(novos[0], std::regex(R"(11222333000181_2024_\d{8}_\d{6}\.pdf)"))) << novos[0];
        const fs::path arquivado = dae / "2024" / novos[0];
        EXPECT_EQ(teste::ler_arquivo(arquivado), portal_->config().bytes_pdf);
        EXPECT_EQ(teste::ler_arquivo(dae / "2024" / "11222333000181_2024_20000101_000000.pdf"), "lista anterior");
        EXPECT_EQ(teste::nomes_na_pasta(dae), (std::vector<std::string>{"2024", "antiga.pdf", "interrompido.pdf.crdownload"}));
        EXPECT_EQ(teste::ler_arquivo(dae / "antiga.pdf"), "antigo");

        ASSERT_EQ(aba.ui.caixas().size(), 1u);
        EXPECT_EQ(aba.ui.caixas()[0].tipo, TipoCaixa::Info);
        EXPECT_EQ(aba.ui.caixas()[0].titulo, "Sucesso");
        EXPECT_EQ(aba.ui.caixas()[0].texto, "Relatório salvo com sucesso em:\n" + caminho_exibido(fs::absolute(arquivado)));
        EXPECT_FALSE(aba.carregamento_aberto_na_caixa);
        EXPECT_EQ(aba.mensagens_carregamento(),
                  (Linhas{"Preparando download do DAE...", "Preenchendo o CNPJ e o Ano...", "Buscando dados na SEFAZ...",
                          "Aguardando carregamento da tabela...", "Gerando e baixando o PDF..."}));
        EXPECT_FALSE(aba.carregamento_aberto());

        const auto pesquisas = portal_->pesquisas();
        ASSERT_EQ(pesquisas.size(), 1u);
        EXPECT_EQ(pesquisas[0].pagina, "dae");
        EXPECT_EQ(pesquisas[0].sufixo, "000181");
        EXPECT_EQ(pesquisas[0].ano, "2024");
        EXPECT_EQ(portal_->pdfs_enviados(), 1);
        EXPECT_FALSE(robo.driver()) << "filed: the browser is closed";
        EXPECT_TRUE(sem_navegador());
        fs::remove_all(dae);
        fs::create_directories(dae);
    }
}

TEST_F(RoboEfiscalizacaoReal, DaeListWithoutAYearStopsOnItsPage) {
    AbaFalsa aba;
    RoboEfiscalizacao& robo = novo_robo(aba);
    ASSERT_NO_FATAL_FAILURE(rodar(robo, aba, valores("📊 Relação de DAEs", "")));
    EXPECT_EQ(aba.ui.linhas(), mais(inicio_ate_login("📊 Relação de DAEs"),
                                    {"🌑 Minimizando o navegador para processamento em 2º plano...",
                                     "Navegando até: 📊 Relação de DAEs..."}));
    EXPECT_EQ(caminho_atual(robo), teste::CAMINHO_EFISC_DAE);
    EXPECT_TRUE(portal_->pesquisas().empty());
    EXPECT_EQ(aba.mensagens_carregamento(), Linhas{"Preparando download do DAE..."});
    EXPECT_FALSE(aba.carregamento_aberto());
    EXPECT_TRUE(robo.driver());
}

// A list of no bytes is filed as it came but is no success: a warning line and box instead of
// "Sucesso", and the list page stays open for the user to export again.
TEST_F(RoboEfiscalizacaoReal, EmptyDaeListIsAWarningAndThePageStays) {
    auto p = portal_->config();
    p.bytes_pdf.clear();
    portal_->configurar(p);
    AbaFalsa aba;
    RoboEfiscalizacao& robo = novo_robo(aba);
    ASSERT_NO_FATAL_FAILURE(rodar(robo, aba, valores("📊 Relação de DAEs", "2022")));
    const auto arquivados = teste::nomes_na_pasta(config::DAE_DIR() / "2022");
    ASSERT_EQ(arquivados.size(), 1u) << ::testing::PrintToString(aba.ui.linhas());
    const fs::path arquivo = config::DAE_DIR() / "2022" / arquivados[0];
    EXPECT_EQ(fs::file_size(arquivo), 0u);
    EXPECT_EQ(aba.ui.linhas().back(), "⚠️ O arquivo " + arquivados[0] + " veio vazio.")
        << ::testing::PrintToString(aba.ui.linhas());
    ASSERT_EQ(aba.ui.caixas().size(), 1u);
    EXPECT_EQ(aba.ui.caixas()[0].tipo, TipoCaixa::Aviso);
    EXPECT_EQ(aba.ui.caixas()[0].titulo, "Aviso");
    EXPECT_EQ(aba.ui.caixas()[0].texto,
              "O arquivo " + arquivados[0] + " veio vazio.\nSalvo em:\n" + utf8_caminho(fs::absolute(arquivo)));
    EXPECT_FALSE(aba.carregamento_aberto());
    EXPECT_TRUE(robo.driver()) << "a página da lista fica aberta para o usuário";
    EXPECT_EQ(caminho_atual(robo), teste::CAMINHO_EFISC_DAE);
}

// No PDF arrives: the time-out line, the list page left open for the user, no box.
TEST_F(RoboEfiscalizacaoReal, DaeListWithoutADownloadTimesOutAndLeavesThePage) {
    auto p = portal_->config();
    p.enviar_pdf = false;
    portal_->configurar(p);
    AbaFalsa aba;
    TemposRoboEfiscalizacao t = tempos();
    t.captura = 2s;
    RoboEfiscalizacao& robo = novo_robo(aba, t);
    ASSERT_NO_FATAL_FAILURE(rodar(robo, aba, valores("📊 Relação de DAEs", "2023")));
    EXPECT_EQ(aba.ui.linhas().back(), "⚠️ Tempo esgotado para o download.") << ::testing::PrintToString(aba.ui.linhas());
    EXPECT_EQ(portal_->pdfs_enviados(), 1);
    EXPECT_TRUE(aba.ui.caixas().empty());
    EXPECT_FALSE(aba.carregamento_aberto());
    EXPECT_FALSE(fs::exists(config::DAE_DIR() / "2023"));
    EXPECT_EQ(caminho_atual(robo), teste::CAMINHO_EFISC_DAE);
}

// Stop while the robot waits for the user's login: the two stop lines and the login step's own
// line; the browser is closed, the loading window too, nothing reached the portal.
TEST_F(RoboEfiscalizacaoReal, StopDuringTheLoginWait) {
    AbaFalsa aba;
    RoboEfiscalizacao& robo = novo_robo(aba);
    *flag_ = true;
    std::thread trabalhador([&] { robo.logic(valores("📊 Relação de DAEs", "2024")); });
    ASSERT_TRUE(teste::esperar_ate([&] { return aba.ui.tem_linha("⚠️ ATENÇÃO"); }));
    robo.parar_robo();
    trabalhador.join();
    Linhas linhas = aba.ui.linhas();
    ASSERT_EQ(linhas.size(), 6u) << ::testing::PrintToString(linhas);
    // The worker may see the flag before the stop has written its lines.
    Linhas ultimas(linhas.begin() + 3, linhas.end());
    std::sort(ultimas.begin(), ultimas.end());
    EXPECT_EQ(ultimas, (Linhas{"❌ Tempo limite de login atingido ou janela fechada.", "🛑 Processo interrompido e navegador fechado.",
                               "🛑 Solicitando interrupção forçada..."}));
    EXPECT_FALSE(robo.em_execucao());
    EXPECT_FALSE(robo.driver());
    EXPECT_TRUE(sem_navegador());
    EXPECT_TRUE(portal_->logins().empty());
    EXPECT_TRUE(aba.mensagens_carregamento().empty());
    robo.parar_robo();
    EXPECT_EQ(aba.ui.linhas().back(), "⚠️ Não há processo em execução no momento.");
}

// Stop pressed while the browser is still starting: the stop finds nothing to close; the run
// ends that browser once it is up instead of leaving it open, and opens no page.
TEST_F(RoboEfiscalizacaoReal, StopWhileTheBrowserStartsEndsThatBrowserOnceItIsUp) {
    AbaFalsa aba;
    RoboEfiscalizacao& robo = novo_robo(aba);
    aba.ao_logar = [&](const std::string& m) {
        if (m.rfind("Iniciando e-Fiscalização", 0) == 0) robo.parar_robo();
    };
    const auto pedidos_antes = portal_->servidor().requisicoes().size();
    *flag_ = true;
    robo.logic(valores("🏠 Página Inicial"));
    EXPECT_EQ(aba.ui.linhas(), (Linhas{"Iniciando e-Fiscalização: 🏠 Página Inicial", "⚠️ Não há processo em execução no momento."}));
    EXPECT_FALSE(robo.driver());
    EXPECT_TRUE(sem_navegador());
    EXPECT_EQ(portal_->servidor().requisicoes().size(), pedidos_antes) << "no page was opened";
}

// The user closes the browser window while the robot waits for the login: the run ends at its
// next poll with the login step's line, long before its wait would have run out.
TEST_F(RoboEfiscalizacaoReal, ClosingTheWindowDuringTheLoginWaitEndsTheRun) {
    AbaFalsa aba;
    TemposRoboEfiscalizacao t = tempos();
    t.espera = 600s;
    RoboEfiscalizacao& robo = novo_robo(aba, t);
    *flag_ = true;
    std::thread trabalhador([&] { robo.logic(valores("🏠 Página Inicial")); });
    ASSERT_TRUE(teste::esperar_ate([&] { return aba.ui.tem_linha("⚠️ ATENÇÃO"); }));
    robo.driver()->sessao().fechar_janela();
    const bool terminou = teste::esperar_ate([&] { return !robo.em_execucao(); }, 120s);
    if (!terminou) robo.parar_robo();
    trabalhador.join();
    EXPECT_TRUE(terminou);
    EXPECT_EQ(aba.ui.linhas().back(), "❌ Tempo limite de login atingido ou janela fechada.");
}

// The user closes the robot's window during a DAE export while a pop-up of the same browser stays
// open: the export's wait ends at once on the closed window (not after its limit, with the
// loading window holding the whole program meanwhile), the loading window closes and the run ends.
TEST_F(RoboEfiscalizacaoReal, ClosingTheWindowDuringTheDaeExportEndsTheRunThoughAPopUpStaysOpen) {
    auto p = portal_->config();
    p.atraso_tabela = 600s;  // the list never shows its export control
    portal_->configurar(p);
    AbaFalsa aba;
    TemposRoboEfiscalizacao t = tempos();
    t.espera = 600s;
    t.controle_pdf = 600s;
    RoboEfiscalizacao& robo = novo_robo(aba, t);
    *flag_ = true;
    std::thread trabalhador([&] { robo.logic(valores("📊 Relação de DAEs", "2024")); });
    entrar_como_usuario(robo, aba);
    const bool esperando = teste::esperar_ate([&] { return aba.ui.tem_linha("Aguardando carregamento da tabela"); });
    bool popup = false;
    if (esperando) {
        auto& s = robo.driver()->sessao();
        s.executar_script("window.open('about:blank', '_blank');");
        popup = teste::esperar_ate([&] { return s.janelas().size() == 2; });
        s.fechar_janela();
    }
    const bool terminou = teste::esperar_ate([&] { return !robo.em_execucao(); }, 120s);
    if (!terminou) robo.parar_robo();
    trabalhador.join();
    ASSERT_TRUE(esperando) << ::testing::PrintToString(aba.ui.linhas());
    EXPECT_TRUE(popup);
    EXPECT_TRUE(terminou);
    EXPECT_TRUE(aba.ui.tem_linha("Erro ao processar/exportar relatório: ")) << ::testing::PrintToString(aba.ui.linhas());
    EXPECT_FALSE(aba.carregamento_aberto());
    EXPECT_TRUE(aba.ui.caixas().empty());
}

// The login page the browser shows is not on the configured portal (here the same form under
// another origin): nothing is typed, the user is told to log in by hand.
TEST_F(RoboEfiscalizacaoReal, CredentialsAreTypedOnlyIntoTheConfiguredPortal) {
    auto p = portal_->config();
    p.redirecionar_login =
        "http://localhost:" + std::to_string(portal_->servidor().porta()) + teste::CAMINHO_EFISC_LOGIN_COPIA;
    portal_->configurar(p);
    AbaFalsa aba;
    RoboEfiscalizacao& robo = novo_robo(aba);
    *flag_ = true;
    std::thread trabalhador([&] { robo.logic(valores("🏠 Página Inicial")); });
    const bool manual = teste::esperar_ate(
        [&] { return aba.ui.tem_linha("Não foi possível preencher os dados automaticamente. Faça o login manual."); });
    std::string login = "?", senha = "?";
    if (manual) {
        auto& s = robo.driver()->sessao();
        login = s.executar_script("return document.getElementById('frmLogin:txtLogin').value;").get<std::string>();
        senha = s.executar_script("return document.getElementById('frmLogin:txtSenha').value;").get<std::string>();
    }
    robo.parar_robo();
    trabalhador.join();
    EXPECT_TRUE(manual) << ::testing::PrintToString(aba.ui.linhas());
    EXPECT_EQ(login, "");
    EXPECT_EQ(senha, "");
    EXPECT_FALSE(aba.ui.tem_linha("⚠️ ATENÇÃO"));
    EXPECT_TRUE(portal_->logins().empty());
}

}  // namespace
}  // namespace arbenta::robots::efiscalizacao
