// The driver's answers: the first byte picks the HTTP status (even: 200, odd: an error status),
// the rest is the body. Nothing but ErroWebDriver may escape, an error's text stays one short
// line, and an accepted value never nests deeper than the bound.
#include "comum.h"
#include "robots/webdriver/resposta_webdriver.h"

#include <vector>

using namespace arbenta;
using namespace arbenta::robots;

namespace {

int profundidade(const json& v) {
    int maxima = 0;
    std::vector<std::pair<const json*, int>> pendentes{{&v, v.is_structured() ? 1 : 0}};
    while (!pendentes.empty()) {
        const auto [atual, nivel] = pendentes.back();
        pendentes.pop_back();
        maxima = std::max(maxima, nivel);
        if (!atual->is_structured()) continue;
        for (const auto& filho : *atual) pendentes.emplace_back(&filho, filho.is_structured() ? nivel + 1 : nivel);
    }
    return maxima;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    if (n == 0) return 0;
    const long status = dados[0] % 2 == 0 ? 200 : 400 + dados[0] % 101;
    const std::string corpo(reinterpret_cast<const char*>(dados + 1), n - 1);
    try {
        const json valor = interpretar_resposta(status, corpo);
        if (status != 200) fuzz::falhou("uma resposta de erro foi aceita");
        // "value" sits under the answer's own object: one level less.
        if (profundidade(valor) > PROFUNDIDADE_MAXIMA_RESPOSTA - 1) fuzz::falhou("valor aninhado além do limite");
    } catch (const ErroWebDriver& e) {
        // The code and the message, each at most COMPRIMENTO_MAXIMO_MENSAGEM characters of up to
        // four bytes, "…" after each, and ": " between them.
        if (std::string(e.what()).size() > 2 * (4 * COMPRIMENTO_MAXIMO_MENSAGEM + 3) + 2) {
            fuzz::falhou("mensagem de erro longa demais");
        }
    }
    return 0;
}
