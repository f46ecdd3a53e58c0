#pragma once
// The e-Fiscalização robot, without its tab. The tab takes the run's values at the click on the
// UI thread, raises the run flag and calls logic() on a background thread; its stop button calls
// parar_robo() on the UI thread. The robot reaches its tab only through AbaEfiscalizacao.
//
//   auto flag = std::make_shared<std::atomic<bool>>(true);  // the tab's run flag, raised at the click
//   RoboEfiscalizacao robo(aba, flag);                        // one object per run
//   std::thread([&] { robo.logic({empresa, "📊 Relação de DAEs", "2024"}); }).detach();
//   robo.parar_robo();                                        // the stop button: never blocks
//
// The robot types the login and the password, leaves the captcha and the portal's login button
// to the user, waits for the portal's menu and takes the browser to the destination. Except
// after a filed DAE list, the browser stays open for the user and the robot keeps holding it, so
// that parar_robo() still closes it after the run; soltar_navegador() lets it go for good (the
// window stays). At the program's end a browser still held is let go, never closed.
#include "core/configuracoes.h"
#include "core/empresa.h"
#include "robots/efiscalizacao/aba_efiscalizacao.h"
#include "robots/navegador.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace arbenta::robots::efiscalizacao {

// The values of one run, taken together when "⬇️ ACESSAR" is pressed: what the user picks or
// types afterwards does not reach the run.
struct ValoresEfiscalizacao {
    Empresa empresa;      // copy of the picked record: cnpj, usuario and senha
    std::string destino;  // the combo box's text (one of the seven, or what was typed)
    std::string ano;      // the DAE list's year (DAE-list runs only); empty: the page is left to the user
    // The settings the run works with (the portal's host, the browser): the snapshot installed
    // when these values are made, at the click.
    std::shared_ptr<const Configuracoes> configuracoes = ::arbenta::configuracoes();
};

// Time limits and pauses; the production values by default (tests pass short ones).
struct TemposRoboEfiscalizacao {
    std::chrono::milliseconds espera{180000};       // the general wait: login, menus, forms
    std::chrono::milliseconds campo_login{10000};   // the login field
    std::chrono::milliseconds controle_pdf{60000};  // the DAE list's PDF export control
    std::chrono::milliseconds captura{45000};       // the DAE list's download
    std::chrono::milliseconds intervalo_captura{1000};
    double escala_pausas = 1.0;  // multiplies the fixed pauses between steps (0.5 s to 3 s)
};

class RoboEfiscalizacao {
public:
    // robo_rodando: the tab's run flag, raised by its owner before logic() is called; logic()
    // reads it and clears it at its end, parar_robo() clears it.
    RoboEfiscalizacao(AbaEfiscalizacao& aba, std::shared_ptr<std::atomic<bool>> robo_rodando,
                      TemposRoboEfiscalizacao tempos = {});

    // The worker: blocks until the run has ended; never throws. With the flag already down
    // (stopped before the worker got going) the run ends at its first test.
    void logic(const ValoresEfiscalizacao& valores);
    // The stop button: clears the run flag, closes the browser the robot holds (the running
    // one, or the one a finished run left open) without blocking, closes the loading window.
    void parar_robo();
    // Lets go of the browser the robot holds without closing it: the window stays for the user
    // and parar_robo() no longer reaches it.
    void soltar_navegador();

    bool em_execucao() const { return robo_rodando_->load(); }
    // The browser the robot holds, if any.
    std::shared_ptr<Navegador> driver() const { return driver_.obter(); }

    // Switches added to the browser's own (tests: headless and a fresh profile).
    std::vector<std::string> argumentos_extras_navegador;

private:
    void executar(const ValoresEfiscalizacao& v);
    void preencher_login(SessaoWebDriver& s, const ValoresEfiscalizacao& v, const std::string& host);
    void abrir_relatorio(SessaoWebDriver& s, const ValoresEfiscalizacao& v);
    void abrir_outro_destino(SessaoWebDriver& s, const std::string& destino, const std::string& host);
    void caminho_inconsistencias(SessaoWebDriver& s);
    void _processar_resumo_fiscal(SessaoWebDriver& s, const std::string& cnpj_destino);
    void _processar_extrato_debitos(SessaoWebDriver& s);
    void _processar_relacao_daes(SessaoWebDriver& s, const std::string& ano, const std::string& cnpj_destino);

    // Waits for the first link whose shown text holds the fragment; a closed window ends it at
    // once, as it ends every wait (navegador_perdido).
    Elemento aguardar_link(SessaoWebDriver& s, const std::string& fragmento);
    Elemento aguardar_id(SessaoWebDriver& s, const std::string& id);
    void clicar_por_script(SessaoWebDriver& s, const Elemento& e);
    // Sets a field's value by script (the value is an argument of the script) and blurs it.
    void preencher_por_script(SessaoWebDriver& s, const Elemento& alvo, const std::string& valor, bool limpar_antes);
    // Maximises the browser, unless the run was stopped.
    void maximizar(SessaoWebDriver& s);
    void pausa(std::chrono::milliseconds base);
    void log(const std::string& mensagem) { aba_.interacao().log(mensagem); }
    bool parado() const { return !robo_rodando_->load(); }

    AbaEfiscalizacao& aba_;
    std::shared_ptr<std::atomic<bool>> robo_rodando_;
    TemposRoboEfiscalizacao tempos_;
    NavegadorGuardado driver_;
};

}  // namespace arbenta::robots::efiscalizacao
