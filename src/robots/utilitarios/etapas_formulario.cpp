/*
 * Fills in the form of a portal service once its page is open, with one function for each kind of
 * step. executar_etapa() picks the function from servico.etapa. The two steps that type a password
 * first check that the page shown is on the service's configured host. Failures inside the steps'
 * try blocks end as a log line, and the browser stays as it is for the user.
 */
#include "robots/utilitarios/etapas_formulario.h"

#include "robots/login.h"
#include "robots/navegador.h"

#include <optional>
#include <stdexcept>

namespace arbenta::robots::utilitarios {

namespace {

using servicos::EtapaFormulario;

constexpr const char* XPATH_CNPJ = "//*[@name='CGC' or @id='cgc' or @name='num_cnpj']";
constexpr const char* XPATH_EXIBIR = "//input[contains(@value, 'Exibir')] | //button[contains(text(), 'Exibir')]";
// An input without a type attribute matches too, since both comparisons are then false.
constexpr const char* XPATH_LOGIN = "//input[not(@type='hidden') and not(@type='password')]";
constexpr const char* XPATH_SENHA = "//input[@type='password']";

// Throws with the reason when the page shown is not on the service's configured host.
void exigir_pagina_do_servico(SessaoWebDriver& s, const servicos::ServicoPortal& servico, const Configuracoes& c) {
    // Reads the address at the moment of the call, so the answer holds for the page shown now;
    // callers repeat it before each value they type.
    const std::string url = s.url_atual();
    if (servicos::pagina_do_servico(url, servico, c)) return;
    throw std::runtime_error("a página aberta (" + servicos::origem_da_url(url) +
                             ") não é do endereço configurado do serviço (" +
                             servicos::origem_da_url(servicos::url_servico(servico, c)) +
                             "); as credenciais não foram digitadas");
}

void substituir_texto(SessaoWebDriver& s, const Elemento& campo, const std::string& texto) {
    s.limpar(campo);
    s.enviar_teclas(campo, texto);
}

void credenciamento(SessaoWebDriver& s, const ValoresServico& v, InteracaoUsuario& ui, const TemposUtilitarios& t) {
    try {
        pausar(t.pausa_credenciamento, nullptr);
        // Searches see only the current frame, so on a frameset page the form's frame has to be
        // entered first. The one named "topo", by name or id, is preferred, otherwise the first;
        // without frames the page itself is searched.
        const std::vector<Elemento> frames = s.encontrar_todos(Localizador::Tag, "frame");
        if (!frames.empty()) {
            const Elemento* alvo = &frames.front();
            for (const Elemento& f : frames) {
                if (s.atributo(f, "name") == "topo" || s.atributo(f, "id") == "topo") {
                    alvo = &f;
                    break;
                }
            }
            s.entrar_frame(*alvo);
        }
        std::optional<Elemento> campo;
        // The IE has priority and the CNPJ serves only when it is empty. With neither, the step
        // ends without touching a field.
        if (!v.ie.empty()) {
            campo = s.aguardar_clicavel(css_por_id("num_inscricao"), t.espera);
            substituir_texto(s, *campo, v.ie);
        } else if (!v.cnpj.empty()) {
            campo = s.aguardar_clicavel(Localizador::XPath, XPATH_CNPJ, t.espera);
            substituir_texto(s, *campo, v.cnpj);
        } else {
            return;
        }
        const std::vector<Elemento> botoes = s.encontrar_todos(Localizador::XPath, XPATH_EXIBIR);
        if (!botoes.empty()) {
            // Clicked by script on the first match; with no such button, Enter in the field just
            // filled sends the form instead.
            s.executar_script("arguments[0].click();", json::array({SessaoWebDriver::argumento_elemento(botoes.front())}));
        } else {
            s.enviar_teclas(*campo, TECLA_ENTER);
        }
    } catch (const std::exception& e) {
        ui.log(std::string("❌ Erro: ") + e.what());
    }
}

void senha_sefaz(SessaoWebDriver& s, const servicos::ServicoPortal& servico, const ValoresServico& v,
                 const Configuracoes& c, InteracaoUsuario& ui, const TemposUtilitarios& t) {
    try {
        pausar(t.pausa_senha, nullptr);
        const Elemento login = s.aguardar_clicavel(Localizador::XPath, XPATH_LOGIN, t.espera);
        // Checked after the wait, because the page may have moved on while the field was awaited.
        exigir_pagina_do_servico(s, servico, c);
        substituir_texto(s, login, v.usuario);
        const Elemento senha = s.aguardar_clicavel(Localizador::XPath, XPATH_SENHA, t.espera);
        // Checked again: the wait for the password field gives the page another chance to change.
        exigir_pagina_do_servico(s, servico, c);
        substituir_texto(s, senha, v.senha);
        // Nothing is submitted: the user finishes in the window.
    } catch (const std::exception& e) {
        ui.log(std::string("⚠️ Erro: ") + e.what());
    }
}

void cadastro_die(SessaoWebDriver& s, const ValoresServico& v, InteracaoUsuario& ui, const TemposUtilitarios& t) {
    try {
        pausar(t.pausa_cadastro, nullptr);
        // Field, button and value are chosen together because each field has its own button: "IE"
        // goes with "B2", "CGC" with "B1". valor points into v, which outlives the step.
        const char* campo = nullptr;
        const char* botao = nullptr;
        const std::string* valor = nullptr;
        if (!v.ie.empty()) {
            campo = "IE";
            botao = "B2";
            valor = &v.ie;
        } else if (!v.cnpj.empty()) {
            campo = "CGC";
            botao = "B1";
            valor = &v.cnpj;
        } else {
            return;
        }
        substituir_texto(s, s.aguardar_presenca(css_por_nome(campo), t.espera), *valor);
        s.clicar(s.por_nome(botao));
    } catch (const std::exception& e) {
        ui.log(std::string("⚠️ Erro: ") + e.what());
    }
}

void login_portal(SessaoWebDriver& s, const servicos::ServicoPortal& servico, const ValoresServico& v,
                  const Configuracoes& c, InteracaoUsuario& ui, const TemposUtilitarios& t) {
    try {
        // The address is checked once the form is there, right before fazer_login types.
        (void)s.aguardar_presenca(css_por_id("PHCentro_userLogin"), t.espera);
        exigir_pagina_do_servico(s, servico, c);
    } catch (const std::exception& e) {
        ui.log(std::string("⚠️ Erro: ") + e.what());
        // Leaving here keeps fazer_login() from typing the credentials into a page that failed the
        // check or did not show the form.
        return;
    }
    TemposLogin tl;
    tl.campo = t.espera;
    // No run flag is passed, so the login is bounded by its time limits and not by a stop button.
    fazer_login(s, VarianteLogin::Utilitarios, {v.usuario, v.senha, c.host(servico.papel_host)}, ui, nullptr, tl);
}

}  // namespace

// Expects the session to be on the service's page already. The service and the configuration go
// only to the steps that need the host check.
void executar_etapa(SessaoWebDriver& s, const servicos::ServicoPortal& servico, const ValoresServico& v,
                    const Configuracoes& c, InteracaoUsuario& ui, const TemposUtilitarios& t) {
    switch (servico.etapa) {
        case EtapaFormulario::Credenciamento: credenciamento(s, v, ui, t); return;
        case EtapaFormulario::SenhaSefaz: senha_sefaz(s, servico, v, c, ui, t); return;
        case EtapaFormulario::CadastroDie: cadastro_die(s, v, ui, t); return;
        case EtapaFormulario::LoginPortal: login_portal(s, servico, v, c, ui, t); return;
        // Nothing to fill in here; the certificate has its own flow in emitir_certidao().
        case EtapaFormulario::Nenhuma:
        case EtapaFormulario::Certidao: return;
    }
}

}  // namespace arbenta::robots::utilitarios
