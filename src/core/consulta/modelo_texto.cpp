/*
 * Fills placeholders in a text and cuts texts into lines, copying the pieces into new strings.
 */
#include "core/consulta/modelo_texto.h"

namespace arbenta::consulta {

std::string preencher_modelo(std::string_view modelo, std::initializer_list<ValorModelo> valores) {
    std::string saida;
    saida.reserve(modelo.size() + 32);
    std::size_t i = 0;
    while (i < modelo.size()) {
        bool trocou = false;
        if (modelo[i] == '{') {
            for (const auto& [nome, valor] : valores) {
                // Names are compared with their braces included, and the first match in table
                // order wins. The position then jumps past the whole name, so "{n}" moves it by
                // three.
                if (modelo.compare(i, nome.size(), nome) == 0) {
                    saida += valor;
                    i += nome.size();
                    trocou = true;
                    break;
                }
            }
        }
        if (!trocou) saida += modelo[i++];
    }
    return saida;
}

std::vector<std::string> dividir_linhas(std::string_view texto) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t fim = texto.find('\n', inicio);
        // Empty text gives one empty line, and a final line break adds an empty last one: "a\n"
        // gives "a" and "".
        linhas.emplace_back(texto.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
        if (fim == std::string_view::npos) break;
        inicio = fim + 1;
    }
    return linhas;
}

}  // namespace arbenta::consulta
