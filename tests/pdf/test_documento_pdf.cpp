// The PDF writer layer: text conversion, cell geometry, page breaks, footer, one-step save.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "core/pdf/documento_pdf.h"
#include "core/tarefas.h"
#include "ferramentas_pdf.h"
#include "utilitarios_teste.h"

using namespace arbenta::pdf;
using arbenta::teste::kPontosPorMm;
using arbenta::teste::PastaTemporaria;

namespace {

// Needs an exact match with one whole word, so callers look up texts without spaces. The result
// refers into the caller's vector, which must outlive it; passing a temporary would leave it
// dangling.
const arbenta::teste::PalavraPdf& achar(const std::vector<arbenta::teste::PalavraPdf>& palavras, const std::string& texto) {
    const auto it = std::find_if(palavras.begin(), palavras.end(), [&](const auto& p) { return p.texto == texto; });
    if (it == palavras.end()) throw std::runtime_error("palavra ausente no PDF: " + texto);
    return *it;
}

}  // namespace

// Each code point up to U+00FF becomes one byte, as "ç" (C3 A7) becomes E7. Anything else must
// throw with both a message and details, never substitute a character.
TEST(TextoLatin1, ConverteOuFalhaComErroClaro) {
    struct Caso {
        std::string entrada;
        std::string esperado;  // ignored when it fails
        bool falha;
    };
    const Caso casos[] = {
        {"Ação São João", "A\xE7\xE3o S\xE3o Jo\xE3o", false},
        {"ÿ Ó ç", "\xFF \xD3 \xE7", false},
        {"\xC2\x80", "\x80", false},          // U+0080 is still Latin-1
        {"", "", false},
        {"Preço 10 €", "", true},             // U+20AC
        {"Loja 😀", "", true},                // beyond the BMP
        {"trunc\xC3", "", true},              // cut sequence
        {"\xC0\xAF", "", true},               // overlong
        {"\xED\xA0\x80", "", true},           // surrogate
        {"\xFF", "", true},                   // not UTF-8
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        if (c.falha) {
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run. An exception of another type is not caught here and fails the test.
            try {
                utf8_para_latin1(c.entrada);
                ADD_FAILURE() << "não falhou";
            } catch (const ErroPdf& e) {
                EXPECT_FALSE(std::string(e.what()).empty());
                EXPECT_FALSE(e.detalhes().empty());
            }
        } else {
            EXPECT_EQ(utf8_para_latin1(c.entrada), c.esperado);
        }
    }
    // That a euro sign throws is settled by the table above; here the message itself is examined,
    // which must name the code point.
    try {
        utf8_para_latin1("Preço €");
    } catch (const ErroPdf& e) {
        EXPECT_NE(std::string(e.what()).find("U+20AC"), std::string::npos) << e.what();
    }
}

// Left, centred and right text against the cell's borders, in a cell that does not start at the margin.
TEST(DocumentoPdf, AlinhaTextoComAMargemDaCelula) {
    PastaTemporaria pasta;
    const auto pdf = pasta / "alinhamento.pdf";
    {
        DocumentoPdf doc;
        doc.adicionar_pagina();
        doc.definir_fonte(Estilo::normal, 10);
        const struct {
            const char* texto;
            Alinhamento alinhamento;
        } linhas[] = {{"Esquerda", Alinhamento::esquerda}, {"Centro", Alinhamento::centro}, {"Direita", Alinhamento::direita}};
        for (const auto& l : linhas) {
            // proxima_linha sends x back to the left margin, so the 40 mm start must be set again
            // for every row.
            doc.definir_x(40);
            doc.celula(100, 12, l.texto, borda::todas, l.alinhamento, Depois::proxima_linha);
        }
        // Three rows of 12 mm add 36 to the top margin, and x is back at the left margin rather
        // than at 40.
        EXPECT_NEAR(doc.y(), 10.00125 + 36, 1e-9);
        EXPECT_NEAR(doc.x(), 10.00125, 1e-9);
        doc.salvar(pdf);
    }
    const auto palavras = arbenta::teste::palavras_pdf(pdf);
    // Text is inset from the cell border by this much, about 2.83 points. The left text is
    // therefore expected at 113.39 + 2.83 = 116.22 points, and the right one ends the same
    // distance before 140 mm.
    const double margem = 1.000125 * kPontosPorMm;
    const double esquerda = 40 * kPontosPorMm;
    const double direita = 140 * kPontosPorMm;
    const auto& e = achar(palavras, "Esquerda");
    const auto& c = achar(palavras, "Centro");
    const auto& d = achar(palavras, "Direita");
    EXPECT_NEAR(e.x_min, esquerda + margem, 0.3);
    EXPECT_NEAR((c.x_min + c.x_max) / 2, (esquerda + direita) / 2, 0.3);
    EXPECT_NEAR(d.x_max, direita - margem, 0.3);
    // Each text sits inside its own 12 mm row, about its middle.
    const double topo = 10.00125 * kPontosPorMm;
    const double altura = 12 * kPontosPorMm;
    int linha = 0;
    // The order of this list must match the order the rows were drawn in, because linha advances
    // once per text.
    for (const auto* p : {&e, &c, &d}) {
        const double cima = topo + altura * linha++;
        EXPECT_GT(p->y_min, cima);
        EXPECT_LT(p->y_max, cima + altura);
        EXPECT_NEAR((p->y_min + p->y_max) / 2, cima + altura / 2, 2.0);
    }
}

// Every glyph of the four fonts measures as a PDF reader draws it: poppler's own metrics of the
// core fonts give each word's box. A word is one byte's glyph six times over; the bytes without a
// glyph are left out, and so is the soft hyphen (0xAD), which the writer measures as a blank
// while readers draw a hyphen.
TEST(DocumentoPdf, LargurasIguaisAsDoLeitorDePdf) {
    PastaTemporaria pasta;
    const auto pdf = pasta / "larguras.pdf";
    struct Palavra {
        int estilo, byte;
        double largura_mm;
    };
    std::vector<Palavra> escritas;
    {
        DocumentoPdf doc;
        doc.adicionar_pagina();
        for (int e = 0; e < 4; ++e) {
            doc.definir_fonte(static_cast<Estilo>(e), 10);
            int coluna = 0;
            for (int b = 0x21; b < 0x100; ++b) {
                if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D || b == 0xA0 || b == 0xAD)
                    continue;
                // The byte b is the Latin-1 form of the code point b.
                std::string caractere;
                if (b < 0x80) {
                    caractere = std::string(1, static_cast<char>(b));
                } else {
                    caractere = {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
                }
                std::string palavra;
                for (int k = 0; k < 6; ++k) palavra += caractere;
                escritas.push_back({e, b, doc.largura_texto(palavra)});
                doc.celula(27, 6, palavra, borda::nenhuma, Alinhamento::esquerda,
                           ++coluna % 10 == 0 ? Depois::proxima_linha : Depois::direita);
            }
            doc.nova_linha();
        }
        doc.salvar(pdf);
    }
    const auto lidas = arbenta::teste::palavras_pdf(pdf);
    ASSERT_EQ(lidas.size(), escritas.size());
    for (std::size_t i = 0; i < lidas.size(); ++i) {
        // One unit of a glyph's width, six times at 10 pt, is 0.02 mm.
        EXPECT_NEAR((lidas[i].x_max - lidas[i].x_min) / kPontosPorMm, escritas[i].largura_mm, 0.01)
            << "estilo " << escritas[i].estilo << ", byte 0x" << std::hex << escritas[i].byte;
    }
}

// Rows of three cells: the row that would cross the break line goes whole to the next page, at
// the same x; the footer runs on every page without breaking, and the body font comes back after it.
TEST(DocumentoPdf, QuebraMoveALinhaInteiraERodapeEmCadaPagina) {
    PastaTemporaria pasta;
    const auto pdf = pasta / "quebra.pdf";
    // Declared outside the document's scope because the footer holds a reference to it and still
    // runs during salvar, for the last page.
    std::vector<int> rodapes;
    {
        DocumentoPdf doc;
        doc.definir_rodape([&rodapes](DocumentoPdf& d, int pagina) {
            rodapes.push_back(pagina);
            // The footer cell spans 195.0015 to 205.0015 mm, past the break line at 189.999. If
            // breaking stayed active while the footer runs, drawing it would start another page.
            d.definir_y(d.altura_pagina() - 15);
            d.definir_fonte(Estilo::italico, 8);
            d.celula(0, 10, "Rodapé Página " + std::to_string(pagina), borda::nenhuma, Alinhamento::centro);
        });
        doc.adicionar_pagina();
        doc.definir_fonte(Estilo::negrito, 10);
        for (int i = 1; i <= 40; ++i) {
            doc.definir_x(50);
            // These cells stay on the same row, each starting where the last one ended. The first
            // cell of row 30 triggers the break, and the other two must follow it on the new page.
            for (int j = 1; j <= 3; ++j) doc.celula(40, 6, "L" + std::to_string(i) + "C" + std::to_string(j), borda::todas);
            doc.nova_linha();
        }
        doc.salvar(pdf);
    }
    EXPECT_EQ(rodapes, (std::vector<int>{1, 2}));
    ASSERT_EQ(arbenta::teste::paginas_pdf(pdf), 2);
    // 10.00125 + 29 * 6 <= 210.0015 - 20.0025 < 10.00125 + 30 * 6
    const auto palavras = arbenta::teste::palavras_pdf(pdf);
    for (int i = 1; i <= 40; ++i) {
        for (int j = 1; j <= 3; ++j) {
            const auto& p = achar(palavras, "L" + std::to_string(i) + "C" + std::to_string(j));
            // Row 30 would end at 190.00125 mm, only 0.00225 beyond the limit. With margins and
            // height rounded to 10, 20 and 210 mm it would fit, so the odd decimals decide the
            // page count.
            EXPECT_EQ(p.pagina, i <= 29 ? 1 : 2) << p.texto;
        }
    }
    const auto& primeira_da_pagina2 = achar(palavras, "L30C1");
    EXPECT_NEAR(primeira_da_pagina2.x_min, (50 + 1.000125) * kPontosPorMm, 0.3);
    EXPECT_LT(primeira_da_pagina2.y_min, (10.00125 + 6) * kPontosPorMm);
    for (int pagina : {1, 2}) {
        EXPECT_NE(arbenta::teste::texto_pdf(pdf, pagina).find("Rodapé Página " + std::to_string(pagina)), std::string::npos);
        std::vector<std::string> nomes;
        // Helvetica-Bold on page 2 shows that the body font returned after the first footer
        // switched to italic. The names are sorted so that the order in which pdffonts lists them
        // does not matter.
        for (const auto& f : arbenta::teste::fontes_pdf(pdf, pagina)) {
            nomes.push_back(f.nome);
            EXPECT_FALSE(f.embutida) << f.nome;
            EXPECT_EQ(f.codificacao, "WinAnsi") << f.nome;
        }
        std::sort(nomes.begin(), nomes.end());
        EXPECT_EQ(nomes, (std::vector<std::string>{"Helvetica-Bold", "Helvetica-Oblique"})) << "página " << pagina;
    }
}

TEST(DocumentoPdf, SalvarSubstituiDeUmaVezOuNaoDeixaNada) {
    PastaTemporaria pasta;
    const auto destino = pasta / "relatório.pdf";
    arbenta::teste::escrever_arquivo(destino, "anterior");

    DocumentoPdf doc;
    doc.adicionar_pagina();
    doc.definir_fonte(Estilo::normal, 8);
    doc.celula(20, 6, "novo");
    doc.salvar(destino);
    const std::string bytes = arbenta::teste::ler_arquivo(destino);
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    // A document kept in memory still gives its bytes after salvar, and they equal what was
    // written.
    EXPECT_EQ(bytes, doc.gerar());
    EXPECT_EQ(arbenta::teste::nomes_na_pasta(pasta.caminho()), std::vector<std::string>{"relatório.pdf"});

    // A folder that does not exist: a clear failure and nothing written anywhere.
    const auto sem_pasta = pasta / "nao_existe/saida.pdf";
    try {
        doc.salvar(sem_pasta);
        ADD_FAILURE() << "salvar numa pasta inexistente não falhou";
    } catch (const ErroPdf& e) {
        EXPECT_NE(std::string(e.what()).find("saida.pdf"), std::string::npos) << e.what();
    }
    EXPECT_EQ(arbenta::teste::nomes_na_pasta(pasta.caminho()), std::vector<std::string>{"relatório.pdf"});

    // A target that cannot be replaced (a folder of that name): the temporary file goes too.
    std::filesystem::create_directory(pasta / "ocupado.pdf");
    // The child keeps the folder from being empty, so a plain remove cannot clear the way for the
    // new file.
    std::filesystem::create_directory(pasta / "ocupado.pdf/dentro");
    EXPECT_THROW(doc.salvar(pasta / "ocupado.pdf"), ErroPdf);
    EXPECT_EQ(arbenta::teste::nomes_na_pasta(pasta.caminho()), (std::vector<std::string>{"ocupado.pdf", "relatório.pdf"}));
}

TEST(DocumentoPdf, UsoForaDeOrdemFalhaSemAbortar) {
    DocumentoPdf doc;
    EXPECT_THROW(doc.celula(10, 6, "x"), ErroPdf);  // no page yet
    doc.adicionar_pagina();
    EXPECT_THROW(doc.celula(10, 6, "x"), ErroPdf);  // no font yet
    doc.definir_fonte(Estilo::normal, 8);
    EXPECT_THROW(doc.celula(10, 6, "€"), ErroPdf);
    // A refused cell must leave the document usable: the same object still accepts this text after
    // three exceptions. Only gerar closes it to further drawing.
    doc.celula(10, 6, "ok");
    EXPECT_FALSE(doc.gerar().empty());
    EXPECT_THROW(doc.celula(10, 6, "depois"), ErroPdf);
}

// The same pages in memory, streamed to the file, and streamed with pages compressed on a pool:
// the same bytes. While streaming, an earlier file stays as it was; a document given up leaves
// no temporary file.
TEST(DocumentoPdf, TransmitidoIgualAoDaMemoriaEFalhaNaoDeixaNada) {
    PastaTemporaria pasta;
    // Every run draws through this one function, so a difference in bytes can only come from the
    // way the output is produced. The parentheses and the backslash are characters that PDF
    // strings must escape.
    const auto desenhar = [](DocumentoPdf& doc, int linhas) {
        doc.definir_rodape([](DocumentoPdf& d, int pagina) {
            d.definir_y(d.altura_pagina() - 15);
            d.definir_fonte(Estilo::italico, 8);
            d.celula(0, 10, "Página " + std::to_string(pagina), borda::nenhuma, Alinhamento::centro);
        });
        doc.adicionar_pagina();
        doc.definir_fonte(Estilo::normal, 8);
        for (int i = 0; i < linhas; ++i) {
            doc.celula(30, 6, "Linha (" + std::to_string(i) + ") \\ ção", borda::todas);
            doc.celula(30, 6, std::to_string(i * 7), borda::todas, Alinhamento::direita, Depois::proxima_linha);
        }
    };
    DocumentoPdf na_memoria;
    // At 29 rows a page, 500 rows fill 17 pages (493 rows) and leave 7 for an 18th, the count
    // checked below.
    desenhar(na_memoria, 500);
    const std::string esperado = na_memoria.gerar();

    const auto destino = pasta / "transmitido.pdf";
    arbenta::teste::escrever_arquivo(destino, "anterior");
    {
        DocumentoPdf doc;
        doc.transmitir_para(destino);
        desenhar(doc, 500);
        EXPECT_EQ(arbenta::teste::ler_arquivo(destino), "anterior");
        EXPECT_EQ(arbenta::teste::nomes_na_pasta(pasta.caminho()).size(), 2u);  // the temporary file
        // A streamed document is tied to the path it was opened with. Refusing another one must
        // not spoil the stream, as the next salvar has to succeed.
        EXPECT_THROW(doc.salvar(pasta / "outro.pdf"), ErroPdf);
        doc.salvar(destino);
        EXPECT_THROW(doc.gerar(), ErroPdf);
    }
    EXPECT_EQ(arbenta::teste::ler_arquivo(destino), esperado);
    EXPECT_EQ(arbenta::teste::paginas_pdf(destino), 18);

    {
        // The pool is declared before the document, so it is destroyed after it and outlives any
        // use the document makes of it.
        arbenta::PoolTarefas pool(4);
        DocumentoPdf doc;
        doc.usar_pool(&pool);
        doc.transmitir_para(destino);
        desenhar(doc, 500);
        doc.salvar(destino);
    }
    EXPECT_EQ(arbenta::teste::ler_arquivo(destino), esperado);

    {
        DocumentoPdf doc;
        doc.transmitir_para(destino);
        desenhar(doc, 300);
        // The scope ends without salvar after 300 rows, which is already 11 pages. Destroying the
        // document has to drop the partial output and leave the complete file from the previous
        // run.
        EXPECT_THROW(doc.celula(10, 6, "€"), ErroPdf);
    }
    EXPECT_EQ(arbenta::teste::ler_arquivo(destino), esperado);
    EXPECT_EQ(arbenta::teste::nomes_na_pasta(pasta.caminho()), std::vector<std::string>{"transmitido.pdf"});
}

// Rows drawn in parts on other threads and put together in order make the same document as
// drawing them all in one, footers numbered right included.
TEST(DocumentoPdf, PartesAnexadasIguaisAoDocumentoInteiro) {
    const auto rodape = [](DocumentoPdf& d, int pagina) {
        d.definir_y(d.altura_pagina() - 15);
        d.definir_fonte(Estilo::italico, 8);
        d.celula(0, 10, "Página " + std::to_string(pagina), borda::nenhuma, Alinhamento::centro);
    };
    const auto linhas = [](DocumentoPdf& d, int de, int ate) {
        for (int i = de; i < ate; ++i) {
            d.celula(40, 6, "L" + std::to_string(i), borda::todas);
            d.celula(40, 6, std::to_string(i * 3), borda::todas, Alinhamento::direita, Depois::proxima_linha);
        }
    };
    const auto comecar = [&rodape](DocumentoPdf& d) {
        d.definir_rodape(rodape);
        d.adicionar_pagina();
        d.definir_fonte(Estilo::negrito, 14);
        d.celula(0, 10, "Título", borda::nenhuma, Alinhamento::centro, Depois::proxima_linha);
        d.definir_fonte(Estilo::normal, 8);
    };
    DocumentoPdf inteiro;
    comecar(inteiro);
    // Asked after the title, which takes 10 mm: 20.00125 + 28 * 6 = 188.00125 still fits below
    // 189.999, while a 29th row would not. A page without a title holds 29.
    const int primeira = inteiro.linhas_que_cabem(6);
    const int por_pagina = inteiro.linhas_por_pagina(6);
    EXPECT_EQ(por_pagina, 29);
    EXPECT_EQ(primeira, 28);
    linhas(inteiro, 0, 300);
    const std::string esperado = inteiro.gerar();

    DocumentoPdf juntado;
    comecar(juntado);
    linhas(juntado, 0, primeira);
    std::vector<std::unique_ptr<DocumentoPdf>> partes;
    std::vector<std::thread> threads;
    // Counts the pages that come before the next part, which that part needs to number its
    // footers.
    int antes = juntado.pagina();
    // Each part starts at the top of a page and covers two full pages, 58 rows: from 28, 86, 144,
    // 202 and 260. The last has 40 rows, still two pages, so adding 2 to antes holds for all five.
    // A part starting mid-page would break at other rows than the whole document.
    for (int de = primeira; de < 300; de += 2 * por_pagina) {
        partes.push_back(juntado.criar_parte(antes));
        antes += 2;
        // The reference is to the document itself, not to the unique_ptr, so it stays valid when
        // the vector grows. The start row is copied because the loop changes it while the thread
        // runs.
        threads.emplace_back([&d = *partes.back(), &linhas, de] { linhas(d, de, std::min(300, de + 2 * 29)); });
    }
    // All drawing must be finished before any part is appended, and the appending follows row
    // order whichever thread ended first.
    for (auto& t : threads) t.join();
    for (auto& p : partes) juntado.anexar_paginas(*p);
    EXPECT_EQ(juntado.pagina(), inteiro.pagina());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole PDFs.
    EXPECT_TRUE(juntado.gerar() == esperado);
    EXPECT_THROW(inteiro.anexar_paginas(*partes.front()), ErroPdf);  // already generated
}
