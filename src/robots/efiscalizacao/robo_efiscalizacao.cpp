/*
 * Takes one browser session on the e-Fiscalização portal from the login page to the destination
 * picked in the tab, and for a DAE list on to the exported PDF filed in its year's folder. logic()
 * is the entry on the worker thread: it wraps executar(), which logs in, waits for the user's
 * captcha and hands over to the report steps or to the plain pages. parar_robo() may come from the
 * UI thread at any moment, and the two meet in the running flag, which the waits and pauses are
 * given, and in driver_, which holds the browser. A run that fails or finishes normally leaves the
 * browser open for the user, except after a DAE list has been filed.
 */
#include "robots/efiscalizacao/robo_efiscalizacao.h"

#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/tempo_local.h"
#include "robots/arquivamento.h"
#include "robots/captura.h"
#include "robots/efiscalizacao/regras_efiscalizacao.h"

#include <filesystem>
#include <stdexcept>

namespace arbenta::robots::efiscalizacao {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// element.click() runs inside the page, so it works on an element that is covered, scrolled away
// or in a minimised window, where a WebDriver click could be refused.
constexpr const char* SCRIPT_CLICAR = "arguments[0].click();";
constexpr const char* SCRIPT_ROLAR_AO_TOPO = "arguments[0].scrollIntoView(true);";
// Setting "value" from a script fires no event by itself. The blur is sent by hand because the
// portal's own check of a field starts there.
constexpr const char* SCRIPT_PREENCHER =
    "arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('blur'));";
constexpr const char* SCRIPT_LIMPAR_E_PREENCHER =
    "arguments[0].value = ''; arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('blur'));";

// The PDF export control: the first element whose first own text node, or whose "value"
// attribute, holds "exportar pdf" once A-Z are lowered (XPath 1.0 reads text() as the first one).
constexpr const char* XPATH_EXPORTAR_PDF =
    "//*[contains(translate(text(), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'), 'exportar pdf')"
    " or contains(translate(@value, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'), 'exportar pdf')]";

// The inconsistency query, through the portal's menus; each clicked as a user would.
constexpr const char* XPATH_CONTROLE_ACESSO = "//a[contains(., 'Controle de Acesso')]";
// contains(., ...) reads the whole text of the link, nested elements included, so an icon or span
// inside it does not hide the match.
constexpr const char* XPATH_FISCALIZACAO = "//a[contains(., 'Fiscalização')]";
constexpr const char* XPATH_CONTRIBUINTE = "//a[contains(., 'Contribuinte')]";
constexpr const char* XPATH_CONSULTA_INCONSISTENCIAS = "//a[contains(., 'Consulta de Inconsistências')]";
// The union covers both forms of the control; matches come in document order, not links first.
constexpr const char* XPATH_PESQUISAR = "//a[contains(., 'Pesquisar')] | //button[contains(., 'Pesquisar')]";

constexpr const char* LINHA_SEM_PROCESSO = "⚠️ Não há processo em execução no momento.";


}  // namespace

// The tab object is held by reference and must outlive the robot; the flag is shared with whoever
// started the run. The code below only lowers the flag, so it must already be up when logic() is
// called, or executar() returns at its first check.
RoboEfiscalizacao::RoboEfiscalizacao(AbaEfiscalizacao& aba, std::shared_ptr<std::atomic<bool>> robo_rodando,
                                     TemposRoboEfiscalizacao tempos)
    : aba_(aba), robo_rodando_(std::move(robo_rodando)), tempos_(tempos) {}

// The flag goes down before the browser is taken. A worker that is only now storing its browser
// then finds the flag down and closes it itself; in the opposite order both sides could miss it.
void RoboEfiscalizacao::parar_robo() {
    *robo_rodando_ = false;
    if (auto n = driver_.retirar()) {
        log("🛑 Solicitando interrupção forçada...");
        // The stop comes from the UI thread, which must not hang while the browser shuts down.
        n->fechar_sem_bloquear();
        log("🛑 Processo interrompido e navegador fechado.");
    } else {
        log(LINHA_SEM_PROCESSO);
    }
    // Also runs when no browser was held, since the loading window can be open without one; with
    // none open the call does nothing.
    aba_.fechar_carregamento();
}

// Gives up the reference without closing the window, unlike parar_robo(), which takes the same
// reference in order to close it.
void RoboEfiscalizacao::soltar_navegador() {
    if (auto n = driver_.retirar()) n->soltar();
}

// Catches everything, because an exception leaving the worker thread would end the program.
void RoboEfiscalizacao::logic(const ValoresEfiscalizacao& valores) {
    // A browser an earlier run of this object left open stays open, but is no longer held.
    soltar_navegador();
    // An empty text means the run did not fail, which is why a failure whose what() is empty is
    // given a text of its own.
    std::string erro;
    try {
        executar(valores);
    } catch (const std::exception& e) {
        erro = e.what();
        if (erro.empty()) erro = "falha sem descrição";
    } catch (...) {
        erro = "falha sem descrição";
    }
    // After a stop, failures are the expected result of the browser being closed under the run, so
    // they are not reported.
    if (!erro.empty() && !parado()) {
        aba_.fechar_carregamento();
        log("Erro/Interrupção: " + erro);
        // Only looked at, not taken out: the browser stays held, so a later stop can still close
        // it. The maximise may fail because the browser itself is what broke, and that failure is
        // dropped.
        if (auto n = driver_.obter()) {
            try {
                n->sessao().maximizar();
            } catch (const std::exception&) {
            }
        }
    }
    // Whatever way the run ended; the browser stays open and held.
    aba_.fechar_carregamento();
    *robo_rodando_ = false;
}

void RoboEfiscalizacao::executar(const ValoresEfiscalizacao& v) {
    if (parado()) return;  // stopped before the worker got going
    const std::string& destino = v.destino;
    log("Iniciando e-Fiscalização: " + destino);
    const bool dae = execucao_dae(destino);
    const std::string host = v.configuracoes->host(HOST_EFISCALIZACAO);

    OpcoesNavegador opcoes;
    if (dae) {
        // _processar_relacao_daes() builds the same path to watch for the PDF. The two must stay
        // equal, or the download lands in a folder nobody watches.
        const fs::path dae_dir = fs::absolute(config::DAE_DIR());
        fs::create_directories(dae_dir);
        opcoes = opcoes_efiscalizacao_dae(dae_dir);
    } else {
        opcoes = opcoes_efiscalizacao();
    }
    opcoes.espera = tempos_.espera;
    opcoes.argumentos_extras = argumentos_extras_navegador;
    auto navegador = criar_driver(opcoes, *v.configuracoes);
    // Stored before the flag is read again, the mirror of the order in parar_robo(): whichever
    // thread is first, one of them sees the browser and closes it.
    driver_.definir(navegador);
    if (parado()) {
        // Stopped while the browser was starting: the stop found nothing to close, so this run
        // ends the browser itself now that it is up.
        driver_.fechar();
        return;
    }
    SessaoWebDriver& s = navegador->sessao();

    s.abrir(montar_url(host, CAMINHO_LOGIN));
    if (parado()) return;

    // Swallows its own failures, so the check after it is what ends a run stopped during the
    // login.
    preencher_login(s, v, host);
    if (parado()) return;

    // The user solves the captcha and presses the portal's own button; the report menu marks
    // the login as done.
    try {
        // The limit is tempos_.espera, the same one the ordinary element waits use, so shortening
        // it also shortens the time the user has to solve the captcha.
        aguardar_link(s, "Relat");
    } catch (const std::exception&) {
        log("❌ Tempo limite de login atingido ou janela fechada.");
        aba_.fechar_carregamento();
        return;
    }
    log("✅ Login concluído com sucesso!");
    if (dae) {
        // Asked only now, so a change of the check box during the login still counts, and the
        // window stays visible for the captcha. Other destinations end in a page meant for the
        // user and are not minimised.
        if (aba_.minimizar_pos_login()) {
            log("🌑 Minimizando o navegador para processamento em 2º plano...");
            s.minimizar();
        }
        aba_.mostrar_carregamento("Preparando download do DAE...");
    } else {
        log("✅ Navegando para: " + destino + "...");
    }
    if (parado()) return;

    // The "📊" in the destination's text alone decides the route: a text that names a report but
    // lacks the mark goes to abrir_outro_destino().
    if (contem(destino, "📊")) {
        abrir_relatorio(s, v);
    } else {
        abrir_outro_destino(s, destino, host);
    }
}

// A failure here does not end the run: the user can type the login by hand while executar() goes
// on to wait for the report menu.
void RoboEfiscalizacao::preencher_login(SessaoWebDriver& s, const ValoresEfiscalizacao& v, const std::string& host) {
    log("Inserindo usuário e senha...");
    try {
        const Elemento login =
            s.aguardar_presenca(css_por_id("frmLogin:txtLogin"), tempos_.campo_login, robo_rodando_.get());
        // The company's login goes only into the configured portal's own page (a field found in
        // this document goes stale if the page moves on after the check).
        if (!endereco_no_host(s.url_atual(), host)) throw std::runtime_error("a página não é do portal configurado");
        s.enviar_teclas(login, campo(v.empresa, "usuario"));
        const Elemento senha = s.encontrar(Localizador::Css, "input[type='password']");
        s.enviar_teclas(senha, campo(v.empresa, "senha"));
        log("⚠️ ATENÇÃO: Digite o CAPTCHA no navegador e clique em 'Entrar'!");
    } catch (const std::exception&) {
        log("Não foi possível preencher os dados automaticamente. Faça o login manual.");
    }
}

void RoboEfiscalizacao::abrir_relatorio(SessaoWebDriver& s, const ValoresEfiscalizacao& v) {
    const std::string& destino = v.destino;
    log("Navegando até: " + destino + "...");
    try {
        // The first click opens the menu, and the pause gives it time to unfold before the
        // report's link is looked for.
        clicar_por_script(s, aguardar_link(s, "Relat"));
        pausa(milliseconds(1000));
        const auto link = link_relatorio(destino);
        // Thrown into the catch below, so a destination without a report link ends like a failed
        // click: a log line and the window handed to the user.
        if (!link) throw std::runtime_error("o destino não é um relatório do menu");
        clicar_por_script(s, aguardar_link(s, *link));
    } catch (const std::exception&) {
        log("⚠️ Erro ao clicar no menu. Maximize o navegador e tente manualmente.");
        // A DAE run may have been minimised after the login, so the window has to come back before
        // the user can continue by hand.
        maximizar(s);
        aba_.fechar_carregamento();
        return;
    }
    pausa(milliseconds(3000));
    const std::string cnpj = campo(v.empresa, "cnpj");
    if (contem(destino, "Resumo Fiscal")) {
        _processar_resumo_fiscal(s, cnpj);
    } else if (contem(destino, "Extrato de Débitos")) {
        _processar_extrato_debitos(s);
    } else if (execucao_dae(destino)) {
        if (v.ano.empty()) {
            maximizar(s);  // the page "DAE Anual" opened is left to the user
        } else {
            _processar_relacao_daes(s, v.ano, cnpj);
        }
    }
}

void RoboEfiscalizacao::abrir_outro_destino(SessaoWebDriver& s, const std::string& destino, const std::string& host) {
    if (contem(destino, "Mensagens DTE")) {
        s.abrir(montar_url(host, CAMINHO_CAIXA_MENSAGENS));
        log("✅ Acessando Caixa de Mensagens DTE...");
    } else if (contem(destino, "Credenciamento")) {
        s.abrir(montar_url(host, CAMINHO_CREDENCIAMENTO));
        log("✅ Acessando Alteração de Credenciamento...");
    } else if (contem(destino, "Inconsistências")) {
        caminho_inconsistencias(s);
    } else if (contem(destino, "Página Inicial")) {
        // Needs no navigation: the page the login led to is left as it is.
        log("✅ Página inicial acessada.");
    }
    // A stopped run closed its browser: it is not ready for anything.
    if (parado()) return;
    maximizar(s);
    log("✅ " + destino + " acessado. Navegador pronto para uso.");
}

void RoboEfiscalizacao::caminho_inconsistencias(SessaoWebDriver& s) {
    // These are real WebDriver clicks, so each waits until its element is clickable; the script
    // clicks elsewhere wait only for presence.
    auto clicar = [&](const char* xpath) {
        s.clicar(s.aguardar_clicavel(Localizador::XPath, xpath, tempos_.espera, robo_rodando_.get()));
    };
    // The first step that fails skips the rest of the menu path. The exception stays here, so the
    // caller still maximises the window.
    try {
        clicar(XPATH_CONTROLE_ACESSO);
        clicar(XPATH_FISCALIZACAO);
        pausa(milliseconds(2000));
        clicar(XPATH_CONTRIBUINTE);
        clicar(XPATH_CONSULTA_INCONSISTENCIAS);
        pausa(milliseconds(3000));
        clicar(XPATH_PESQUISAR);
        log("✅ Consulta de Inconsistências acionada!");
    } catch (const std::exception& e) {
        log(std::string("⚠️ Erro na navegação para Inconsistências: ") + e.what());
    }
}

void RoboEfiscalizacao::_processar_resumo_fiscal(SessaoWebDriver& s, const std::string& cnpj_destino) {
    log("Preenchendo o sufixo do CNPJ (filial e dígitos verificadores)...");
    const auto sufixo = sufixo_cnpj(cnpj_destino);
    if (!sufixo) {
        log("❌ CNPJ inválido para extração do sufixo.");
        maximizar(s);
        return;
    }
    // Example: 12.345.678/0001-95 leaves the digits 12345678000195, digits 9 to 14 are "000195",
    // and the field receives "0001-95".
    const std::string escrito = sufixo_formatado(*sufixo);
    log("Sufixo extraído: " + escrito);
    try {
        preencher_por_script(s, aguardar_id(s, "form:cnpjSufixo"), escrito, true);
        pausa(milliseconds(1500));
        log("Aguardando validação do CNPJ e habilitação do botão Pesquisar...");
        // Presence is enough, as the button is in the page while still disabled. The wait below
        // goes on while opacity is, say, "0.5", or is "1" with pointer-events "none".
        const Elemento botao = aguardar_id(s, "form:btnPesquisar");
        // The portal checks the CNPJ on the blur and only then enables the button.
        s.aguardar([&] { return botao_habilitado(s.valor_css(botao, "opacity"), s.valor_css(botao, "pointer-events")); },
                   tempos_.espera, robo_rodando_.get(), "o botão Pesquisar habilitado");
        log("✅ Botão Pesquisar habilitado. Clicando...");
        clicar_por_script(s, botao);
        log("✅ Pesquisa disparada com sucesso!");
        maximizar(s);
    } catch (const std::exception& e) {
        log(std::string("Erro ao preencher Resumo Fiscal: ") + e.what());
        maximizar(s);
    }
}

// There is no form to fill in: the menu link has already opened the page, and the window is handed
// to the user.
void RoboEfiscalizacao::_processar_extrato_debitos(SessaoWebDriver& s) {
    log("✅ Acesso realizado à tela de Extrato de Débitos.");
    maximizar(s);
}

void RoboEfiscalizacao::_processar_relacao_daes(SessaoWebDriver& s, const std::string& ano,
                                                const std::string& cnpj_destino) {
    const fs::path pasta_download = fs::absolute(config::DAE_DIR());
    ResultadoCaptura captura;
    // Tells apart the two ways of reaching the end of the method: nothing arrived in time, or an
    // empty file arrived and was already reported.
    bool veio_vazio = false;
    try {
        aba_.atualizar_carregamento("Preenchendo o CNPJ e o Ano...");
        log("Preenchendo o CNPJ/Ano...");
        // A CNPJ without 14 digits skips this field and the search goes on with the year alone.
        // This form takes the bare six digits, "000195", without the hyphen the fiscal summary
        // uses.
        if (const auto sufixo = sufixo_cnpj(cnpj_destino)) {
            preencher_por_script(s, aguardar_id(s, "form:cnpjSufixo"), *sufixo, false);
            pausa(milliseconds(1000));
        }
        preencher_por_script(s, aguardar_id(s, "form:anoPesquisa"), ano, false);
        pausa(milliseconds(1500));

        aba_.atualizar_carregamento("Buscando dados na SEFAZ...");
        log("Disparando pesquisa...");
        clicar_por_script(s, aguardar_id(s, "form:btnPesquisar"));

        aba_.atualizar_carregamento("Aguardando carregamento da tabela...");
        log("Aguardando carregamento da tabela de resultados...");
        // Must come before the export click: the names already in the folder are what lets the
        // wait tell the new PDF from older files.
        const auto anteriores = anotar_nomes(pasta_download);
        const Elemento controle =
            s.aguardar_presenca(Localizador::XPath, XPATH_EXPORTAR_PDF, tempos_.controle_pdf, robo_rodando_.get());

        aba_.atualizar_carregamento("Gerando e baixando o PDF...");
        log("Realizando o download em segundo plano...");
        s.executar_script(SCRIPT_ROLAR_AO_TOPO, json::array({SessaoWebDriver::argumento_elemento(controle)}));
        pausa(milliseconds(1000));
        clicar_por_script(s, controle);

        OpcoesCaptura oc;
        oc.limite = tempos_.captura;
        oc.intervalo = tempos_.intervalo_captura;
        // Three outcomes: interrompido when stopped, arquivo set when a PDF came, and neither when
        // the limit ran out, which falls through to the end of the method.
        captura = aguardar_download(pasta_download, RegraCaptura::Dae, anteriores, robo_rodando_.get(), oc);
        if (captura.interrompido) return;  // stopped: the run's last step closes the loading window
        // Closed before the message boxes below, which wait for the user and should not share the
        // screen with a loading window.
        aba_.fechar_carregamento();

        if (captura.arquivo) {
            const fs::path pasta = pasta_ano_dae(pasta_download, ano);
            fs::create_directories(pasta);
            // For that same CNPJ and the year 2024 the name is "12345678000195_2024_", the time
            // stamp and ".pdf", inside the folder "2024". The stamp keeps exports of different
            // seconds apart.
            const std::string nome =
                nome_arquivo_dae(somente_digitos(cnpj_destino), ano, formatar_hora_local("%Y%m%d_%H%M%S"));
            const fs::path final_ = pasta / caminho_utf8(nome);
            // Read before the move, since afterwards the file is no longer at this path.
            const bool vazio = arquivo_vazio(*captura.arquivo);
            mover_sem_substituir(*captura.arquivo, final_);
            if (!vazio) {
                log("✅ Download concluído e organizado com sucesso!");
                pausa(milliseconds(500));
                // Waits until the user closes the box, so the browser is closed only after that.
                aba_.interacao().mostrar_caixa(TipoCaixa::Info, "Sucesso",
                                               "Relatório salvo com sucesso em:\n" + caminho_exibido(fs::absolute(final_)));
                // The list is filed: this browser has done its job (a stop may have closed it already).
                driver_.fechar();
                return;
            }
            // Filed as it came, but not a list: the page stays for the user to export again.
            log("⚠️ " + texto_arquivo_vazio(nome));
            aba_.interacao().mostrar_caixa(TipoCaixa::Aviso, "Aviso",
                                           texto_arquivo_vazio(nome) + "\nSalvo em:\n" + caminho_exibido(fs::absolute(final_)));
            veio_vazio = true;
        }
    } catch (const std::exception& e) {
        aba_.fechar_carregamento();
        log(std::string("Erro ao processar/exportar relatório: ") + e.what());
        maximizar(s);
        return;
    }
    // No PDF within the limit, or an empty one: the list page stays for the user, who can export
    // it by hand.
    if (!veio_vazio) log("⚠️ Tempo esgotado para o download.");
    // Brings back a window minimised after the login; without it the user would not see the list
    // to export.
    maximizar(s);
}

// Matches part of a link's visible text and waits for presence only. The flag goes along so that a
// stop can end the wait.
Elemento RoboEfiscalizacao::aguardar_link(SessaoWebDriver& s, const std::string& fragmento) {
    return s.aguardar_presenca(Localizador::TextoParcialLink, fragmento, tempos_.espera, robo_rodando_.get());
}

// The portal's ids hold a colon, as in "form:anoPesquisa", which plain CSS would read as the start
// of a pseudo-class; css_por_id() builds the selector from the id.
Elemento RoboEfiscalizacao::aguardar_id(SessaoWebDriver& s, const std::string& id) {
    return s.aguardar_presenca(css_por_id(id), tempos_.espera, robo_rodando_.get());
}

void RoboEfiscalizacao::clicar_por_script(SessaoWebDriver& s, const Elemento& e) {
    s.executar_script(SCRIPT_CLICAR, json::array({SessaoWebDriver::argumento_elemento(e)}));
}

// The value travels as a script argument and is not pasted into the script's text, so quotes or
// backslashes in it cannot break the script.
void RoboEfiscalizacao::preencher_por_script(SessaoWebDriver& s, const Elemento& alvo, const std::string& valor,
                                             bool limpar_antes) {
    s.executar_script(limpar_antes ? SCRIPT_LIMPAR_E_PREENCHER : SCRIPT_PREENCHER,
                      json::array({SessaoWebDriver::argumento_elemento(alvo), valor}));
}

// After a stop the browser is closed or closing, so the command is skipped instead of failing.
void RoboEfiscalizacao::maximizar(SessaoWebDriver& s) {
    if (!parado()) s.maximizar();
}

// Scales the fixed pauses only, not the time limits in tempos_. With a scale of 0.25, 3000 ms
// become 750; fractions are cut, so 1500 ms at 0.001 give 1 ms. It returns nothing about a stop,
// so callers rely on the next wait or check to notice one.
void RoboEfiscalizacao::pausa(milliseconds base) {
    const double ms = static_cast<double>(base.count()) * tempos_.escala_pausas;
    pausar(milliseconds(static_cast<milliseconds::rep>(ms)), robo_rodando_.get());
}

}  // namespace arbenta::robots::efiscalizacao
