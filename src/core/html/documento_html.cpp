/*
 * Parses a page with gumbo and answers questions about its tree by node number. The constructor
 * converts the source, parses it with memory drawn from an arena, and lays the nodes out in
 * document order, each with its parent and the end of its subtree. From then on whatever lies
 * beneath a node is a plain index range, so searches and texts are loops that can jump over a
 * whole subtree. seguinte() and ancestral() fill tables on first use and keep them, while textos()
 * works out every node's stretch of one joined text.
 */
#include "core/html/documento_html.h"

#include "core/html/conversao_utf8.h"
#include "core/html/texto_indexado.h"
#include "core/texto.h"

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <map>
#include <stdexcept>

namespace arbenta::html {

namespace {

// Marks "no parent" and "no such ancestor", so no node may have this number; numerar() and
// textos() throw before a count or position reaches it.
constexpr std::uint32_t NENHUM = std::numeric_limits<std::uint32_t>::max();

// Every block that gumbo takes is linked into one list, so that the whole tree goes at once
// without gumbo_destroy_output, which walks the tree recursively.
struct alignas(alignof(std::max_align_t)) Cabecalho {
    Cabecalho* anterior;
    Cabecalho* proximo;
};

// A circular list whose sentinel points to itself when empty, so linking and unlinking have no end
// cases. Blocks hold the sentinel's address, which is why an arena cannot be copied.
struct Arena {
    Cabecalho sentinela{&sentinela, &sentinela};

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        Cabecalho* c = sentinela.proximo;
        while (c != &sentinela) {
            Cabecalho* seguinte = c->proximo;
            std::free(c);
            c = seguinte;
        }
    }
};

void* alocar(void* dados, std::size_t tamanho) {
    auto* arena = static_cast<Arena*>(dados);
    auto* c = static_cast<Cabecalho*>(std::malloc(sizeof(Cabecalho) + tamanho));
    if (!c) return nullptr;  // as gumbo's own allocator
    c->anterior = &arena->sentinela;
    c->proximo = arena->sentinela.proximo;
    arena->sentinela.proximo->anterior = c;
    arena->sentinela.proximo = c;
    // The header's alignment makes its size a multiple of max_align_t's, so the address just past
    // it suits any ordinary type, as malloc's does.
    return c + 1;
}

void liberar(void*, void* ponteiro) {
    if (!ponteiro) return;
    Cabecalho* c = static_cast<Cabecalho*>(ponteiro) - 1;
    // Both neighbours always exist, the sentinel at the least, so a block unlinks itself without
    // knowing its arena.
    c->anterior->proximo = c->proximo;
    c->proximo->anterior = c->anterior;
    std::free(c);
}

bool e_elemento(const GumboNode* no) { return no->type == GUMBO_NODE_ELEMENT || no->type == GUMBO_NODE_TEMPLATE; }

bool e_texto(const GumboNode* no) {
    return no->type == GUMBO_NODE_TEXT || no->type == GUMBO_NODE_WHITESPACE || no->type == GUMBO_NODE_CDATA;
}

const GumboVector* filhos(const GumboNode* no) {
    if (no->type == GUMBO_NODE_DOCUMENT) return &no->v.document.children;
    if (e_elemento(no)) return &no->v.element.children;
    return nullptr;
}

// Changes only A to Z, so the bytes of UTF-8 characters pass through untouched whatever the
// locale.
std::string em_minusculas(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
}

// The name of an element as written (lower case): the known tags by gumbo's table, any other
// from its start tag in the source.
std::string nome_do_elemento(const GumboNode* no) {
    if (no->v.element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(no->v.element.tag);
    GumboStringPiece original = no->v.element.original_tag;
    if (!original.data || original.length == 0) return {};
    // Narrows the piece from the whole start tag to its name: "<Foo bar>" becomes "Foo", which is
    // then lower-cased.
    gumbo_tag_from_original_text(&original);
    return em_minusculas(std::string_view(original.data, original.length));
}

// A tag asked for: gumbo's number, and the name for tags gumbo does not know.
struct TagProcurada {
    GumboTag tag = GUMBO_TAG_LAST;
    std::string nome;
    bool vazia = true;

    // An empty name matches no node, so as a barrier it stops nothing; this is how an omitted
    // `sem_entrar` works.
    explicit TagProcurada(std::string_view nome_tag) : nome(em_minusculas(nome_tag)), vazia(nome_tag.empty()) {
        if (!vazia) tag = gumbo_tag_enum(nome.c_str());
    }
    bool casa(const GumboNode* no) const {
        if (vazia || !e_elemento(no)) return false;
        // Tags known to gumbo compare by number. Unknown ones all share GUMBO_TAG_UNKNOWN, so only
        // their names tell them apart.
        if (tag != GUMBO_TAG_UNKNOWN) return no->v.element.tag == tag;
        return no->v.element.tag == GUMBO_TAG_UNKNOWN && nome_do_elemento(no) == nome;
    }
};

bool branco_ascii(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool borda_ascii_visivel(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F;
}

}  // namespace

struct DocumentoHtml::Impl {
    std::string fonte;  // gumbo's tree points into it
    Arena arena;
    GumboOptions opcoes = kGumboDefaultOptions;
    GumboOutput* saida = nullptr;
    // Every node in document order, with the index one past its last descendant and its parent.
    std::vector<const GumboNode*> nos;
    std::vector<std::uint32_t> fim;
    std::vector<std::uint32_t> pai;
    // seguinte(): the matching elements of each (tag, class) asked for, in document order.
    mutable std::map<std::pair<std::string, std::string>, std::vector<std::uint32_t>> seguintes;
    // ancestral(): for each tag asked for, every node's nearest enclosing element of it.
    mutable std::map<std::string, std::vector<std::uint32_t>> ancestrais;

    // Walks the tree with a stack of open nodes and the next child of each. For <p>a<b>c</b></p>
    // with p at 5, "a" is 6, b is 7 and "c" is 8; the ends are 9 for p and b, 7 for "a".
    void numerar() {
        struct Aberto {
            std::uint32_t indice;
            unsigned int proximo_filho;
        };
        const auto acrescentar = [&](const GumboNode* no, std::uint32_t pai_no) {
            if (nos.size() >= NENHUM) throw std::length_error("página grande demais");
            nos.push_back(no);
            pai.push_back(pai_no);
            // One past the node itself, which is already final for a leaf; a node with children
            // gets its real end when it leaves the stack.
            fim.push_back(static_cast<std::uint32_t>(nos.size()));
            return static_cast<std::uint32_t>(nos.size() - 1);
        };
        std::vector<Aberto> pilha;
        pilha.push_back({acrescentar(saida->document, NENHUM), 0});
        while (!pilha.empty()) {
            Aberto& topo = pilha.back();
            const GumboVector* f = filhos(nos[topo.indice]);
            if (f && topo.proximo_filho < f->length) {
                const auto* filho = static_cast<const GumboNode*>(f->data[topo.proximo_filho++]);
                const std::uint32_t i = acrescentar(filho, topo.indice);
                // The push may move the stack's storage and leave `topo` dangling, so its child
                // counter was advanced and its index read before this.
                if (filhos(filho)) pilha.push_back({i, 0});
            } else {
                fim[topo.indice] = static_cast<std::uint32_t>(nos.size());
                pilha.pop_back();
            }
        }
    }

    // Text beneath <script> and <style> is code, not text.
    bool sem_texto(const GumboNode* no) const {
        return e_elemento(no) && (no->v.element.tag == GUMBO_TAG_SCRIPT || no->v.element.tag == GUMBO_TAG_STYLE);
    }
};

DocumentoHtml::DocumentoHtml(std::string_view fonte) : d_(std::make_unique<Impl>()) {
    // Stored before parsing and not changed afterwards, since the tree keeps pointers into this
    // copy and not into the caller's text.
    d_->fonte = converter_para_utf8(fonte);
    d_->opcoes.allocator = alocar;
    d_->opcoes.deallocator = liberar;
    d_->opcoes.userdata = &d_->arena;
    d_->opcoes.max_errors = 0;  // the parse errors are never read
    d_->saida = gumbo_parse_with_options(&d_->opcoes, d_->fonte.data(), d_->fonte.size());
    if (!d_->saida || !d_->saida->document) throw std::runtime_error("o analisador HTML não produziu um documento");
    d_->numerar();
}

DocumentoHtml::~DocumentoHtml() = default;
// A move hands over the Impl pointer alone, so the arena and source that gumbo's tree refers to
// keep their addresses. The document moved from holds no Impl and can only be assigned to or
// destroyed.
DocumentoHtml::DocumentoHtml(DocumentoHtml&&) noexcept = default;
DocumentoHtml& DocumentoHtml::operator=(DocumentoHtml&&) noexcept = default;

std::string DocumentoHtml::tag(Elemento e) const {
    const GumboNode* no = d_->nos[e.indice_];
    return e_elemento(no) ? nome_do_elemento(no) : std::string();
}

bool DocumentoHtml::tem_classe(Elemento e, std::string_view classe) const {
    const GumboNode* no = d_->nos[e.indice_];
    if (!e_elemento(no) || classe.empty()) return false;
    const GumboAttribute* a = gumbo_get_attribute(&no->v.element.attributes, "class");
    if (!a || !a->value) return false;
    const std::string_view valor(a->value);
    std::size_t i = 0;
    while (i < valor.size()) {
        while (i < valor.size() && branco_ascii(valor[i])) ++i;
        std::size_t j = i;
        while (j < valor.size() && !branco_ascii(valor[j])) ++j;
        // Compares whole names and case: "item" is not found in "item-novo" or "Item". The j > i
        // test skips the empty name after trailing blanks.
        if (j > i && valor.substr(i, j - i) == classe) return true;
        i = j;
    }
    return false;
}

std::vector<Elemento> DocumentoHtml::elementos(Elemento sob, std::string_view tag, std::string_view sem_entrar) const {
    const TagProcurada procurada(tag);
    const TagProcurada barreira(sem_entrar);
    std::vector<Elemento> r;
    const std::uint32_t ate = d_->fim[sob.indice_];
    for (std::uint32_t i = sob.indice_ + 1; i < ate;) {
        const GumboNode* no = d_->nos[i];
        if (procurada.casa(no)) r.push_back(Elemento(i));
        // A barrier element is tested for a match first and then jumped over, so with "table" for
        // both names a nested table is listed but the tables inside it are not.
        i = barreira.casa(no) ? d_->fim[i] : i + 1;
    }
    return r;
}

std::optional<Elemento> DocumentoHtml::seguinte(Elemento depois_de, std::string_view tag, std::string_view classe) const {
    auto chave = std::make_pair(em_minusculas(tag), std::string(classe));
    auto it = d_->seguintes.find(chave);
    if (it == d_->seguintes.end()) {
        const TagProcurada procurada(tag);
        std::vector<std::uint32_t> lista;
        for (std::uint32_t i = 0; i < d_->nos.size(); ++i) {
            if (procurada.casa(d_->nos[i]) && tem_classe(Elemento(i), classe)) lista.push_back(i);
        }
        it = d_->seguintes.emplace(std::move(chave), std::move(lista)).first;
    }
    const auto& lista = it->second;
    // The list was built in ascending order, so a binary search finds the first index strictly
    // greater: from 9 in {4, 9, 15} the answer is 15.
    const auto achado = std::upper_bound(lista.begin(), lista.end(), depois_de.indice_);
    if (achado == lista.end()) return std::nullopt;
    return Elemento(*achado);
}

std::optional<Elemento> DocumentoHtml::ancestral(Elemento de, std::string_view tag) const {
    auto it = d_->ancestrais.find(em_minusculas(tag));
    if (it == d_->ancestrais.end()) {
        // A parent comes before its children in document order: one pass fills the table.
        const TagProcurada procurada(tag);
        std::vector<std::uint32_t> tabela(d_->nos.size(), NENHUM);
        for (std::uint32_t i = 1; i < d_->nos.size(); ++i) {
            const std::uint32_t p = d_->pai[i];
            // Either the parent matches or its own answer is inherited. With tr at 5, td at 7 and
            // text at 8, asking for "tr" gives 5 for the td, and the text takes 5 from the td.
            tabela[i] = procurada.casa(d_->nos[p]) ? p : tabela[p];
        }
        it = d_->ancestrais.emplace(em_minusculas(tag), std::move(tabela)).first;
    }
    const std::uint32_t achado = it->second[de.indice_];
    if (achado == NENHUM) return std::nullopt;
    return Elemento(achado);
}

bool DocumentoHtml::dentro(Elemento e, Elemento sob) const {
    return e.indice_ > sob.indice_ && e.indice_ < d_->fim[sob.indice_];
}

std::string_view DocumentoHtml::peca(std::uint32_t indice, bool aparar_peca, std::string& guarda) const {
    std::string_view p(d_->nos[indice]->v.text.text);
    // Visible ASCII at both ends means nothing to trim, and the view is returned without a copy. A
    // byte from 0x80 up may belong to a blank outside ASCII, so aparar decides. The view may point
    // into `guarda`, so the next call with it can spoil the result.
    if (aparar_peca && !p.empty() && !(borda_ascii_visivel(p.front()) && borda_ascii_visivel(p.back()))) {
        guarda = aparar(p);
        p = guarda;
    }
    return p;
}

std::string DocumentoHtml::juntar(Elemento e, std::string_view sem_entrar, std::string_view separador,
                                  bool aparar_pecas) const {
    const TagProcurada barreira(sem_entrar);
    std::string r;
    std::string guarda;
    const std::uint32_t ate = d_->fim[e.indice_];
    for (std::uint32_t i = e.indice_ + 1; i < ate;) {
        const GumboNode* no = d_->nos[i];
        if (d_->sem_texto(no) || barreira.casa(no)) {
            i = d_->fim[i];
            continue;
        }
        if (!e_texto(no)) {
            ++i;
            continue;
        }
        const std::string_view p = peca(i++, aparar_pecas, guarda);
        if (aparar_pecas && p.empty()) continue;
        if (!r.empty()) r.append(separador);
        r.append(p);
    }
    return r;
}

std::string DocumentoHtml::texto(Elemento e, std::string_view sem_entrar) const { return juntar(e, sem_entrar, " ", true); }

std::string DocumentoHtml::texto_compacto(Elemento e, std::string_view sem_entrar) const {
    return juntar(e, sem_entrar, "", true);
}

std::string DocumentoHtml::texto_pagina() const { return juntar(documento(), {}, "", false); }

TextoIndexado DocumentoHtml::textos(Juncao juncao, Caixa caixa) const {
    const std::string_view separador = juncao == Juncao::Blanco ? " " : "";
    const auto n = static_cast<std::uint32_t>(d_->nos.size());
    TextoIndexado t;
    // Where each node's piece starts and ends in the joined text; a node without a piece (an
    // element, an empty piece, text of a script) starts at the next piece and ends at the last.
    std::vector<std::uint32_t> comeco(n + 1), termino(n + 1);
    const auto posicao = [&] {
        if (t.texto_.size() >= NENHUM) throw std::length_error("texto da página grande demais");
        return static_cast<std::uint32_t>(t.texto_.size());
    };
    std::vector<char> tem_peca(n, 0);
    std::string guarda, maiuscula;
    for (std::uint32_t i = 0; i < n;) {
        const GumboNode* no = d_->nos[i];
        if (d_->sem_texto(no)) {
            // Script and style nodes still need their ends carried forward, because an element's
            // end is looked up at the index after its last descendant.
            for (const std::uint32_t fim = d_->fim[i]; i < fim; ++i) termino[i + 1] = termino[i];
            continue;
        }
        termino[i + 1] = termino[i];
        if (e_texto(no)) {
            std::string_view p = peca(i, true, guarda);
            if (!p.empty()) {
                if (caixa == Caixa::Maiusculas) {
                    // Upper-casing can change the length in bytes, so it comes before the
                    // positions are taken.
                    maiuscula = maiusculas(std::string(p));
                    p = maiuscula;
                }
                if (!t.texto_.empty()) t.texto_.append(separador);
                // Taken after the separator, so that no element's text begins with the joining
                // blank.
                comeco[i] = posicao();
                t.texto_.append(p);
                termino[i + 1] = posicao();
                tem_peca[i] = 1;
            }
        }
        ++i;
    }
    comeco[n] = posicao();
    for (std::uint32_t i = n; i-- > 0;) {
        if (!tem_peca[i]) comeco[i] = comeco[i + 1];
    }
    // An element's text runs from its first piece to the end of its last.
    t.inicio_.resize(n);
    t.fim_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // For <p>ab<b>cd</b></p> with p at 1, "ab" 2, b 3 and "cd" 4, joined as "ab cd": p runs
        // from comeco[2] = 0 to termino[5] = 5, and b from comeco[4] = 3 to 5. An element without
        // pieces gets a start at or past its end, since the start looks ahead and the end looks
        // back.
        t.inicio_[i] = comeco[i + 1];
        t.fim_[i] = termino[d_->fim[i]];
    }
    return t;
}

}  // namespace arbenta::html
