// The browser's and the network's failures as the user reads them: a Portuguese reason, the
// driver's or the library's own text after it in parentheses.
#include "robots/webdriver/falhas_navegador.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>

namespace arbenta::robots {
namespace {

TEST(FalhasNavegador, ErrosDoDriverComOMotivoEmPortugues) {
    struct Caso {
        std::string codigo, mensagem, esperado;
    };
    const Caso casos[] = {
        // chromedriver repeats the code and appends a stack trace: one line, the code once.
        {"no such window", "no such window: target window already closed\nfrom unknown error: web view not found\n#0 0x55",
         "a janela do navegador foi fechada (no such window: target window already closed)"},
        {"no such element", "Unable to locate element: {\"method\":\"css selector\"}",
         "o elemento não foi encontrado na página (no such element: Unable to locate element: {\"method\":\"css selector\"})"},
        {"invalid session id", "", "o navegador foi fechado (invalid session id)"},
        {"timeout", "timeout: Timed out receiving message from renderer: 29.7",
         "a página não respondeu a tempo (timeout: Timed out receiving message from renderer: 29.7)"},
        {"script timeout", "script timeout", "o script da página não terminou a tempo (script timeout)"},
        // "unknown error" is read by its message: a page not opened, a browser gone, the rest.
        {"unknown error", "unknown error: net::ERR_CONNECTION_REFUSED\n  (Session info: chrome=120)",
         "o site recusou a conexão (unknown error: net::ERR_CONNECTION_REFUSED)"},
        {"unknown error", "unknown error: net::ERR_NAME_NOT_RESOLVED", "o endereço do site não foi encontrado (unknown error: net::ERR_NAME_NOT_RESOLVED)"},
        {"unknown error", "unknown error: net::ERR_CERT_DATE_INVALID", "o certificado do site não é válido (unknown error: net::ERR_CERT_DATE_INVALID)"},
        {"unknown error", "unknown error: net::ERR_ABORTED", "a página não pôde ser aberta (unknown error: net::ERR_ABORTED)"},
        {"unknown error", "disconnected: not connected to DevTools",
         "o navegador foi fechado ou parou de responder (unknown error: disconnected: not connected to DevTools)"},
        {"unknown error", "unknown error: cannot determine loading status", "falha do navegador (unknown error: cannot determine loading status)"},
        {"um código novo", "algo", "falha do navegador (um código novo: algo)"},
        {"", "", "falha do navegador"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo + " / " + c.mensagem);
        EXPECT_EQ(descrever_erro_driver(c.codigo, c.mensagem), c.esperado);
    }
}

TEST(FalhasNavegador, FalhasDeRedeEmPortugues) {
    EXPECT_EQ(motivo_falha_rede(CURLE_COULDNT_CONNECT), "a conexão foi recusada");
    EXPECT_EQ(motivo_falha_rede(CURLE_OPERATION_TIMEDOUT), "tempo esgotado");
    EXPECT_EQ(motivo_falha_rede(CURLE_PEER_FAILED_VERIFICATION), "o certificado do servidor não pôde ser verificado");
    EXPECT_EQ(motivo_falha_rede(CURLE_RECV_ERROR), "a conexão caiu");
    EXPECT_EQ(motivo_falha_rede(CURLE_OBSOLETE20), "falha de rede");
}

}  // namespace
}  // namespace arbenta::robots
