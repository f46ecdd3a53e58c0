#pragma once
// The text of every element of one page at once (DocumentoHtml::textos): the page's pieces joined
// once in document order, each element's text a range of that one text. Asking for the text of
// an element, or whether it holds a fixed text, then costs the same however much the element
// holds, so a reader that asks about rows inside rows, or thousands of labels in one row, stays
// linear in the page.
//
// The text of an element is what DocumentoHtml::texto (or texto_compacto) gives for it, except
// for <script> and <style> themselves, whose text is empty here as everywhere else.
#include "core/html/documento_html.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::html {

class TextoIndexado {
public:
    // The element's text; a view into this object, valid while it lives.
    std::string_view de(Elemento e) const;

    // The places of a fixed text in the page's text, for asking many elements whether their
    // text holds it: each answer is one binary search. Valid while its TextoIndexado lives.
    class Trecho {
    public:
        bool em(Elemento e) const;

    private:
        friend class TextoIndexado;
        const TextoIndexado* texto_ = nullptr;
        std::size_t tamanho_ = 0;
        std::vector<std::uint32_t> posicoes_;  // where it starts, ascending (overlaps included)
    };
    Trecho localizar(std::string_view trecho) const;

private:
    friend class DocumentoHtml;
    TextoIndexado() = default;

    std::string texto_;
    // Per node, the range [inicio_, fim_) of texto_ that is its text (inicio_ >= fim_: empty).
    std::vector<std::uint32_t> inicio_;
    std::vector<std::uint32_t> fim_;
};

}  // namespace arbenta::html
