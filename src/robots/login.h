#pragma once
// The state portals' login form of the ASLibrary kind: PHCentro_userLogin, PHCentro_userPass and
// the button PHCentro_btnLogin, clicked by script (an overlay may cover it).
#include "core/interacao.h"
#include "robots/webdriver/webdriver.h"

#include <atomic>
#include <string>

namespace arbenta::robots {

enum class VarianteLogin {
    Nfe,          // fills without emptying; the robot clicks later (clicar_login_nfe)
    Mdfe,         // empties, clicks at once, success: neither address nor title holds "login"
    Cte,          // as Mdfe without messages; success: the address does not hold "login"
    Utilitarios,  // empties, clicks at once, no test; a failure logs "⚠️ Erro: ..."
};

struct Credenciais {
    std::string usuario;
    std::string senha;
    // The host of the portal they belong to (a [hosts] setting). They are typed only into a page
    // whose address lies on it with the scheme montar_url gives it (endereco_no_host); on any other
    // page (or with no host) nothing is typed and the login fails with LOG_PORTAL_INESPERADO.
    std::string portal;
};

// The line of a login refused because the page is not on the credentials' portal, in every
// variant. {portal} is the portal's address, {url} the page's.
inline constexpr const char* LOG_PORTAL_INESPERADO =
    "❌ Login não realizado: a página aberta não é do portal configurado ({portal}). Endereço da página: {url}";

// Time limits (the production values by default; tests pass seconds).
struct TemposLogin {
    milliseconds campo{30000};            // wait for PHCentro_userLogin
    milliseconds pausa_apos_clique{5000};  // Mdfe/Cte
    milliseconds carregamento{30000};     // Mdfe/Cte: aguardar_pagina_carregar
    milliseconds endereco{30000};         // Nfe: wait for "NFENC_consulta" in the address
};

// Logs in by the variant. Returns whether the login succeeded for Mdfe and Cte; true for Nfe
// and Utilitarios (not tested), whose failures are passed over (Nfe, silently) or logged. In
// every variant a page off the credentials' portal gets nothing typed: one line, false.
bool fazer_login(SessaoWebDriver& sessao, VarianteLogin variante, const Credenciais& credenciais,
                 InteracaoUsuario& interacao, const std::atomic<bool>* rodando = nullptr,
                 const TemposLogin& tempos = {});

// NF-e download: clicks the login button by script once the user confirmed, then waits until
// the address contains "NFENC_consulta". Failures and the time-out are passed over; ends early
// when *rodando goes off.
void clicar_login_nfe(SessaoWebDriver& sessao, const std::atomic<bool>* rodando = nullptr,
                      milliseconds espera_endereco = milliseconds(30000));

// The success rules of the Mdfe and Cte variants.
bool login_concluido(VarianteLogin variante, const std::string& url, const std::string& titulo);

}  // namespace arbenta::robots
