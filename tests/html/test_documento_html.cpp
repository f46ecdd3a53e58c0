// The HTML reader: document order, the nested-element barrier, the following element, the
// enclosing element, the three texts and the indexed texts, pages that are not UTF-8, and a
// deeply nested page.
#include "core/html/conversao_utf8.h"
#include "core/html/documento_html.h"
#include "core/html/texto_indexado.h"
#include "core/texto.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <string>
#include <vector>

namespace arbenta::html {
namespace {

std::vector<std::string> textos(const DocumentoHtml& doc, const std::vector<Elemento>& els,
                                std::string_view sem_entrar = {}) {
    std::vector<std::string> r;
    for (const auto& e : els) r.push_back(doc.texto(e, sem_entrar));
    return r;
}

TEST(DocumentoHtml, ElementosEmOrdemDoDocumentoComBarreira) {
    const DocumentoHtml doc(
        "<table id=a><tr><td>a1</td><td>a2<table><tr><td>b1</td></tr></table></td></tr>"
        "<tr><td>a3</td></tr></table><TABLE><TR><TD>c1</TD></TR></TABLE>");
    EXPECT_EQ(doc.elementos("table").size(), 3u);
    EXPECT_EQ(textos(doc, doc.elementos("tr")), (std::vector<std::string>{"a1 a2 b1", "b1", "a3", "c1"}));

    const auto linhas = doc.elementos("tr");
    // The first row's own cells and text: the inner table's are left out.
    EXPECT_EQ(textos(doc, doc.elementos(linhas[0], "td", "table"), "table"), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(doc.texto(linhas[0], "table"), "a1 a2");
    EXPECT_EQ(doc.elementos(linhas[0], "td").size(), 3u);
    // An element of the barrier's tag is listed itself, without what it holds.
    EXPECT_EQ(doc.elementos(doc.documento(), "table", "table").size(), 2u);
    EXPECT_EQ(doc.tag(linhas[0]), "tr");
    EXPECT_TRUE(doc.elementos(linhas[3], "tr").empty());
}

TEST(DocumentoHtml, SeguinteEmQualquerLugarDepoisEAncestralMaisProximo) {
    const DocumentoHtml doc(
        "<div><label>A</label></div><p class='outra'>x</p><section><p class='valor  linha'>1</p></section>"
        "<label>B</label><p class=linha>2</p><label>C</label>"
        "<table><tr><td><div><label>D</label></div></td></tr></table>");
    const auto rotulos = doc.elementos("label");
    ASSERT_EQ(rotulos.size(), 4u);
    const auto valor = [&](int i) {
        const auto p = doc.seguinte(rotulos[i], "p", "linha");
        return p ? doc.texto(*p) : std::string("-");
    };
    EXPECT_EQ(valor(0), "1");  // not a sibling, and a class among several
    EXPECT_EQ(valor(1), "2");
    EXPECT_EQ(valor(2), "-");
    EXPECT_EQ(valor(3), "-");
    EXPECT_TRUE(doc.tem_classe(*doc.seguinte(rotulos[0], "p", "linha"), "valor"));
    EXPECT_FALSE(doc.tem_classe(rotulos[0], "linha"));

    const auto linha = doc.ancestral(rotulos[3], "tr");
    ASSERT_TRUE(linha);
    EXPECT_EQ(doc.tag(*linha), "tr");
    EXPECT_EQ(doc.ancestral(*linha, "tr"), std::nullopt);
    EXPECT_EQ(doc.ancestral(rotulos[0], "tr"), std::nullopt);
    EXPECT_EQ(doc.ancestral(rotulos[3], "div"), doc.ancestral(rotulos[3], "div"));
}

TEST(DocumentoHtml, TextosSemScriptEstiloNemComentario) {
    const DocumentoHtml doc(
        "<html><head><title>T</title><style>p{}</style><script>var s = 'oculto';</script></head>"
        "<body><div id=d>  Um&nbsp;&amp;\n dois  <!-- comentário --><b>\u00a0três\u00a0</b>"
        "<span> </span><script>oculto()</script>quatro</div></body></html>");
    const auto div = doc.elementos("div").front();
    // Pieces are trimmed at their ends only.
    EXPECT_EQ(doc.texto(div), "Um\u00a0&\n dois três quatro");
    EXPECT_EQ(doc.texto_compacto(div), "Um\u00a0&\n doistrêsquatro");
    EXPECT_EQ(doc.texto_pagina(), "T  Um\u00a0&\n dois  \u00a0três\u00a0 quatro");
}

// The indexed texts are the element texts, for every element of pages that nest, skip scripts,
// trim and drop pieces; and a fixed text is found in an element exactly when its text holds it.
TEST(DocumentoHtml, TextosIndexadosSaoOsTextosDeCadaElemento) {
    using J = DocumentoHtml::Juncao;
    using C = DocumentoHtml::Caixa;
    const std::string paginas[] = {
        "<table><tr><td> a1 </td><td>a2<table><tr><td>b1</td><td></td></tr></table></td></tr>"
        "<tr><td>  </td></tr></table><p>fim</p>",
        "<div>x<script>oculto</script><style>p{}</style>y<!-- c --><b> </b>z</div><span>\u00a0ção\u00a0</span>",
        "<ul><li>CT<li>-e<li>Emit<b>ente</b></ul>",
        "",
        "texto solto",
        "<p><label><label>interno</label>externo</label></p><svg><a><a>123</a>456</a></svg>",
    };
    const std::string trechos[] = {"", "a", "A1 A2", "a1a2", "b1", "CT-e", "-E EMIT", "Emitente", "ção", "oculto", "3456"};
    for (const auto& pagina : paginas) {
        SCOPED_TRACE(pagina);
        const DocumentoHtml doc(pagina);
        std::vector<Elemento> todos{doc.documento()};
        for (const char* tag : {"html", "body", "table", "tr", "td", "div", "span", "p", "ul", "li", "b", "label", "svg", "a"}) {
            for (const auto& e : doc.elementos(tag)) todos.push_back(e);
        }
        for (const J juncao : {J::Blanco, J::Nada}) {
            for (const C caixa : {C::Original, C::Maiusculas}) {
                const TextoIndexado indice = doc.textos(juncao, caixa);
                for (const auto& e : todos) {
                    std::string esperado = juncao == J::Blanco ? doc.texto(e) : doc.texto_compacto(e);
                    if (caixa == C::Maiusculas) esperado = maiusculas(esperado);
                    EXPECT_EQ(indice.de(e), esperado) << doc.tag(e);
                    for (const auto& t : trechos) {
                        EXPECT_EQ(indice.localizar(t).em(e), esperado.find(t) != std::string::npos) << doc.tag(e) << " / " << t;
                    }
                }
            }
        }
    }
}

TEST(DocumentoHtml, DentroEAncestralDeCadaElemento) {
    const DocumentoHtml doc("<table><tr><td><table><tr><td><a>1</a></td></tr></table></td></tr><tr><td><a>2</a></td></tr></table>");
    const auto linhas = doc.elementos("tr");
    const auto links = doc.elementos("a");
    ASSERT_EQ(linhas.size(), 3u);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_TRUE(doc.dentro(links[0], linhas[0]));
    EXPECT_TRUE(doc.dentro(links[0], linhas[1]));
    EXPECT_FALSE(doc.dentro(links[1], linhas[0]));
    EXPECT_FALSE(doc.dentro(linhas[0], linhas[0]));
    EXPECT_FALSE(doc.dentro(linhas[0], links[0]));
    EXPECT_TRUE(doc.dentro(links[1], doc.documento()));
    // The nearest enclosing row, asked again after the first answer filled the table.
    EXPECT_EQ(doc.ancestral(links[0], "tr"), linhas[1]);
    EXPECT_EQ(doc.ancestral(links[1], "TR"), linhas[2]);
    EXPECT_EQ(doc.ancestral(linhas[1], "tr"), linhas[0]);
    EXPECT_EQ(doc.ancestral(linhas[0], "tr"), std::nullopt);
    EXPECT_LT(linhas[0], links[0]);
    EXPECT_LT(links[0], linhas[2]);
}

TEST(DocumentoHtml, TagsDesconhecidasPeloNome) {
    const DocumentoHtml doc("<x-campo>1</x-campo><X-CAMPO>2</X-CAMPO><x-outro>3</x-outro>");
    EXPECT_EQ(textos(doc, doc.elementos("x-campo")), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(doc.tag(doc.elementos("x-outro").front()), "x-outro");
}

TEST(ConversaoUtf8, MantemUtf8ELeOResto) {
    struct Caso {
        std::string entrada;
        std::string esperado;
    };
    const Caso casos[] = {
        {"Ação ✓ 😀", "Ação ✓ 😀"},
        {"\xEF\xBB\xBF<p>x</p>", "<p>x</p>"},           // byte-order mark
        {"A\xE7\xE3o", "Ação"},                          // Latin-1
        {"\x80 \x93x\x94 \x81", "€ “x” \u0081"},       // Windows-1252, an unassigned byte
        {"Ação A\xE7\xE3o", "Ação Ação"},              // both in one page
        {"fim \xC3", "fim Ã"},                           // cut sequence
        {"\xC0\xAF", "À¯"},                              // overlong form
        {"\xED\xA0\x80", "í\u00a0€"},                  // surrogate
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(converter_para_utf8(c.entrada), c.esperado);
    }
    const DocumentoHtml doc("<td>Situa\xE7\xE3o</td>");
    EXPECT_EQ(doc.texto_pagina(), "Situação");
}

// A page nested thousands deep is read on a thread with a small stack: nothing on the way
// (parse, numbering, queries, release) recurses per level.
TEST(DocumentoHtml, PaginaProfundaNaoEsgotaAPilha) {
    constexpr int niveis = 6000;
    std::string fonte;
    for (int i = 0; i < niveis; ++i) fonte += "<span>";
    fonte += "<label>fundo</label><p class=linha>valor</p>";
    bool ok = false;
    std::unique_ptr<QThread> t(QThread::create([&] {
        const DocumentoHtml doc(fonte);
        const auto rotulo = doc.elementos("label");
        ok = doc.elementos("span").size() == niveis && rotulo.size() == 1 &&
             doc.texto(doc.elementos("span").front()) == "fundo valor" && doc.seguinte(rotulo[0], "p", "linha") &&
             doc.ancestral(rotulo[0], "span");
    }));
    t->setStackSize(128 * 1024);
    t->start();
    ASSERT_TRUE(t->wait());
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace arbenta::html
