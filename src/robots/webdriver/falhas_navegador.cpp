/*
 * Turns failures reported by chromedriver and libcurl into short Portuguese reasons by table
 * lookup, with no state kept between calls. A driver error is looked up by its code first, then by
 * known fragments of its message, and ends on a general reason, so the caller gets a sentence even
 * for a code the table lacks. The descriptive form trims the message before that lookup and then
 * attaches the trimmed text to the reason. The libcurl mapping is separate and serves the HTTP
 * client, which appends libcurl's own text itself.
 */
#include "robots/webdriver/falhas_navegador.h"

#include <curl/curl.h>

#include <array>
#include <utility>

namespace arbenta::robots {

namespace {

bool contem(std::string_view texto, std::string_view trecho) { return texto.find(trecho) != std::string_view::npos; }

// The errors Chrome gives for a page that could not be opened ("net::ERR_..."), most specific first.
std::string motivo_rede_do_navegador(std::string_view mensagem) {
    // The declared size must equal the number of rows. A larger one would leave pairs with empty
    // keys, and an empty key is found in any message. The last two keys are prefixes that cover
    // whole families, so "net::ERR_CERT_DATE_INVALID" matches "ERR_CERT_".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> motivos{{
        {"ERR_NAME_NOT_RESOLVED", "o endereço do site não foi encontrado"},
        {"ERR_CONNECTION_REFUSED", "o site recusou a conexão"},
        {"ERR_CONNECTION_TIMED_OUT", "o site não respondeu a tempo"},
        {"ERR_TIMED_OUT", "o site não respondeu a tempo"},
        {"ERR_INTERNET_DISCONNECTED", "sem conexão com a internet"},
        {"ERR_CONNECTION_RESET", "a conexão com o site caiu"},
        {"ERR_CONNECTION_CLOSED", "a conexão com o site caiu"},
        {"ERR_CERT_", "o certificado do site não é válido"},
        {"ERR_SSL_", "falha na conexão segura com o site"},
    }};
    for (const auto& [erro, motivo] : motivos) {
        if (contem(mensagem, erro)) return std::string(motivo);
    }
    return "a página não pôde ser aberta";
}

}  // namespace

std::string motivo_erro_driver(std::string_view codigo, std::string_view mensagem) {
    // Keys are compared whole, not searched for, so "timeout" and "script timeout" cannot be
    // confused and the order of rows does not matter. The size must match the rows here too, or an
    // empty codigo would match an empty filler pair.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 26> motivos{{
        {"no such window", "a janela do navegador foi fechada"},
        {"invalid session id", "o navegador foi fechado"},
        {"session not created", "o navegador não abriu a sessão"},
        {"no such element", "o elemento não foi encontrado na página"},
        {"no such frame", "o quadro não foi encontrado na página"},
        {"no such shadow root", "o elemento não foi encontrado na página"},
        {"detached shadow root", "a página mudou e o elemento não está mais nela"},
        {"stale element reference", "a página mudou e o elemento não está mais nela"},
        {"element click intercepted", "outro elemento da página cobre o clique"},
        {"element not interactable", "o elemento da página não aceita interação"},
        {"invalid element state", "o elemento da página não pode ser alterado agora"},
        {"move target out of bounds", "o alvo está fora da janela"},
        {"timeout", "a página não respondeu a tempo"},
        {"script timeout", "o script da página não terminou a tempo"},
        {"javascript error", "erro de script na página"},
        {"unexpected alert open", "uma caixa de diálogo da página está aberta"},
        {"no such alert", "nenhuma caixa de diálogo da página está aberta"},
        {"insecure certificate", "o certificado do site não é válido"},
        {"invalid selector", "o seletor de elementos é inválido"},
        {"invalid argument", "o navegador recusou o pedido"},
        {"unknown command", "o navegador não conhece o comando"},
        {"unknown method", "o navegador não conhece o comando"},
        {"unsupported operation", "o navegador não aceita o comando"},
        {"no such cookie", "o cookie não foi encontrado"},
        {"unable to set cookie", "o cookie não pôde ser gravado"},
        {"unable to capture screen", "a tela não pôde ser capturada"},
    }};
    for (const auto& [c, motivo] : motivos) {
        if (codigo == c) return std::string(motivo);
    }
    // Reached only when the code is not in the table. The network test comes before the tests for
    // a lost browser, so a message holding both kinds of text is reported as a page that failed to
    // open.
    if (contem(mensagem, "net::ERR_")) return motivo_rede_do_navegador(mensagem);
    if (contem(mensagem, "chrome not reachable") || contem(mensagem, "not connected to DevTools") ||
        contem(mensagem, "target window already closed")) {
        return "o navegador foi fechado ou parou de responder";
    }
    return "falha do navegador";
}

std::string descrever_erro_driver(std::string_view codigo, std::string_view mensagem) {
    // Cutting comes first so that the prefix test, the search for known fragments and the text in
    // parentheses all work on the first line alone.
    if (const auto nl = mensagem.find('\n'); nl != std::string_view::npos) mensagem = mensagem.substr(0, nl);
    std::string detalhe(mensagem);
    // Code "timeout" with message "waited 30 s" gives the detail "timeout: waited 30 s", and with
    // an empty message just "timeout". A message that already starts with the code is left as it
    // is. A message shorter than the code is no problem, since substr stops at its end.
    if (!codigo.empty() && mensagem.substr(0, codigo.size()) != codigo) {
        detalhe = mensagem.empty() ? std::string(codigo) : std::string(codigo) + ": " + detalhe;
    }
    const std::string motivo = motivo_erro_driver(codigo, mensagem);
    return detalhe.empty() ? motivo : motivo + " (" + detalhe + ")";
}

std::string motivo_falha_rede(int codigo_curl) {
    // Results with the same meaning for the user share one text. A result without a case gets the
    // general reason, so the function accepts any code libcurl may return.
    switch (static_cast<CURLcode>(codigo_curl)) {
        case CURLE_COULDNT_CONNECT: return "a conexão foi recusada";
        case CURLE_OPERATION_TIMEDOUT: return "tempo esgotado";
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return "o endereço não foi encontrado";
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE: return "a conexão caiu";
        case CURLE_PEER_FAILED_VERIFICATION: return "o certificado do servidor não pôde ser verificado";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM: return "falha na conexão segura";
        case CURLE_FILESIZE_EXCEEDED: return "resposta maior que o permitido";
        case CURLE_WRITE_ERROR: return "a resposta não pôde ser guardada";
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return "endereço inválido";
        case CURLE_TOO_MANY_REDIRECTS: return "redirecionamentos demais";
        case CURLE_OUT_OF_MEMORY: return "memória insuficiente";
        default: return "falha de rede";
    }
}

}  // namespace arbenta::robots
