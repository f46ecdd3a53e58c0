/*
 * Runs one NF-e spreadsheet download in the portal, from login to the filed CSV. logic() is the
 * worker's entry: it calls executar(), which opens the browser, logs in, fills in the dates and
 * hands over to baixar_e_arquivar() for the capture and the move. The run flag and the held
 * browser are shared with the stop button's thread. The flag is therefore read again between steps
 * and passed into the waits, and a cleared flag ends the run as Parado, without the failure
 * messages. logic() does the final closing for every outcome.
 */
#include "robots/sefaz/robo_nfe.h"

#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/planilha_nfe.h"
#include "robots/arquivamento.h"
#include "robots/captura.h"
#include "robots/login.h"
#include "robots/portal_nfe.h"

#include <QDate>
#include <QDateTime>

#include <cstdio>
#include <regex>
#include <stdexcept>

namespace arbenta::robots::sefaz {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// The same pages as the ReturnUrl values, but with plain slashes, because executar() opens them
// directly when the login has not led there.
constexpr const char* CONSULTA_DESTINATARIO =
    "/servicos/nfenc/Modulos/Autenticado/Restrito/NFENC_consulta_destinatario.aspx";
constexpr const char* CONSULTA_EMITENTE = "/servicos/nfenc/Modulos/Autenticado/Restrito/NFENC_consulta_emitente.aspx";
constexpr const char* SCRIPT_CENTRO = "arguments[0].scrollIntoView({block: 'center'});";
constexpr const char* MSG_CANCELADO = "Processo Cancelado pelo Usuário";
constexpr const char* MSG_FECHADO = "✓ Navegador fechado automaticamente.";

std::string dois_digitos(int n) {
    char b[8];
    std::snprintf(b, sizeof(b), "%02d", n);
    return b;
}

}  // namespace

// The whole text must match the pattern, so even a trailing space selects the current year and
// month. "5/3/2025" gives "2025", "03" and "202503". "31/02/2025" fits the pattern but is no real
// date, so with 2025 and 6 passed in the result is "2025", "06" and "202506".
PeriodoArquivo periodo_do_arquivo(const std::string& data_inicial, int ano_atual, int mes_atual) {
    int ano = ano_atual;
    int mes = mes_atual;
    std::smatch m;
    if (std::regex_match(data_inicial, m, std::regex(R"((\d{1,2})/(\d{1,2})/(\d{4}))"))) {
        const int d = std::stoi(m.str(1));
        const int mm = std::stoi(m.str(2));
        const int a = std::stoi(m.str(3));
        const std::chrono::year_month_day data{std::chrono::year(a), std::chrono::month(static_cast<unsigned>(mm)),
                                               std::chrono::day(static_cast<unsigned>(d))};
        // ok() rejects days and months that the calendar lacks, but accepts year 0, hence the
        // separate test that turns "01/01/0000" away.
        if (data.ok() && a >= 1) {
            ano = a;
            mes = mm;
        }
    }
    char b[8];
    std::snprintf(b, sizeof(b), "%04d", ano);
    PeriodoArquivo p{b, dois_digitos(mes), ""};
    p.periodo = p.ano + p.mes;
    return p;
}

RoboNfe::RoboNfe(InteracaoUsuario& interacao, std::shared_ptr<std::atomic<bool>> robo_rodando, TemposRoboNfe tempos)
    : ui_(interacao), tempos_(tempos), robo_rodando_(std::move(robo_rodando)), flag_propria_(false) {}

RoboNfe::RoboNfe(InteracaoUsuario& interacao, TemposRoboNfe tempos)
    : ui_(interacao), tempos_(tempos), robo_rodando_(std::make_shared<std::atomic<bool>>(false)), flag_propria_(true) {}

// The flag is cleared before the browser is closed. The worker's pending WebDriver call may then
// fail, and it must already see parado() so that the error counts as a stop and not as a failure.
void RoboNfe::parar_robo() {
    *robo_rodando_ = false;
    // Nothing is held while the browser is still being created. The cleared flag is then what ends
    // the run: executar() tests it once the driver is there, and logic() closes the browser.
    if (driver_.tem()) {
        ui_.log("🛑 Solicitando interrupção forçada...");
        driver_.fechar_sem_bloquear();
        ui_.log("🛑 Processo interrompido e navegador fechado.");
    } else {
        ui_.log("⚠️ Não há processo em execução no momento.");
    }
}

// For a Cancel in one of the run's own boxes, called on the worker's thread. With the flag
// cleared, the caller returns Parado and logic() adds no failure line.
void RoboNfe::cancelar() {
    *robo_rodando_ = false;
    ui_.log(MSG_CANCELADO);
    driver_.fechar();
}

void RoboNfe::rolar_ao_centro(SessaoWebDriver& s, const Elemento& e) {
    s.executar_script(SCRIPT_CENTRO, json::array({SessaoWebDriver::argumento_elemento(e)}));
}

// Sent keys are added to what a field already holds, so the old text is removed first, by keyboard
// and then by the driver's clear. The text is typed as given, without a date check.
void RoboNfe::preencher_data(SessaoWebDriver& s, const std::string& id, const std::string& texto) {
    Elemento campo = s.aguardar_presenca(css_por_id(id), tempos_.espera, robo_rodando_.get());
    rolar_ao_centro(s, campo);
    s.enviar_teclas(campo, TECLAS_SELECIONAR_TUDO);
    s.enviar_teclas(campo, TECLA_DELETE);
    s.limpar(campo);
    s.enviar_teclas(campo, texto);
}

void RoboNfe::armar() {
    armado_ = true;
    *robo_rodando_ = true;
}

void RoboNfe::logic(const ValoresExecucaoNfe& valores) {
    // A flag received from outside is never raised here. With its own flag, exchange() uses up the
    // mark left by armar(): if a stop cleared the flag between armar() and this line, it stays
    // cleared and executar() returns at once. The next run without armar() raises it again.
    if (flag_propria_ && !armado_.exchange(false)) *robo_rodando_ = true;
    driver_.retirar();  // an earlier run's browser is no longer ours
    Fim fim = Fim::Falha;
    try {
        fim = executar(valores);
    } catch (...) {
        // An exception's text is dropped here, so errors before the download step appear only as
        // the general line below.
        fim = Fim::Falha;
    }
    // A stop makes waits and calls fail too, so the failure is reported only while the flag is
    // still up.
    if (fim == Fim::Falha && !parado()) {
        ui_.log("❌ Falha ao carregar os dados da navegação.");
        try {
            driver_.fechar();
        } catch (const std::exception&) {
        }
        ui_.log(MSG_FECHADO);
    }
    // Whatever way the run ended: a browser still held is closed (also one that came up after
    // a stop), the flag cleared and the browser forgotten.
    driver_.fechar();
    *robo_rodando_ = false;
}

RoboNfe::Fim RoboNfe::executar(const ValoresExecucaoNfe& v) {
    if (parado()) return Fim::Parado;  // stopped before the run got going
    ui_.log("Iniciando Robô SEFAZ...");
    const QDate hoje = QDate::currentDate();
    const PeriodoArquivo p = periodo_do_arquivo(v.data_inicial, hoje.year(), hoje.month());
    // Any text other than TIPO_DESTINATARIO counts as issuer, for the folder and the page alike.
    const bool destinatario = v.tipo == TIPO_DESTINATARIO;
    const fs::path temp = config::TEMP_DIR();
    // For a recipient run starting on 01/05/2025 this is Destinatário/2025/05 under the download
    // root.
    const fs::path destino = config::DOWNLOAD_ROOT() / caminho_utf8(destinatario ? TIPO_DESTINATARIO : TIPO_EMITENTE) /
                             p.ano / p.mes;
    fs::create_directories(temp);
    fs::create_directories(destino);

    OpcoesNavegador opcoes = opcoes_nfe(temp);
    opcoes.espera = tempos_.espera;
    opcoes.argumentos_extras = argumentos_extras_navegador;
    driver_.definir(criar_driver(opcoes, *v.configuracoes));
    auto navegador = driver_.obter();
    // The local shared pointer keeps the browser object alive for the reference s, even if the
    // stop button's thread empties the holder meanwhile. It is null when a stop has already done
    // so.
    if (!navegador || parado()) return Fim::Parado;
    SessaoWebDriver& s = navegador->sessao();

    const std::string host = v.configuracoes->host(HOST_NFE);
    s.abrir(montar_url(host, std::string(CAMINHO_LOGIN_NFE) + "?ReturnUrl=" +
                                 (destinatario ? RETORNO_DESTINATARIO_NFE : RETORNO_EMITENTE_NFE)));
    if (parado()) return Fim::Parado;

    TemposLogin tl;
    tl.campo = tempos_.espera;
    fazer_login(s, VarianteLogin::Nfe, {campo(v.empresa, "usuario"), campo(v.empresa, "senha"), host}, ui_,
                robo_rodando_.get(), tl);
    if (parado()) return Fim::Parado;

    // The worker waits here while the user solves the captcha. The user is told not to press
    // Entrar because clicar_login_nfe() does it afterwards.
    if (!ui_.perguntar_ok_cancelar(
            "Login", "1. Resolva Captcha\n2. Cancele certificado\n3. NÃO clique Entrar\n4. Clique OK aqui")) {
        cancelar();
        return Fim::Parado;
    }
    if (parado()) return Fim::Parado;

    clicar_login_nfe(s, robo_rodando_.get(), tempos_.espera);
    if (parado()) return Fim::Parado;

    const std::string url = s.url_atual();
    // The address shows whether the login led to the wanted consultation. If the word for the kind
    // is missing from it, the page is opened directly, now with the session logged in.
    if ((destinatario && url.find("destinatario") == std::string::npos) ||
        (!destinatario && url.find("emitente") == std::string::npos)) {
        s.abrir(montar_url(host, destinatario ? CONSULTA_DESTINATARIO : CONSULTA_EMITENTE));
    }
    if (parado()) return Fim::Parado;

    Elemento filtro = s.aguardar_clicavel(css_por_id("rbt_filtro3"), tempos_.espera, robo_rodando_.get());
    rolar_ao_centro(s, filtro);
    s.clicar(filtro);
    pausar(tempos_.pausa_filtro, robo_rodando_.get());
    preencher_data(s, "txtPeriodoInicial", v.data_inicial);
    preencher_data(s, "txtPeriodoFinal", v.data_final);

    if (parado()) return Fim::Parado;
    if (!ui_.perguntar_ok_cancelar("Captcha", "Digite o captcha e clique OK")) {
        cancelar();
        return Fim::Parado;
    }
    return baixar_e_arquivar(s, v, p, temp, destino);
}

// Exceptions end here, as Parado after a stop and otherwise as Falha. Ok means that a file was
// filed, even an empty one.
RoboNfe::Fim RoboNfe::baixar_e_arquivar(SessaoWebDriver& s, const ValoresExecucaoNfe& v, const PeriodoArquivo& p,
                                         const fs::path& temp, const fs::path& destino) {
    try {
        Elemento aplicar = s.por_id("AplicarFiltro");
        rolar_ao_centro(s, aplicar);
        s.clicar(aplicar);
        Elemento gerar = s.aguardar_clicavel(css_por_id("btn_GerarPlanilha"), tempos_.espera, robo_rodando_.get());
        rolar_ao_centro(s, gerar);
        // The names must be noted before the click, or a quick download would count as an old file
        // and never be captured.
        const auto anteriores = anotar_nomes(temp);
        s.clicar(gerar);
        ui_.log("Aguardando download do CSV...");

        OpcoesCaptura oc;
        oc.limite = tempos_.captura;
        oc.intervalo = tempos_.intervalo_captura;
        const auto r = aguardar_download(temp, RegraCaptura::Nfe, anteriores, robo_rodando_.get(), oc);
        if (r.interrompido) return Fim::Parado;
        // The time-out has its own box, and Falha then makes logic() log the failure and close the
        // browser.
        if (!r.arquivo) {
            ui_.mostrar_caixa(TipoCaixa::Aviso, "Aviso", "O tempo limite para download expirou.");
            return Fim::Falha;
        }

        const std::string hora = QDateTime::currentDateTime().toString(QStringLiteral("HHmmss")).toStdString();
        const std::string nome = montar_nome_planilha_nfe(somente_digitos(campo(v.empresa, "cnpj")), p.periodo, hora,
                                                          extensao_segura(nome_arquivo_utf8(*r.arquivo)));
        const fs::path alvo = destino / caminho_utf8(nome);
        // Read before the move, since afterwards the file is no longer at this path.
        const bool vazio = arquivo_vazio(*r.arquivo);
        mover_sem_substituir(*r.arquivo, alvo);
        ui_.log("Salvo em: " + caminho_exibido(alvo));
        // The kind as the folder was named, so that the text names the folder used.
        const std::string tipo = v.tipo == TIPO_DESTINATARIO ? TIPO_DESTINATARIO : TIPO_EMITENTE;
        const std::string onde =
            "Salvo em " + caminho_exibido(fs::path("Downloads") / caminho_utf8(tipo) / caminho_utf8(p.ano) / caminho_utf8(p.mes));
        if (vazio) {
            // An empty spreadsheet is filed but not reported as a success.
            ui_.mostrar_caixa(TipoCaixa::Aviso, "Aviso", texto_arquivo_vazio(nome) + "\n" + onde);
        } else {
            ui_.mostrar_caixa(TipoCaixa::Info, "Sucesso", onde);
        }
    } catch (const std::exception& e) {
        ui_.log(std::string("Erro ao gerar CSV: ") + e.what());
        return parado() ? Fim::Parado : Fim::Falha;
    }
    if (!parado()) {
        ui_.log("Download concluído. Fechando navegador...");
        // No flag is passed, so a stop does not shorten this pause.
        pausar(tempos_.pausa_fechar, nullptr);
        try {
            // Taking the browser out of the holder leaves nothing for logic() to close again. An
            // error while closing is only logged, because the spreadsheet is already filed and the
            // run still counts as Ok.
            auto n = driver_.retirar();
            if (n) n->fechar();
            ui_.log(MSG_FECHADO);
        } catch (const std::exception& e) {
            ui_.log(std::string("Erro ao fechar navegador: ") + e.what());
        }
    }
    return Fim::Ok;
}

}  // namespace arbenta::robots::sefaz
