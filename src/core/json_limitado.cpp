#include "core/json_limitado.h"

#include <string>

namespace arbenta {

namespace {
struct ForaDoLimite {
    ErroJsonLimitado::Motivo motivo;
};
}  // namespace

nlohmann::ordered_json analisar_json_limitado(std::string_view texto, const LimitesJson& limites) {
    using json = nlohmann::ordered_json;
    using E = json::parse_event_t;
    std::size_t valores = 0;
    // The callback sees each array and object as it opens, with the number of containers around
    // it, and each value as it is read: the text is refused there.
    const auto limite = [&](int nivel, E evento, json&) {
        if ((evento == E::object_start || evento == E::array_start) && nivel >= limites.profundidade) {
            throw ForaDoLimite{ErroJsonLimitado::Motivo::Profundidade};
        }
        if ((evento == E::object_start || evento == E::array_start || evento == E::value) &&
            ++valores > limites.valores) {
            throw ForaDoLimite{ErroJsonLimitado::Motivo::Valores};
        }
        return true;
    };
    try {
        return json::parse(texto.begin(), texto.end(), limite);
    } catch (const ForaDoLimite& f) {
        if (f.motivo == ErroJsonLimitado::Motivo::Profundidade) {
            throw ErroJsonLimitado(f.motivo, 0,
                                   "JSON aninhado demais (mais de " + std::to_string(limites.profundidade) + " níveis)");
        }
        throw ErroJsonLimitado(f.motivo, 0, "JSON com valores demais (mais de " + std::to_string(limites.valores) + ")");
    } catch (const json::parse_error& e) {
        // what() quotes the input: give the position only.
        throw ErroJsonLimitado(ErroJsonLimitado::Motivo::Sintaxe, e.byte,
                               "JSON inválido na posição " + std::to_string(e.byte));
    } catch (const json::exception&) {
        // A number past what a double holds fails the parse as out_of_range, quoting it.
        throw ErroJsonLimitado(ErroJsonLimitado::Motivo::Numero, 0, "JSON inválido: número fora do alcance");
    }
}

}  // namespace arbenta
