/*
 * Types the credentials into the portal's login form over WebDriver and, for some variants, clicks
 * the button and judges the outcome. fazer_login leads: preencher finds the fields and has
 * exigir_portal test the page's address before each one is typed into. A wrong page travels up as
 * ErroPortalInesperado, which ends in one log line and false in every variant, while other
 * failures are treated variant by variant. For Nfe the work is split: clicar_login_nfe is a
 * separate, later call.
 */
#include "robots/login.h"

#include "core/configuracoes.h"
#include "robots/navegador.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace arbenta::robots {

namespace {

constexpr const char* CAMPO_LOGIN = "PHCentro_userLogin";
constexpr const char* CAMPO_SENHA = "PHCentro_userPass";
constexpr const char* BOTAO_LOGIN = "PHCentro_btnLogin";

// Works byte by byte, which is enough to look for the ASCII word "login". The unsigned char
// parameter matters: std::tolower is undefined for negative values, which the bytes of accented
// UTF-8 letters would be where char is signed.
std::string minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The page is not on the credentials' portal: nothing was typed.
class ErroPortalInesperado : public std::runtime_error {
public:
    explicit ErroPortalInesperado(const std::string& linha) : std::runtime_error(linha) {}
};

void exigir_portal(SessaoWebDriver& s, const Credenciais& c) {
    const std::string url = s.url_atual();
    if (endereco_no_host(url, c.portal)) return;
    std::string linha = LOG_PORTAL_INESPERADO;
    auto trocar = [&](const std::string& de, const std::string& para) {
        const auto i = linha.find(de);
        if (i != std::string::npos) linha.replace(i, de.size(), para);
    };
    // The page's address goes in last, so that a "{portal}" occurring inside it is not taken for
    // the placeholder. With no host configured the line reads "(nenhum)".
    trocar("{portal}", c.portal.empty() ? std::string("nenhum") : montar_url(c.portal, ""));
    trocar("{url}", url);
    throw ErroPortalInesperado(linha);
}

// Throws ErroPortalInesperado when the page is off the portal; if that happens at the second test,
// the user name is already typed but the password is not. With esvaziar false the keys are added
// to whatever the fields already hold.
void preencher(SessaoWebDriver& s, const Credenciais& c, bool esvaziar, milliseconds espera,
               const std::atomic<bool>* rodando) {
    Elemento login = s.aguardar_presenca(css_por_id(CAMPO_LOGIN), espera, rodando);
    // Checked right before each field is typed into: the page may have moved on meanwhile.
    exigir_portal(s, c);
    if (esvaziar) s.limpar(login);
    s.enviar_teclas(login, c.usuario);
    // Looked up without a wait of its own, since the login field of the same form is already
    // there.
    Elemento senha = s.por_id(CAMPO_SENHA);
    exigir_portal(s, c);
    if (esvaziar) s.limpar(senha);
    s.enviar_teclas(senha, c.senha);
}

void clicar_por_script(SessaoWebDriver& s) {
    Elemento botao = s.por_id(BOTAO_LOGIN);
    s.executar_script("arguments[0].click();", json::array({SessaoWebDriver::argumento_elemento(botao)}));
}

}  // namespace

// The case is ignored: an address ending in "/Login.aspx" fails both variants. With "/menu.aspx"
// and the title "Login", Cte passes and Mdfe does not.
bool login_concluido(VarianteLogin variante, const std::string& url, const std::string& titulo) {
    const bool url_ok = minusculas(url).find("login") == std::string::npos;
    if (variante == VarianteLogin::Cte) return url_ok;
    return url_ok && minusculas(titulo).find("login") == std::string::npos;
}

bool fazer_login(SessaoWebDriver& s, VarianteLogin variante, const Credenciais& c, InteracaoUsuario& interacao,
                 const std::atomic<bool>* rodando, const TemposLogin& tempos) {
    switch (variante) {
        case VarianteLogin::Nfe:
            try {
                preencher(s, c, false, tempos.campo, rodando);
            } catch (const ErroPortalInesperado& e) {
                interacao.log(e.what());
                return false;
            } catch (const std::exception&) {
                // the user can type by hand
            }
            return true;
        case VarianteLogin::Utilitarios:
            try {
                preencher(s, c, true, tempos.campo, rodando);
                // Reached only if both fields were typed, so a half-filled form is not submitted.
                clicar_por_script(s);
            } catch (const ErroPortalInesperado& e) {
                interacao.log(e.what());
                return false;
            } catch (const std::exception& e) {
                interacao.log(std::string("⚠️ Erro: ") + e.what());
            }
            return true;
        case VarianteLogin::Mdfe:
        case VarianteLogin::Cte:
            break;
    }
    // Besides the messages, this flag decides whether the fields are emptied first and whether the
    // title is read: Cte types into the fields as they stand and is judged by the address alone.
    const bool mdfe = variante == VarianteLogin::Mdfe;
    if (mdfe) interacao.log("🔐 Realizando login na SEFAZ...");
    try {
        preencher(s, c, mdfe, tempos.campo, rodando);
        clicar_por_script(s);
        // The click may return before the navigation has begun. Without this pause the old page,
        // already "complete", could end the next wait at once and its address would be judged
        // instead of the new one. A stop cuts both waits short, and the page is then judged as it
        // stands.
        pausar(tempos.pausa_apos_clique, rodando);
        aguardar_pagina_carregar(s, tempos.carregamento, rodando);
        const std::string url = s.url_atual();
        const std::string titulo = mdfe ? s.titulo() : std::string();
        if (login_concluido(variante, url, titulo)) {
            if (mdfe) interacao.log("✅ Login realizado com sucesso.");
            return true;
        }
        if (mdfe) {
            interacao.log("⚠️ Login pode não ter sido concluído.");
            interacao.log("URL atual: " + url);
            interacao.log("Título: " + titulo);
        }
        return false;
    } catch (const ErroPortalInesperado& e) {
        interacao.log(e.what());
        return false;
    } catch (const std::exception& e) {
        if (mdfe) interacao.log(std::string("❌ Erro ao fazer login: ") + e.what());
        return false;
    }
}

void clicar_login_nfe(SessaoWebDriver& s, const std::atomic<bool>* rodando, milliseconds espera_endereco) {
    try {
        s.executar_script("document.getElementById('PHCentro_btnLogin').click();");
    } catch (const std::exception&) {
        // passed over: the user may have logged in by hand
    }
    // A separate try, so that a failed click still leads to this wait: a user who logged in by
    // hand arrives at the same address.
    try {
        s.aguardar([&] { return s.url_atual().find("NFENC_consulta") != std::string::npos; }, espera_endereco,
                   rodando, "a página de consulta");
    } catch (const std::exception&) {
        // passed over: the robot opens the consultation page itself
    }
}

}  // namespace arbenta::robots
