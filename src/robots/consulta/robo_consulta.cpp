/*
 * Looks up NF-e access keys in a browser on the portal, one at a time or as a batch, with the user
 * solving the CAPTCHA. logic and logic_lote store the run's values, start the browser and log in
 * once, then pass keys to processar_chave, which opens the key page, waits for the user, opens the
 * detailed view and extracts the events. The profile's texts and rules steer these steps, so the
 * same code serves the MDF-e and CT-e tabs. The shared run flag is tested between steps, and
 * results go to the tab.
 */
#include "robots/consulta/robo_consulta.h"

#include "core/consulta/formato_relatorio.h"
#include "core/consulta/lote_consulta.h"
#include "core/consulta/modelo_texto.h"
#include "core/consulta/regras_mdfe.h"
#include "core/consulta/relatorios_lote.h"
#include "core/consulta/texto_resultado.h"
#include "core/texto.h"
#include "robots/consulta/extracao_cte.h"
#include "robots/portal_nfe.h"

#include <chrono>
#include <optional>
#include <utility>

namespace arbenta::robots::consulta {

namespace nucleo = ::arbenta::consulta;
using nucleo::ResultadoChave;
using std::chrono::steady_clock;

namespace {

// The placeholders are filled by posicao_total: entry 2 of 5 ends in "CAPTCHA 2/5".
constexpr const char* ETAPA_CAPTCHA = "Consulta da chave / CAPTCHA {posicao}/{total}";
constexpr const char* ETAPA_DETALHADA = "NF-e Detalhada";
constexpr const char* ETAPA_RELOGIN = "Relogin";
// The MDF-e batch keeps this much of the oldest event's text in its log line.
constexpr std::size_t CARACTERES_EVENTO_LOG = 50;

// The product is cut towards zero, not rounded: 25 ms at a factor of 0.5 gives 12 ms.
milliseconds escalar(milliseconds m, double fator) {
    return milliseconds(static_cast<milliseconds::rep>(static_cast<double>(m.count()) * fator));
}

std::string posicao_total(std::string_view modelo, std::size_t posicao, std::size_t total) {
    const std::string p = std::to_string(posicao), t = std::to_string(total);
    return nucleo::preencher_modelo(modelo, {{"{posicao}", p}, {"{total}", t}});
}

bool contem_login(const std::string& texto) { return minusculas(texto).find("login") != std::string::npos; }

}  // namespace

// Scales the fixed pauses on a copy and leaves the limits as they are: page loading, the key
// field, the wait for the user and its polling interval. A small factor thus speeds up a run
// without making slow pages time out sooner.
TemposConsulta TemposConsulta::com_pausas_escaladas(double fator) const {
    TemposConsulta t = *this;
    for (milliseconds* m : {&t.pausa_pagina, &t.pausa_resultado, &t.pausa_rolagem, &t.pausa_detalhada, &t.pausa_relogin,
                            &t.pausa_entre_chaves, &t.login.pausa_apos_clique, &t.extracao.pausa_inicial,
                            &t.extracao.pausa_clique, &t.extracao.pausa_nova_janela, &t.extracao.pausa_voltar}) {
        *m = escalar(*m, fator);
    }
    return t;
}

// The tab is kept by reference and must outlive the robot. regras_ is read from perfil_, so
// perfil_ has to stay declared before it in the class.
RoboConsulta::RoboConsulta(nucleo::AbaConsulta& aba, std::shared_ptr<std::atomic<bool>> robo_rodando,
                           AjustesRoboConsulta ajustes)
    : aba_(aba), perfil_(aba.perfil()), regras_(perfil_.regras), robo_rodando_(std::move(robo_rodando)),
      ajustes_(std::move(ajustes)) {}

bool RoboConsulta::fechar_navegador(bool sem_bloquear) {
    return sem_bloquear ? driver_.fechar_sem_bloquear() : driver_.fechar();
}

// An empty text logs nothing, so a profile drops a line by leaving its text empty.
void RoboConsulta::linha(std::string_view texto) {
    if (!texto.empty()) ui().log(std::string(texto));
}

// Logs a text of several lines as one message per line.
void RoboConsulta::linhas(std::string_view texto) {
    if (texto.empty()) return;
    for (const std::string& l : nucleo::dividir_linhas(texto)) ui().log(l);
}

// A title between two rules; quebra_antes: the first rule's message opens with a line break.
void RoboConsulta::regua_titulo(std::string_view titulo, bool quebra_antes) {
    const std::string regua(nucleo::REGUA_IGUAL);
    ui().log(quebra_antes ? "\n" + regua : regua);
    linha(titulo);
    ui().log(regua);
}

// A key's heading: its title and "CHAVE: {chave}" between two rules.
void RoboConsulta::cabecalho_chave(std::string_view titulo, const std::string& chave, bool quebra_antes) {
    const std::string regua(nucleo::REGUA_IGUAL);
    ui().log(quebra_antes ? "\n" + regua : regua);
    linha(titulo);
    ui().log("CHAVE: " + chave);
    ui().log(regua);
}

// Under erro_geral_so_rodando an exception that surfaces after a stop is dropped without a line,
// as the stop itself may have caused it by closing the browser.
void RoboConsulta::falha_geral(std::string_view prefixo, const std::exception& e) {
    if (regras_.execucoes.erro_geral_so_rodando && !rodando()) return;
    ui().log(std::string(prefixo) + e.what());
}

// Has to come before the login and the reports: credenciais and the report calls in executar_lote
// read the company from valores_.
void RoboConsulta::preparar_execucao(const nucleo::ValoresConsulta& valores) {
    valores_ = valores;
}

Credenciais RoboConsulta::credenciais() const {
    return {campo(valores_.empresa, "usuario"), campo(valores_.empresa, "senha"), config().host(HOST_NFE)};
}

// Serves both the first login of a run and the one in the middle of a key, when the detailed view
// leads back to the login page.
bool RoboConsulta::relogar(SessaoWebDriver& s) {
    const VarianteLogin variante = perfil_.perfil == nucleo::Perfil::Mdfe ? VarianteLogin::Mdfe : VarianteLogin::Cte;
    return fazer_login(s, variante, credenciais(), ui(), robo_rodando_.get(), ajustes_.tempos.login);
}

// ---- the login of a run ---------------------------------------------------------------------

bool RoboConsulta::iniciar_navegador_e_login() {
    // False means that no key can be looked up: the run was stopped during the start, the login
    // was refused or something threw. Exceptions end here as a log line, so callers need only test
    // the result.
    const TemposConsulta& t = ajustes_.tempos;
    linha(perfil_.log_abrindo_navegador);
    try {
        OpcoesNavegador opcoes = opcoes_consulta_mdfe_cte();
        opcoes.argumentos_extras = ajustes_.argumentos_extras_navegador;
        // A factory given in the settings takes the place of criar_driver; both receive the same
        // options.
        navegador_ = ajustes_.criar_navegador ? ajustes_.criar_navegador(opcoes) : criar_driver(opcoes, config());
        // From here on fechar_navegador can reach the browser. The order matters: a stop that came
        // earlier is caught by the flag test just below, a later one finds the browser in driver_.
        // Testing first would leave a gap in which the stop has no browser to close.
        driver_.definir(navegador_);
        if (!rodando()) {
            // Stopped while the browser was starting: it goes at once, not at the run's end.
            driver_.fechar();
            return false;
        }
        SessaoWebDriver& s = navegador_->sessao();
        s.maximizar();
        linha(perfil_.log_acessando_login);
        // ReturnUrl names the portal page to go to once the login is accepted.
        s.abrir(montar_url(config().host(HOST_NFE),
                           std::string(CAMINHO_LOGIN_NFE) + "?ReturnUrl=" + RETORNO_DESTINATARIO_NFE));
        pausar(t.pausa_pagina, robo_rodando_.get());
        aguardar_pagina_carregar(s, t.carregamento, robo_rodando_.get());
        if (!relogar(s)) {
            linha(perfil_.log_login_falhou);
            return false;
        }
        linha(perfil_.log_navegador_pronto);
        return true;
    } catch (const std::exception& e) {
        ui().log(std::string(perfil_.erro_iniciar_navegador) + e.what());
        return false;
    }
}

// ---- one key --------------------------------------------------------------------------------

void RoboConsulta::aplicar_visibilidade_etapa(const std::string& nome_etapa, bool invisivel, bool forcar_visivel) {
    // The window is a convenience to the step, so a browser that refuses to be resized costs a log
    // line and the key goes on. Without a browser nothing happens.
    const auto navegador = driver_.obter();
    if (!navegador) return;
    const auto texto = [&](std::string_view modelo, std::string_view erro = {}) {
        return nucleo::preencher_modelo(modelo, {{"{etapa}", nome_etapa}, {"{erro}", erro}});
    };
    try {
        // forcar_visivel outranks invisivel; it is used where the user has to act in the window.
        if (forcar_visivel) {
            navegador->sessao().maximizar();
            linha(texto(perfil_.log_janela_obrigatoria));
        } else if (invisivel) {
            navegador->sessao().minimizar();
            linha(texto(perfil_.log_janela_minimizada));
        } else {
            navegador->sessao().maximizar();
            linha(texto(perfil_.log_janela_visivel));
        }
    } catch (const std::exception& e) {
        linha(texto(perfil_.erro_janela, e.what()));
    }
}

// A page that cannot be read counts as no login page, so abrir_detalhada then carries on to the
// extraction instead of logging in again.
bool RoboConsulta::pagina_login_atual() {
    if (!navegador_) return false;
    try {
        SessaoWebDriver& s = navegador_->sessao();
        // The address and title are consulted only under the rule; the field names in the page
        // source are looked for either way.
        if (regras_.consulta.login_pelo_endereco && (contem_login(s.url_atual()) || contem_login(s.titulo()))) return true;
        // The source is lowered first, so the names searched for must be written in lower case.
        const std::string fonte = minusculas(s.codigo_fonte());
        return fonte.find("phcentro_userlogin") != std::string::npos || fonte.find("phcentro_userpass") != std::string::npos;
    } catch (const std::exception&) {
        return false;
    }
}

// True once the page shows a sign of the user's query: another address, or an indicator that was
// not there at the start. False covers the time-out, a stop and no browser alike; processar_chave
// later tells the stop apart by the run flag.
bool RoboConsulta::aguardar_usuario_consultar(milliseconds timeout) {
    if (!navegador_) return false;
    SessaoWebDriver& s = navegador_->sessao();
    const auto& indicadores = perfil_.indicadores_resultado;
    const auto inicio = steady_clock::now();
    // The key page as the robot left it: its address, and the indicators it already holds (an
    // ordinary word of the key page is no result).
    std::optional<std::string> endereco_inicial;
    std::vector<bool> ja_na_pagina;
    while (steady_clock::now() - inicio < timeout && rodando()) {
        try {
            const std::string url = s.url_atual();
            const std::string fonte = s.codigo_fonte();
            // The first poll that reads both address and source only sets the baseline and detects
            // nothing. ja_na_pagina gets one flag per indicator in the same order, which the index
            // loop below relies on.
            if (!endereco_inicial) {
                endereco_inicial = url;
                for (const auto indicador : indicadores) ja_na_pagina.push_back(fonte.find(indicador) != std::string::npos);
            } else if (url != *endereco_inicial) {
                linha(perfil_.log_mudanca_pagina);
                return true;
            } else {
                // The address is unchanged, so the result may have been drawn into the same page.
                // An indicator flagged in the baseline stays ignored for the whole wait, even if
                // it appears again with the result.
                for (std::size_t i = 0; i < indicadores.size(); ++i) {
                    if (!ja_na_pagina[i] && fonte.find(indicadores[i]) != std::string::npos) {
                        linha(nucleo::preencher_modelo(perfil_.log_resultado_detectado, {{"{indicador}", indicadores[i]}}));
                        return true;
                    }
                }
            }
        } catch (const ErroWebDriver& e) {
            // A browser or window that is gone never shows the result: the key fails at once with
            // the reason. A stop (which closes the browser) still ends the wait as a time-out.
            if (navegador_perdido(e) && rodando()) throw;
        } catch (const std::exception&) {
            // the page is changing: poll again
        }
        pausar(ajustes_.tempos.intervalo_espera, robo_rodando_.get());
    }
    return false;
}

// "NF-e Detalhada", and the relogin when it leads to the login page. encerrar: the key ends here
// with r as it stands.
void RoboConsulta::abrir_detalhada(SessaoWebDriver& s, ResultadoChave& r, bool& encerrar) {
    // Unless encerrar is set, the caller goes on to extract from the page the browser then shows,
    // also after a failure in here.
    const TemposConsulta& t = ajustes_.tempos;
    linha(perfil_.log_detalhada_encontrada);
    aplicar_visibilidade_etapa(ETAPA_DETALHADA, aba_.opcoes().headless_detalhada);
    try {
        const Elemento botao = s.por_id(BOTAO_NFE_DETALHADA);
        const json argumentos = json::array({SessaoWebDriver::argumento_elemento(botao)});
        if (regras_.consulta.rola_ate_detalhada) {
            s.executar_script("arguments[0].scrollIntoView(true);", argumentos);
            pausar(t.pausa_rolagem, robo_rodando_.get());
        }
        // A click by script reaches the button even when it is off screen or covered, where a
        // WebDriver click may be refused.
        s.executar_script("arguments[0].click();", argumentos);
        pausar(t.pausa_detalhada, robo_rodando_.get());
        aguardar_pagina_carregar(s, t.carregamento, robo_rodando_.get());
        // No login page means that the detailed view opened directly, and the relogin steps are
        // skipped.
        if (!pagina_login_atual()) return;
        aplicar_visibilidade_etapa(ETAPA_RELOGIN, aba_.opcoes().headless_relogin);
        linha(perfil_.log_relogin);
        // The relogin is attempted under both settings of the rule; the rule decides only whether
        // its failure ends the key. Otherwise the pause and the extraction still follow.
        if (!relogar(s) && regras_.consulta.relogin_falho_encerra) {
            r.mensagem = perfil_.mensagem_relogin_falhou;
            encerrar = true;
            return;
        }
        pausar(t.pausa_relogin, robo_rodando_.get());
        if (regras_.consulta.aguarda_pagina_apos_relogin) aguardar_pagina_carregar(s, t.carregamento, robo_rodando_.get());
    } catch (const std::exception& e) {
        // The failure stops here and encerrar stays false, so the key is not lost: extraction is
        // still tried. The rule decides only whether a line is logged.
        if (regras_.consulta.registra_falha_detalhada) ui().log(std::string(perfil_.erro_detalhada) + e.what());
    }
}

// Picks the page reader by profile and turns its outcome into the key's result. The readers do not
// throw but return a failed result, so a page that cannot be read is kept apart from one without
// events.
ResultadoChave RoboConsulta::extrair(SessaoWebDriver& s, const std::string& chave) {
    aplicar_visibilidade_etapa(std::string(perfil_.etapa_extracao), aba_.opcoes().headless_extracao);
    if (perfil_.perfil == nucleo::Perfil::Mdfe) {
        return nucleo::resultado_da_extracao(
            perfil_, chave, extrair_mdfe_da_pagina(s, ui(), robo_rodando_.get(), ajustes_.tempos.extracao, ajustes_.arquivo_dump));
    }
    return nucleo::resultado_da_extracao(perfil_, chave,
                                         extrair_cte_autorizado(s, ui(), robo_rodando_.get(), ajustes_.tempos.extracao));
}

ResultadoChave RoboConsulta::processar_chave(const std::string& chave, std::size_t posicao, std::size_t total) {
    // With the flag already off the browser is not touched and the key gets the initial result.
    // The message below is replaced only on an error status, so a key that was read before the
    // stop keeps its events.
    ResultadoChave r = rodando() ? consultar_chave(chave, posicao, total) : nucleo::resultado_inicial(perfil_, chave);
    // A key the stop reached (before it began, in the wait for the user, or in a step that then
    // failed on the closed browser) ends with the stop's message, not a time-out or the failure.
    if (r.status == nucleo::STATUS_ERRO && !rodando()) r.mensagem = nucleo::MENSAGEM_INTERROMPIDA_USUARIO;
    return r;
}

// Takes one key from the empty key page to its extracted events. Exceptions become the message of
// an error result, so one bad key does not end a batch.
ResultadoChave RoboConsulta::consultar_chave(const std::string& chave, std::size_t posicao, std::size_t total) {
    ResultadoChave r = nucleo::resultado_inicial(perfil_, chave);
    const TemposConsulta& t = ajustes_.tempos;
    try {
        // The user has to solve the CAPTCHA, so the window is brought up whatever the headless
        // options say.
        aplicar_visibilidade_etapa(posicao_total(ETAPA_CAPTCHA, posicao, total), false, true);
        if (regras_.consulta.cabecalho_por_chave) {
            cabecalho_chave(posicao_total(perfil_.titulo_chave, posicao, total), chave, false);
        }
        linha(perfil_.log_abrindo_consulta);
        // Thrown inside the try on purpose: the text becomes the key's message like other
        // failures.
        if (!navegador_) throw std::runtime_error("o navegador não foi iniciado");
        SessaoWebDriver& s = navegador_->sessao();
        s.abrir(montar_url(config().host(HOST_NFE), CAMINHO_CONSULTA_CHAVE_NFE));
        pausar(t.pausa_pagina, robo_rodando_.get());
        aguardar_pagina_carregar(s, t.carregamento, robo_rodando_.get());
        // The page-load wait can end before the field exists, so its presence is awaited
        // separately. The field is then emptied, or leftover text would be joined to the key.
        const Elemento campo_chave = s.aguardar_presenca(css_por_id(CAMPO_CHAVE_ACESSO), t.campo_chave, robo_rodando_.get());
        s.limpar(campo_chave);
        s.enviar_teclas(campo_chave, chave);
        linhas(posicao_total(perfil_.log_antes_captcha, posicao, total));

        // The robot does not submit the query; it waits for the user to do so in the browser.
        if (!aguardar_usuario_consultar(t.espera_usuario)) {
            r.mensagem = perfil_.mensagem_tempo_esgotado;
            return r;
        }
        linha(perfil_.log_consulta_detectada);
        pausar(t.pausa_resultado, robo_rodando_.get());
        aguardar_pagina_carregar(s, t.carregamento, robo_rodando_.get());
        const std::string fonte = s.codigo_fonte();
        // The button's id is searched in the source text, so a page without the button takes the
        // other branch instead of raising an error. The extraction then reads the page as it is.
        if (fonte.find(BOTAO_NFE_DETALHADA) != std::string::npos) {
            bool encerrar = false;
            abrir_detalhada(s, r, encerrar);
            if (encerrar) return r;
        } else {
            linha(perfil_.log_detalhada_ausente);
        }
        return extrair(s, chave);
    } catch (const std::exception& e) {
        // Starts again from the initial result, so nothing set before the exception is mixed with
        // its message.
        r = nucleo::resultado_inicial(perfil_, chave);
        r.mensagem = e.what();
        return r;
    }
}

// ---- the runs -------------------------------------------------------------------------------

void RoboConsulta::logic(const nucleo::ValoresConsulta& valores) {
    preparar_execucao(valores);
    // front on an empty list is undefined, so no keys gives an empty key.
    const std::string chave = valores.chaves.empty() ? std::string() : valores.chaves.front();
    const FuncaoLog log = [this](const std::string& l) { ui().log(l); };
    try {
        if (regras_.execucoes.linhas_de_abertura) regua_titulo(perfil_.titulo_individual, false);
        // Under this rule a Bahia key is answered from the key itself. The return comes before the
        // browser starts, so no login or CAPTCHA is asked for.
        if (regras_.execucoes.responde_bahia_sem_portal && nucleo::chave_eh_bahia(chave)) {
            const nucleo::DadosCompetencia dados = nucleo::obter_competencia_por_chave(chave, perfil_);
            aba_.exibir_resultado(nucleo::texto_chave_bahia(perfil_, chave, dados));
            linha(perfil_.log_bahia);
            return;
        }
        if (!iniciar_navegador_e_login()) {
            linha(perfil_.log_individual_sem_login);
            return;
        }
        // A single key counts as entry 1 of 1 in the texts that carry a position.
        const ResultadoChave r = processar_chave(chave, 1, 1);
        // Shown for error results too; the branches below choose only the log line.
        aba_.exibir_resultado(nucleo::texto_resultado_individual(perfil_, r, log));
        if (r.status == perfil_.status_com) {
            // Only the events that the profile counts go into the number, which can be lower than
            // the number of events in r.
            const std::size_t n = nucleo::quantidade_eventos(nucleo::eventos_que_contam(perfil_, r.eventos));
            linha(nucleo::preencher_modelo(perfil_.log_individual_com, {{"{n}", std::to_string(n)}}));
        } else if (r.status == perfil_.status_sem) {
            linha(perfil_.log_individual_sem);
        } else {
            linha(nucleo::preencher_modelo(perfil_.log_individual_erro, {{"{mensagem}", r.mensagem}}));
        }
        linha(perfil_.log_individual_fim);
    } catch (const std::exception& e) {
        falha_geral(perfil_.erro_geral_individual, e);
    }
}

void RoboConsulta::logic_lote(const nucleo::ValoresConsulta& valores) {
    preparar_execucao(valores);
    try {
        executar_lote();
    } catch (const std::exception& e) {
        falha_geral(perfil_.erro_geral_lote, e);
    }
}

// Walks the entries in order, stores each outcome at once and writes the reports at the end. A
// stop leaves the entries not yet reached as they were; a failed login ends the run without
// reports.
void RoboConsulta::executar_lote() {
    if (regras_.execucoes.linhas_de_abertura) regua_titulo(perfil_.titulo_lote, false);
    // The tab's batch; while the run lasts only this worker changes it, and each change is made
    // here too, so the copy stays what the tab shows.
    nucleo::LoteConsulta lote = aba_.lote();
    // Every change goes to the local copy and to the tab, since the reports are made from the
    // copy. The events are moved only in the second call; the other order would hand the copy an
    // emptied value.
    auto atualizar = [&](std::size_t i, std::string_view status, const std::string& mensagem,
                         std::optional<nucleo::Eventos> eventos) {
        const auto indice = static_cast<std::ptrdiff_t>(i);
        lote.atualizar_item_lote(indice, std::string(status), mensagem, eventos);
        aba_.atualizar_item_lote(indice, std::string(status), mensagem, std::move(eventos));
    };
    const std::size_t total = lote.tamanho();
    // The browser starts at the first entry that needs it. A batch whose entries are all done or
    // rejected for their month never opens one.
    bool iniciado = false;
    bool interrompido = false;
    for (std::size_t i = 0; i < total; ++i) {
        if (!rodando()) {
            linha(perfil_.log_lote_interrompido);
            interrompido = true;
            break;
        }
        // A copy, because atualizar changes the stored entry while item.chave is still needed.
        const nucleo::ItemLote item = lote.chaves_lote()[i];
        if (!nucleo::aguarda_consulta(item)) continue;
        // Skipped entries still count: if the first two of five are done, the first one looked up
        // is shown as 3/5.
        const std::size_t posicao = i + 1;
        if (regras_.execucoes.linhas_por_entrada) {
            cabecalho_chave(posicao_total(perfil_.titulo_chave_lote, posicao, total), item.chave, true);
        }
        // Rejecting the key here spares the user a CAPTCHA for it. The continue also skips the
        // pause between keys.
        if (regras_.chaves.rejeita_mes_invalido) {
            try {
                (void)nucleo::obter_competencia_por_chave(item.chave, perfil_);
            } catch (const nucleo::ErroChave& e) {
                atualizar(i, nucleo::STATUS_ERRO, nucleo::preencher_modelo(perfil_.mensagem_competencia_lote, {{"{erro}", e.what()}}),
                          nucleo::eventos_vazios(perfil_));
                linha(nucleo::preencher_modelo(perfil_.log_competencia_lote, {{"{erro}", e.what()}}));
                continue;
            }
        }
        atualizar(i, nucleo::STATUS_CONSULTANDO, std::string(perfil_.mensagem_consultando), std::nullopt);
        if (!iniciado) {
            linha(perfil_.log_primeira_chave);
            // Only the current entry is marked as an error; those after it keep their status and
            // can be run again.
            if (!iniciar_navegador_e_login()) {
                linha(perfil_.log_lote_sem_login);
                atualizar(i, nucleo::STATUS_ERRO, std::string(perfil_.mensagem_lote_sem_login), nucleo::eventos_vazios(perfil_));
                return;  // no reports
            }
            iniciado = true;
        }
        // The result passes through resultado_para_lote first, so the tab, the log line and the
        // reports share the batch form.
        const ResultadoChave r = nucleo::resultado_para_lote(perfil_, processar_chave(item.chave, posicao, total));
        atualizar(i, r.status, r.mensagem, r.eventos);
        if (regras_.execucoes.linhas_por_entrada) registrar_item_lote(r, posicao, total);
        pausar(ajustes_.tempos.pausa_entre_chaves, robo_rodando_.get());
    }
    // A stop during the last entry or its pause.
    if (!interrompido && !rodando()) {
        linha(perfil_.log_lote_interrompido);
        interrompido = true;
    }
    // After a stop, reports on the partly finished batch are made only if the profile wants them.
    if (interrompido && !regras_.execucoes.relatorios_apos_parada) return;

    if (regras_.execucoes.bloco_de_conclusao) regua_titulo(perfil_.titulo_fim_lote, true);
    const nucleo::SaidaRelatorio saida{[this](const std::string& l) { ui().log(l); },
                                       [this](const std::string& m, const std::filesystem::path& p) { aba_.log_msg_link(m, p); }};
    linha(perfil_.log_gerando_txt);
    // A TXT report that fails only goes without its success line; the PDF is still tried.
    if (nucleo::gerar_relatorio_txt_automatico(perfil_, lote.chaves_lote(), valores_.empresa, config(), saida)) {
        linha(perfil_.log_txt_gerado);
    }
    if (aba_.opcoes().gerar_pdf) {
        linha(perfil_.log_gerando_pdf);
        const bool pdf =
            nucleo::gerar_relatorio_pdf(perfil_, lote.chaves_lote(), valores_.empresa, config(), saida).has_value();
        linha(pdf ? perfil_.log_pdf_gerado : perfil_.log_pdf_nao_gerado);
    }
    linha(perfil_.log_lote_concluido);
}

// Logs the outcome of one batch entry, with one line for events found, none found or an error. For
// MDF-e events a line on the oldest comes first.
void RoboConsulta::registrar_item_lote(const ResultadoChave& r, std::size_t posicao, std::size_t total) {
    const std::string p = std::to_string(posicao), t = std::to_string(total);
    if (r.status == perfil_.status_com) {
        const auto& mdfe = nucleo::eventos_mdfe(r.eventos);
        if (!mdfe.empty()) {
            const auto antigo = nucleo::obter_mdfe_mais_antigo(mdfe, [this](const std::string& l) { ui().log(l); });
            // The search may give no event, and then only the count is logged.
            if (antigo) {
                linha(nucleo::preencher_modelo(
                    perfil_.log_mais_antigo_lote,
                    {{"{data}", nucleo::data_para_exibicao(antigo->data)},
                     {"{evento}", cortar_caracteres(antigo->evento, CARACTERES_EVENTO_LOG)}}));
            }
        }
        const std::string n = std::to_string(nucleo::quantidade_eventos(r.eventos));
        linha(nucleo::preencher_modelo(perfil_.log_lote_com, {{"{posicao}", p}, {"{total}", t}, {"{n}", n}}));
    } else if (r.status == perfil_.status_sem) {
        linha(nucleo::preencher_modelo(perfil_.log_lote_sem, {{"{posicao}", p}, {"{total}", t}}));
    } else {
        linha(nucleo::preencher_modelo(perfil_.log_lote_erro, {{"{posicao}", p}, {"{total}", t}, {"{mensagem}", r.mensagem}}));
    }
}

// The settings are held by the returned function and copied, not moved, into each robot, so the
// function can be called again for later runs.
nucleo::FabricaTrabalhadorConsulta fabrica_robo_consulta(AjustesRoboConsulta ajustes) {
    return [ajustes = std::move(ajustes)](nucleo::AbaConsulta& aba, std::shared_ptr<std::atomic<bool>> robo_rodando) {
        return std::make_unique<RoboConsulta>(aba, std::move(robo_rodando), ajustes);
    };
}

}  // namespace arbenta::robots::consulta
