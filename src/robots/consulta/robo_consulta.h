#pragma once
// The portal worker of the MDF-e and CT-e tabs, one class for both (the tab's profile holds every
// difference): the login of a run on the NF-e portal, the consultation of each key on the public
// key-consultation page while the user solves the captcha, the single-key run (result box) and the
// batch run (entry statuses, reports at its end). It sees its tab only through AbaConsulta, and
// ends no run itself: the tab pauses, clears the flag and closes the browser once logic() or
// logic_lote() has returned (core/consulta/aba_consulta.h).
//
//   tab.fabrica_trabalhador = fabrica_robo_consulta();   // the production worker
#include "core/configuracoes.h"
#include "core/consulta/aba_consulta.h"
#include "core/consulta/resultado_chave.h"
#include "robots/consulta/espera_extracao.h"
#include "robots/consulta/extracao_mdfe.h"
#include "robots/login.h"
#include "robots/navegador.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::robots::consulta {

// The production values by default. com_pausas_escaladas gives the tests short pauses.
struct TemposConsulta {
    milliseconds pausa_pagina{3000};        // after opening the login page or the key page
    milliseconds pausa_resultado{5000};     // once the user's consultation has been noticed
    milliseconds pausa_rolagem{1000};       // between scrolling to "NF-e Detalhada" and its click
    milliseconds pausa_detalhada{5000};     // after the click on "NF-e Detalhada"
    milliseconds pausa_relogin{5000};       // after a relogin
    milliseconds pausa_entre_chaves{2000};  // after each entry of a batch
    milliseconds carregamento{30000};       // aguardar_pagina_carregar
    milliseconds campo_chave{30000};        // wait for the key field
    milliseconds espera_usuario{180000};    // the wait for the user's consultation
    milliseconds intervalo_espera{1000};    // its polls
    TemposLogin login;
    TemposExtracao extracao;

    // Every fixed pause (these, the login's and the extraction's) times the factor; the time
    // limits of the waits and the poll interval stay as they are.
    TemposConsulta com_pausas_escaladas(double fator) const;
};

struct AjustesRoboConsulta {
    TemposConsulta tempos;
    // Switches added to the browser's own (tests: headless, a fresh profile).
    std::vector<std::string> argumentos_extras_navegador;
    // Where the MDF-e reading leaves the last page it read.
    std::filesystem::path arquivo_dump = ARQUIVO_DUMP_MDFE;
    // Starts the run's browser; unset: criar_driver (tests: a scripted WebDriver endpoint).
    std::function<std::shared_ptr<Navegador>(const OpcoesNavegador&)> criar_navegador;
};

class RoboConsulta : public ::arbenta::consulta::TrabalhadorConsulta {
public:
    RoboConsulta(::arbenta::consulta::AbaConsulta& aba, std::shared_ptr<std::atomic<bool>> robo_rodando,
                 AjustesRoboConsulta ajustes = {});

    // The single-key run: valores.chaves holds the key. Result box and log lines; never throws.
    void logic(const ::arbenta::consulta::ValoresConsulta& valores) override;
    // The batch run over the tab's entries "PENDENTE" and "ERRO", in order, and the reports at its
    // end, filed for valores.empresa under the root of valores.configuracoes. Never throws.
    void logic_lote(const ::arbenta::consulta::ValoresConsulta& valores) override;
    bool fechar_navegador(bool sem_bloquear) override;

    // ---- The steps of a run, on the run's thread (public for the tests). ----

    // The run's values: the company and its login and password, the settings snapshot (the
    // portal's host, the browser, the reports' root). logic() and logic_lote() begin with it.
    void preparar_execucao(const ::arbenta::consulta::ValoresConsulta& valores);
    // Opens the browser (held for the stop button at once, also when the login then fails),
    // maximises it, opens the portal's login page and logs in. True when logged in.
    bool iniciar_navegador_e_login();
    // Consults one key in the logged-in browser; every failure becomes the result. A key that
    // ends "ERRO" once the run was stopped has the stop's message ("Consulta interrompida pelo
    // usuário.").
    ::arbenta::consulta::ResultadoChave processar_chave(const std::string& chave, std::size_t posicao, std::size_t total);
    // Waits, polling, until the page shows the result of the user's consultation: the address
    // changed, or a result indicator appeared that the page did not hold when the wait began.
    // False when the time is up or the run was stopped; throws the driver's failure when the
    // browser or its window is gone (navegador_perdido) while the run goes on.
    bool aguardar_usuario_consultar(milliseconds timeout);
    // True when the browser shows the portal's login page (false when it cannot be read).
    bool pagina_login_atual();
    // The window of a step: forced visible, minimised or maximised (with the profile's log
    // lines). Nothing without a browser; a failure is logged and passed over.
    void aplicar_visibilidade_etapa(const std::string& nome_etapa, bool invisivel, bool forcar_visivel = false);

private:
    bool rodando() const { return robo_rodando_->load(); }
    InteracaoUsuario& ui() { return aba_.interacao(); }
    const Configuracoes& config() const { return *valores_.configuracoes; }
    // One profile line (an empty text writes nothing) / the lines of a multi-line text.
    void linha(std::string_view texto);
    void linhas(std::string_view texto);
    void regua_titulo(std::string_view titulo, bool quebra_antes);
    void cabecalho_chave(std::string_view titulo, const std::string& chave, bool quebra_antes);
    Credenciais credenciais() const;
    bool relogar(SessaoWebDriver& s);
    void abrir_detalhada(SessaoWebDriver& s, ::arbenta::consulta::ResultadoChave& r, bool& encerrar);
    ::arbenta::consulta::ResultadoChave consultar_chave(const std::string& chave, std::size_t posicao, std::size_t total);
    ::arbenta::consulta::ResultadoChave extrair(SessaoWebDriver& s, const std::string& chave);
    void executar_lote();
    void registrar_item_lote(const ::arbenta::consulta::ResultadoChave& r, std::size_t posicao, std::size_t total);
    void falha_geral(std::string_view prefixo, const std::exception& e);

    ::arbenta::consulta::AbaConsulta& aba_;
    const ::arbenta::consulta::PerfilConsulta& perfil_;
    const ::arbenta::consulta::PerfilConsulta::Regras& regras_;
    std::shared_ptr<std::atomic<bool>> robo_rodando_;
    AjustesRoboConsulta ajustes_;
    ::arbenta::consulta::ValoresConsulta valores_;
    // The run's browser: the worker's own reference, and the one the stop button takes.
    std::shared_ptr<Navegador> navegador_;
    NavegadorGuardado driver_;
};

// The tabs' factory of production workers.
::arbenta::consulta::FabricaTrabalhadorConsulta fabrica_robo_consulta(AjustesRoboConsulta ajustes = {});

}  // namespace arbenta::robots::consulta
