#pragma once
// The e-Fiscalização portal as the tests need it, on a ServidorHttp of its own: the login form
// (the test ticks the captcha stand-in and presses "Entrar", playing the user), the pages behind
// the login with the portal's menus (a "Relatórios" menu whose links show only once it is
// clicked, and the chain of menus down to the inconsistency query), the fiscal summary whose
// search button is enabled a while after the CNPJ field is left, and the DAE list whose result
// table comes late and whose export sends a PDF attachment in slow pieces. It records the
// credentials, searches and exports it received.
#include "portal_falso.h"
#include "servidor_http.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace arbenta::teste {

inline constexpr const char* CAMINHO_EFISC_LOGIN = "/efiscalizacao/jsp/login/login.jsf";
inline constexpr const char* CAMINHO_EFISC_PRINCIPAL = "/efiscalizacao/jsp/principal.jsf";
inline constexpr const char* CAMINHO_EFISC_DTE = "/efiscalizacao/jsp/login/caixaMensagem.jsf";
inline constexpr const char* CAMINHO_EFISC_CREDENCIAMENTO =
    "/efiscalizacao/jsp/emailCredenciamento/editarEmailCredenciamento.jsf";
inline constexpr const char* CAMINHO_EFISC_INCONSISTENCIAS = "/efiscalizacao/jsp/contribuinte/consultaInconsistencias.jsf";
inline constexpr const char* CAMINHO_EFISC_DAE = "/efiscalizacao/jsp/relatorios/relacaoDaes.jsf";
inline constexpr const char* CAMINHO_EFISC_RESUMO = "/efiscalizacao/jsp/relatorios/resumoFiscal.jsf";
inline constexpr const char* CAMINHO_EFISC_EXTRATO = "/efiscalizacao/jsp/relatorios/extratoDebitos.jsf";
inline constexpr const char* CAMINHO_EFISC_PDF = "/efiscalizacao/jsp/relatorios/relacaoDaes.pdf";
// The same login form under another path (reached through redirecionar_login on another origin).
inline constexpr const char* CAMINHO_EFISC_LOGIN_COPIA = "/copia/login.jsf";

// A small PDF of some kilobytes, binary bytes included.
std::string pdf_de_teste();

struct ConfigEfiscalizacao {
    // The login needs the captcha stand-in (id "captcha") ticked.
    bool exigir_captcha = true;
    // When set, the login page answers with a redirect to this address (a login form elsewhere).
    std::string redirecionar_login;
    // Fiscal summary: from the blur of a well-formed suffix until the button is fully enabled (at
    // half of it the button takes pointer events, still half transparent).
    std::chrono::milliseconds atraso_habilitar{800};
    // DAE list: from the result page's load until its table and export control appear.
    std::chrono::milliseconds atraso_tabela{600};
    // The export's file; enviar_pdf false: the export answers with no content and nothing is sent.
    bool enviar_pdf = true;
    std::string nome_pdf = "RelacaoDAEs.pdf";
    std::string bytes_pdf = pdf_de_teste();
    int pedacos_pdf = 5;
    std::chrono::milliseconds pausa_pdf{300};
};

// A search the portal received: "resumo", "dae" or "inconsistencias".
struct PesquisaEfiscalizacao {
    std::string pagina;
    std::string sufixo;
    std::string ano;
    bool botao_habilitado = false;  // fiscal summary: the button was fully enabled when clicked
};

class PortalEfiscalizacaoFalso {
public:
    explicit PortalEfiscalizacaoFalso(int porta = 0);

    ServidorHttp& servidor() { return servidor_; }
    std::string host() const { return servidor_.host(); }
    std::string url(const std::string& caminho) const { return servidor_.url(caminho); }

    // New settings; also forgets what was received so far.
    void configurar(const ConfigEfiscalizacao& c);
    ConfigEfiscalizacao config() const;

    std::vector<LoginRecebido> logins() const;
    std::vector<PesquisaEfiscalizacao> pesquisas() const;
    int pdfs_enviados() const;

private:
    RespostaHttp login(const RequisicaoHttp& r, bool copia);
    RespostaHttp resumo(const RequisicaoHttp& r);
    RespostaHttp dae(const RequisicaoHttp& r);
    RespostaHttp inconsistencias(const RequisicaoHttp& r);
    RespostaHttp exportar(const RequisicaoHttp& r);
    void registrar(PesquisaEfiscalizacao p);

    ServidorHttp servidor_;
    mutable std::mutex mutex_;
    ConfigEfiscalizacao config_;
    std::vector<LoginRecebido> logins_;
    std::vector<PesquisaEfiscalizacao> pesquisas_;
    int pdfs_ = 0;
};

}  // namespace arbenta::teste
