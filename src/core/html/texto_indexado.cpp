#include "core/html/texto_indexado.h"

#include <algorithm>

namespace arbenta::html {

std::string_view TextoIndexado::de(Elemento e) const {
    const std::uint32_t a = inicio_[e.indice_], b = fim_[e.indice_];
    if (a >= b) return {};
    return std::string_view(texto_).substr(a, b - a);
}

TextoIndexado::Trecho TextoIndexado::localizar(std::string_view trecho) const {
    Trecho t;
    t.texto_ = this;
    t.tamanho_ = trecho.size();
    if (trecho.empty()) return t;
    for (std::size_t p = texto_.find(trecho); p != std::string::npos; p = texto_.find(trecho, p + 1)) {
        t.posicoes_.push_back(static_cast<std::uint32_t>(p));
    }
    return t;
}

bool TextoIndexado::Trecho::em(Elemento e) const {
    const std::uint32_t a = texto_->inicio_[e.indice_], b = texto_->fim_[e.indice_];
    if (tamanho_ == 0) return true;
    if (a >= b) return false;
    // The first place at or after the element's start ends first of those that start there.
    const auto p = std::lower_bound(posicoes_.begin(), posicoes_.end(), a);
    return p != posicoes_.end() && *p + tamanho_ <= b;
}

}  // namespace arbenta::html
