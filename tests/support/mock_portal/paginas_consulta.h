#pragma once
// The NF-e portal's public key consultation as the tests need it: what the portal knows of one
// NF-e (its MDF-e event rows, its authorised CT-e) and the HTML of the key page, the result page,
// the "NF-e Detalhada" page and the CT-e page. Served by PortalFalso, and by the scripted WebDriver
// endpoint of the robot tests.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::teste {

inline constexpr const char* CAMINHO_CONSULTA_CHAVE = "/servicos/nfenc/Modulos/geral/NFENC_consulta_chave_acesso.aspx";
inline constexpr const char* CAMINHO_RESULTADO_CHAVE = "/servicos/nfenc/Modulos/geral/NFENC_resultado_chave_acesso.aspx";
inline constexpr const char* CAMINHO_DETALHE_NFE = "/servicos/nfenc/Modulos/geral/NFENC_nfe_detalhada.aspx";
inline constexpr const char* CAMINHO_CTE = "/servicos/nfenc/Modulos/geral/NFENC_cte_detalhe.aspx";

// One row of the events table ("Eventos e Serviços").
struct LinhaEvento {
    std::string evento;
    std::string protocolo;
    std::string data;
};

// The authorised CT-e of an NF-e: its row (event 610600) links to its page by the protocol.
struct CteDaNota {
    std::string protocolo = "135240000000001";
    std::string chave = "29240312345678000190570010000012341000012346";
    std::string emitente = "TRANSPORTES EXEMPLO LTDA";
    std::string data = "05/03/2024 14:22:10";
    bool nova_janela = false;  // the link opens the CT-e page in a new window
};

struct NotaPortal {
    std::vector<LinhaEvento> eventos_mdfe;
    std::optional<CteDaNota> cte;
    bool sem_botao_detalhada = false;  // the result page shows the events itself, without the button
};

// An NF-e with one "MDF-e Autorizado com CT-e" event and another MDF-e row, and its CT-e.
NotaPortal nota_com_documentos();

// The key page: the field txt_chave_acesso, a captcha stand-in and "Consultar", posting to itself.
// Its help text holds words that also appear on result pages ("Emitente", "Destinatário",
// "CT-e", "CTE"). With `automatico`, a script plays the user: once the field holds 44 digits it
// ticks the captcha and consults after `atraso`.
std::string html_pagina_chave(bool automatico, std::chrono::milliseconds atraso);
// The result page of a key ("Dados da NF-e"); the button btnNFEDetalhada (a form to the detail
// page, the key as "chave"), or, with sem_botao_detalhada, the detail page's content itself.
std::string html_resultado(const std::string& chave, const NotaPortal& nota);
// "NF-e Detalhada": the events table with the MDF-e rows and the CT-e row. Its menu holds a
// "Login" link, as the portal's pages do.
std::string html_detalhe(const std::string& chave, const NotaPortal& nota);
// The CT-e page: key, authorisation date and issuer as labels with "linha" values.
std::string html_cte(const CteDaNota& cte);

// Addresses (path and query) of a key's pages.
std::string caminho_resultado(const std::string& chave);
std::string caminho_detalhe(const std::string& chave);
std::string caminho_cte(const std::string& chave);

}  // namespace arbenta::teste
