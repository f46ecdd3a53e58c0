#pragma once
// A parsed HTML page (gumbo underneath) and the questions the consultation asks of it: the
// elements of a tag beneath an element, the first element of a tag and class after an element,
// the nearest enclosing element of a tag, and texts.
//
// Document order is the order of the start tags in the page. Text pieces are the page's text
// nodes (entities decoded); the text of <script> and <style> and the comments never count.
// Nothing here recurses: the tree is numbered once in document order with an explicit stack,
// and gumbo's own recursive clean-up is never run (its memory is released block by block),
// so a deeply nested page cannot exhaust a thread's stack.
//
// A document is read by one thread at a time (seguinte() and ancestral() keep caches).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::html {

class TextoIndexado;

// An element of one DocumentoHtml, or the document itself; valid while that document lives.
// Elements compare in document order.
class Elemento {
public:
    Elemento() = default;
    auto operator<=>(const Elemento&) const = default;

private:
    friend class DocumentoHtml;
    friend class TextoIndexado;
    explicit Elemento(std::uint32_t indice) : indice_(indice) {}
    std::uint32_t indice_ = 0;  // position in document order; 0 is the document
};

class DocumentoHtml {
public:
    // The source converted to UTF-8 (conversao_utf8.h), then parsed as a whole HTML page;
    // every text parses (the HTML rules mend what is malformed).
    explicit DocumentoHtml(std::string_view fonte);
    ~DocumentoHtml();
    DocumentoHtml(DocumentoHtml&&) noexcept;
    DocumentoHtml& operator=(DocumentoHtml&&) noexcept;

    Elemento documento() const { return Elemento(0); }

    // The tag name in lower case ("" for the document).
    std::string tag(Elemento e) const;
    // True when the element's class attribute holds the class among its blank-separated names.
    bool tem_classe(Elemento e, std::string_view classe) const;

    // The elements of the tag beneath `sob` (not `sob` itself), in document order. With
    // `sem_entrar`, what lies beneath an element of that tag (below `sob`) is left out; such an
    // element is itself listed when it has the tag asked for.
    std::vector<Elemento> elementos(Elemento sob, std::string_view tag, std::string_view sem_entrar = {}) const;
    // ... of the whole page.
    std::vector<Elemento> elementos(std::string_view tag) const { return elementos(documento(), tag); }

    // The first element of the tag whose classes include `classe` that comes after `depois_de`
    // in document order, anywhere in the page (elements inside `depois_de` included).
    std::optional<Elemento> seguinte(Elemento depois_de, std::string_view tag, std::string_view classe) const;
    // The nearest element of the tag that encloses `de` (not `de` itself). The first question
    // about a tag answers it for every element at once.
    std::optional<Elemento> ancestral(Elemento de, std::string_view tag) const;
    // True when `e` lies beneath `sob` (not `sob` itself).
    bool dentro(Elemento e, Elemento sob) const;

    // The text pieces beneath the element in document order, each trimmed of surrounding white
    // space, empty ones dropped, the rest joined with one blank (texto) or with nothing
    // (texto_compacto). `sem_entrar` leaves out what lies beneath elements of that tag.
    std::string texto(Elemento e, std::string_view sem_entrar = {}) const;
    std::string texto_compacto(Elemento e, std::string_view sem_entrar = {}) const;
    // Every text piece of the page, unchanged and untrimmed, joined with nothing.
    std::string texto_pagina() const;

    // The text (Juncao::Blanco) or the compact text (Juncao::Nada) of every element at once, for
    // readers that ask about many elements that may hold one another: one pass over the page,
    // then each element's text is a view (texto_indexado.h). Caixa::Maiusculas upper-cases it
    // (maiusculas() of each piece).
    enum class Juncao { Blanco, Nada };
    enum class Caixa { Original, Maiusculas };
    TextoIndexado textos(Juncao juncao, Caixa caixa = Caixa::Original) const;

private:
    struct Impl;
    // The piece of a text node as the texts take it: trimmed (aparar) or as it stands; a trimmed
    // piece may live in `guarda`.
    std::string_view peca(std::uint32_t indice, bool aparar, std::string& guarda) const;
    std::string juntar(Elemento e, std::string_view sem_entrar, std::string_view separador, bool aparar) const;
    std::unique_ptr<Impl> d_;
};

}  // namespace arbenta::html
