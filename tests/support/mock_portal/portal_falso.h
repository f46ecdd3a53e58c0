#pragma once
// The state portal as the tests need it, on a ServidorHttp: the ASLibrary login form (with an
// overlay over its button, so only a script click reaches it), the NF-e consultation pages with
// the period filter and the spreadsheet download, stand-ins for the captchas (a box the test
// ticks, playing the user), pages that never finish loading, and slow downloads; the public key
// consultation with its result, "NF-e Detalhada" and CT-e pages (paginas_consulta.h). It records
// the credentials, filters and keys it received.
#include "paginas_consulta.h"
#include "servidor_http.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::teste {

inline constexpr const char* CAMINHO_LOGIN_NFE = "/servicos/NFENC/SSL/ASLibrary/Login";
inline constexpr const char* CAMINHO_CONSULTA_DESTINATARIO =
    "/servicos/nfenc/Modulos/Autenticado/Restrito/NFENC_consulta_destinatario.aspx";
inline constexpr const char* CAMINHO_CONSULTA_EMITENTE =
    "/servicos/nfenc/Modulos/Autenticado/Restrito/NFENC_consulta_emitente.aspx";
inline constexpr const char* CAMINHO_INICIO_NFE = "/servicos/nfenc/Modulos/Autenticado/Inicio.aspx";
inline constexpr const char* CAMINHO_PAGINA_LENTA = "/lento";

struct ConfigPortal {
    bool login_aceito = true;
    // The login needs the captcha stand-in ticked (id "captcha_login").
    bool exigir_captcha_login = false;
    // The filter needs its captcha stand-in ticked (id "captcha_filtro").
    bool exigir_captcha_filtro = false;
    // Where a good login goes; unset: the ReturnUrl.
    std::optional<std::string> destino_apos_login;
    // Text already in the login fields when the page opens.
    std::string login_pre_preenchido;
    std::string senha_pre_preenchida;
    // The spreadsheet that btn_GerarPlanilha sends; empty name: nothing is sent (a page).
    std::string nome_planilha = "planilha_nfe.csv";
    std::string bytes_planilha = "Chave;Valor\n123;10,00\n";
    int pedacos_planilha = 1;
    std::chrono::milliseconds pausa_planilha{0};

    // The key consultation. What the portal knows of each key; a key not listed gets
    // nota_padrao's answer, or an NF-e without MDF-e or CT-e.
    std::map<std::string, NotaPortal> notas;
    std::function<NotaPortal(const std::string& chave)> nota_padrao;
    // The key page consults by itself this long after its field holds 44 digits (playing the
    // user); off: only the captcha box and "Consultar" do.
    bool consulta_automatica = true;
    std::chrono::milliseconds atraso_consulta{800};
    // This many opens of "NF-e Detalhada" go to the login page first (the session ran out).
    int relogins_detalhada = 0;
};

struct LoginRecebido {
    std::string usuario;
    std::string senha;
};

struct FiltroRecebido {
    std::string pagina;  // "destinatario" or "emitente"
    std::string filtro;  // the radio value ("3" for the period)
    std::string inicial;
    std::string final_;
};

class PortalFalso {
public:
    explicit PortalFalso(int porta = 0);

    ServidorHttp& servidor() { return servidor_; }
    std::string host() const { return servidor_.host(); }
    std::string url(const std::string& caminho) const { return servidor_.url(caminho); }

    // New settings; also forgets what was received so far.
    void configurar(const ConfigPortal& c);
    ConfigPortal config() const;

    // A plain page with this title.
    void definir_pagina(const std::string& caminho, const std::string& titulo, const std::string& corpo = "");
    // A whole page served exactly as given (fixture pages of the NF-e and CT-e detail pages).
    void definir_html(const std::string& caminho, const std::string& conteudo);
    // A file sent as a download (Content-Disposition: attachment) in pieces with a pause.
    void definir_download(const std::string& caminho, const std::string& nome, const std::string& bytes, int pedacos,
                          std::chrono::milliseconds pausa);

    std::vector<LoginRecebido> logins() const;
    std::vector<FiltroRecebido> filtros() const;
    int planilhas_enviadas() const;
    // The keys consulted on the key page (captcha solved), in order.
    std::vector<std::string> consultas() const;

private:
    RespostaHttp pagina_login(const RequisicaoHttp& r);
    RespostaHttp consulta(const RequisicaoHttp& r, const std::string& tipo);
    RespostaHttp consulta_chave(const RequisicaoHttp& r);
    RespostaHttp detalhe(const RequisicaoHttp& r);
    NotaPortal nota(const std::string& chave) const;

    ServidorHttp servidor_;
    mutable std::mutex mutex_;
    ConfigPortal config_;
    std::vector<LoginRecebido> logins_;
    std::vector<FiltroRecebido> filtros_;
    std::vector<std::string> consultas_;
    int planilhas_ = 0;
};

}  // namespace arbenta::teste
