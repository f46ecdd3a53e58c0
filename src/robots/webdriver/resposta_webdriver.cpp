#include "robots/webdriver/resposta_webdriver.h"

#include "core/json_limitado.h"
#include "core/texto.h"
#include "robots/webdriver/falhas_navegador.h"

namespace arbenta::robots {

namespace {

std::string texto_de(const json* v) { return v && v->is_string() ? v->get<std::string>() : std::string(); }

}  // namespace

json interpretar_resposta(long status, const std::string& corpo) {
    json resposta;
    try {
        resposta = analisar_json_limitado(corpo, LimitesJson{PROFUNDIDADE_MAXIMA_RESPOSTA, VALORES_MAXIMOS_RESPOSTA});
    } catch (const ErroJsonLimitado& e) {
        std::string motivo;
        if (e.motivo() == ErroJsonLimitado::Motivo::Profundidade || e.motivo() == ErroJsonLimitado::Motivo::Valores) {
            motivo = std::string(": ") + e.what();
        }
        throw ErroWebDriver("resposta", "resposta inválida do driver (HTTP " + std::to_string(status) + ")" + motivo);
    }
    json valor;
    if (resposta.is_object()) {
        if (const auto it = resposta.find("value"); it != resposta.end()) valor = std::move(*it);
    }
    if (status == 200) return valor;

    std::string codigo = "desconhecido";
    std::string mensagem = "erro do driver";
    if (valor.is_object()) {
        const auto achar = [&](const char* chave) -> const json* {
            const auto it = valor.find(chave);
            return it == valor.end() ? nullptr : &*it;
        };
        codigo = encurtar(texto_de(achar("error")), COMPRIMENTO_MAXIMO_MENSAGEM);
        mensagem = texto_de(achar("message"));
    }
    // chromedriver appends a long stack trace to its messages; keep the first line, and of it
    // what a log line can show.
    if (const auto nl = mensagem.find('\n'); nl != std::string::npos) mensagem.resize(nl);
    throw ErroWebDriver(codigo, descrever_erro_driver(codigo, encurtar(mensagem, COMPRIMENTO_MAXIMO_MENSAGEM)));
}

}  // namespace arbenta::robots
