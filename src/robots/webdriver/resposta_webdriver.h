#pragma once
// The driver's answer to one command, {"value": ...}, read within fixed bounds: a page source
// may be large, but no answer may take memory or a log line without limit.
#include "robots/webdriver/webdriver.h"

#include <cstddef>
#include <string>

namespace arbenta::robots {

// Largest answer body accepted (bytes); a larger one fails the command.
inline constexpr std::size_t TAMANHO_MAXIMO_RESPOSTA = 64u * 1024u * 1024u;
// Arrays and objects around a value, at most; chromedriver's own answers nest a few levels.
inline constexpr int PROFUNDIDADE_MAXIMA_RESPOSTA = 32;
// Values in one answer, at most (a search that finds 100,000 elements answers 200,000).
inline constexpr std::size_t VALORES_MAXIMOS_RESPOSTA = 200000;
// Characters kept of a driver's error message (its first line), for the logs and boxes.
inline constexpr std::size_t COMPRIMENTO_MAXIMO_MENSAGEM = 300;

// The answer's value, moved out of the parsed body (null when it has none). Throws
// ErroWebDriver: for an HTTP status other than 200, with the driver's error code and the first
// line of its message, cut to COMPRIMENTO_MAXIMO_MENSAGEM characters; with the code "resposta"
// for a body that is not JSON within the bounds above.
json interpretar_resposta(long status, const std::string& corpo);

}  // namespace arbenta::robots
