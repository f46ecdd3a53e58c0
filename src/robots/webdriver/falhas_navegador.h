#pragma once
// Failures of the browser and of the network, in Portuguese: the one place where what the
// WebDriver client (its driver's error codes) and its HTTP layer (libcurl's results) report
// becomes the reason that reaches a log line or a box. The driver's or the library's own text
// follows in parentheses, for support.
#include <string>
#include <string_view>

namespace arbenta::robots {

// The reason for a W3C WebDriver error code and its message: "no such window" is "a janela do
// navegador foi fechada"; an "unknown error" about a page that could not be opened
// ("net::ERR_...") or a browser that went away is told as such; any other code "falha do
// navegador".
std::string motivo_erro_driver(std::string_view codigo, std::string_view mensagem);

// "{motivo} ({mensagem})": the driver's message cut at its first line (chromedriver appends a
// stack trace) and led by the code when it does not already begin with it.
std::string descrever_erro_driver(std::string_view codigo, std::string_view mensagem);

// The reason for a libcurl result code (a CURLcode).
std::string motivo_falha_rede(int codigo_curl);

}  // namespace arbenta::robots
