#pragma once
// JSON text from outside (a stored file, a driver's answer) parsed within fixed bounds: arrays
// and objects nested too deep, or too many values, are refused while parsing, before anything
// past the bound is built. Nothing of the text is ever quoted in an error.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace arbenta {

struct LimitesJson {
    // Arrays and objects around a value, at most (the outermost is level 1).
    int profundidade = 32;
    // Values of every kind (arrays and objects included), at most.
    std::size_t valores = static_cast<std::size_t>(-1);
};

class ErroJsonLimitado : public std::runtime_error {
public:
    enum class Motivo {
        Sintaxe,       // not JSON; posicao says where
        Numero,        // a number beyond what a double holds (1e400)
        Profundidade,  // nested deeper than the bound
        Valores,       // more values than the bound
    };
    ErroJsonLimitado(Motivo motivo, std::size_t posicao, const std::string& texto)
        : std::runtime_error(texto), motivo_(motivo), posicao_(posicao) {}
    Motivo motivo() const { return motivo_; }
    std::size_t posicao() const { return posicao_; }

private:
    Motivo motivo_;
    std::size_t posicao_;
};

// Throws ErroJsonLimitado, never another exception of the parser.
nlohmann::ordered_json analisar_json_limitado(std::string_view texto, const LimitesJson& limites);

}  // namespace arbenta
