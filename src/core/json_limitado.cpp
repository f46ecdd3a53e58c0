#include "core/json_limitado.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arbenta {

namespace {

using json = nlohmann::ordered_json;

// Builds the value event by event, as the library's own builder does, refusing an array or object
// nested past the bound and any value past the count when it opens. (The library's parser with a
// callback, which could do the same, walks every parent again after each value it closes: a list
// of many records took time quadratic in their number.)
class Construtor {
public:
    Construtor(json& raiz, const LimitesJson& limites) : raiz_(raiz), limites_(limites) {}

    bool null() { return valor(nullptr); }
    bool boolean(bool v) { return valor(v); }
    bool number_integer(json::number_integer_t v) { return valor(v); }
    bool number_unsigned(json::number_unsigned_t v) { return valor(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return valor(v); }
    bool string(json::string_t& v) { return valor(std::move(v)); }
    bool binary(json::binary_t& v) { return valor(json::binary(std::move(v))); }

    bool start_object(std::size_t) { return abrir(json::object()); }
    bool start_array(std::size_t) { return abrir(json::array()); }
    bool key(json::string_t& chave) {
        // A key met again keeps its place and takes the later value, as the library's builder.
        chave_ = &(*pilha_.back())[chave];
        return true;
    }
    bool end_object() {
        pilha_.pop_back();
        return true;
    }
    bool end_array() {
        pilha_.pop_back();
        return true;
    }

    bool parse_error(std::size_t posicao, const std::string&, const json::exception& e) {
        // A number past what a double holds (1e400) comes here as out_of_range.
        erro_ = dynamic_cast<const json::out_of_range*>(&e)
                    ? ErroJsonLimitado(ErroJsonLimitado::Motivo::Numero, 0, "JSON inválido: número fora do alcance")
                    : ErroJsonLimitado(ErroJsonLimitado::Motivo::Sintaxe, posicao,
                                       "JSON inválido na posição " + std::to_string(posicao));
        return false;
    }

    // What stopped the parse, when something did.
    const std::optional<ErroJsonLimitado>& erro() const { return erro_; }

private:
    // Counts a value against the bound; false (and the failure kept) past it.
    bool contar() {
        if (++valores_ <= limites_.valores) return true;
        erro_ = ErroJsonLimitado(ErroJsonLimitado::Motivo::Valores, 0,
                                 "JSON com valores demais (mais de " + std::to_string(limites_.valores) + ")");
        return false;
    }

    // Where the next value goes: the root, the open array's end, or the key just read.
    json* colocar(json&& v) {
        if (pilha_.empty()) {
            raiz_ = std::move(v);
            return &raiz_;
        }
        json& dono = *pilha_.back();
        if (dono.is_array()) {
            dono.push_back(std::move(v));
            return &dono.back();
        }
        *chave_ = std::move(v);
        return chave_;
    }

    bool valor(json&& v) {
        if (!contar()) return false;
        colocar(std::move(v));
        return true;
    }

    bool abrir(json&& vazio) {
        // The containers around it, as the library counts the depth.
        if (pilha_.size() >= static_cast<std::size_t>(limites_.profundidade)) {
            erro_ = ErroJsonLimitado(ErroJsonLimitado::Motivo::Profundidade, 0,
                                     "JSON aninhado demais (mais de " + std::to_string(limites_.profundidade) + " níveis)");
            return false;
        }
        if (!contar()) return false;
        pilha_.push_back(colocar(std::move(vazio)));
        return true;
    }

    json& raiz_;
    const LimitesJson& limites_;
    std::vector<json*> pilha_;  // the arrays and objects open, outermost first
    json* chave_ = nullptr;     // the place of the key just read in the open object
    std::size_t valores_ = 0;
    std::optional<ErroJsonLimitado> erro_;
};

}  // namespace

nlohmann::ordered_json analisar_json_limitado(std::string_view texto, const LimitesJson& limites) {
    json valor;
    Construtor construtor(valor, limites);
    if (!json::sax_parse(texto.begin(), texto.end(), &construtor)) {
        if (construtor.erro()) throw *construtor.erro();
        throw ErroJsonLimitado(ErroJsonLimitado::Motivo::Sintaxe, 0, "JSON inválido na posição 0");
    }
    return valor;
}

}  // namespace arbenta
