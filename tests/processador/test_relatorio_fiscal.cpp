// The fiscal PDF report, read back with poppler-utils.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <regex>
#include <string>
#include <vector>

#include "core/processador/relatorio_fiscal.h"
#include "core/tarefas.h"
#include "ferramentas_pdf.h"
#include "utilitarios_teste.h"

using namespace arbenta::processador;
using arbenta::teste::kPontosPorMm;
using arbenta::teste::PastaTemporaria;

namespace {

// Collects what a report run tells its caller. The tests read the outcome from the number of
// lines: one for a written report, two for a failed one, none when there were no notes.
struct Saida {
    std::vector<std::string> log;
};

// Runs the report with a fixed CNPJ and period, so a test names only what it varies. The default
// company and title carry accented letters, which puts Latin-1 text beyond ASCII through nearly
// every test.
Saida gerar(const std::vector<NotaRelatorio>& notas, const std::filesystem::path& caminho,
            const std::string& razao_social = "Comércio São João Ltda", const std::string& titulo = "VENDAS (SAÍDAS)") {
    Saida s;
    // The callback holds a reference to the local s, which is enough because the lines are read
    // only after the call returns.
    gerar_relatorio_pdf(notas, titulo, razao_social, "12345678000199", "04-2024", caminho,
                        [&s](const std::string& linha) { s.log.push_back(linha); });
    return s;
}

// The notes hold views: their texts live here for the whole test program.
std::string_view guardar(std::string texto) {
    // A deque never moves its elements when it grows at the end, so views handed out earlier stay
    // valid. In a vector, growth would move the strings, and a short one that keeps its characters
    // inside the object would leave its view dangling.
    static std::deque<std::string> textos;
    return textos.emplace_back(std::move(texto));
}

// numero and valor are kept as views, so the caller must pass literals or texts stored by guardar;
// the other fields are literals and live as long as the program.
NotaRelatorio nota(std::string_view numero, std::string_view valor = "10,00") {
    return {numero, "15/04/2024", "29240412345678000199550010000000011000000010", "Cliente RJ", "Emitente BA", valor};
}

// Numbers run from NF1001 upwards: 6000 notes end at NF7000, so all have the same width. The
// pagination test's pattern NF1 plus three digits covers them up to NF1999.
std::vector<NotaRelatorio> notas_numeradas(int n) {
    std::vector<NotaRelatorio> notas;
    for (int i = 1; i <= n; ++i) notas.push_back(nota(guardar("NF" + std::to_string(1000 + i))));
    return notas;
}

// Counts matches that do not overlap; the default-built iterator is the end of the sequence.
int contar(const std::string& texto, const std::regex& padrao) {
    return static_cast<int>(std::distance(std::sregex_iterator(texto.begin(), texto.end(), padrao), std::sregex_iterator()));
}

bool contem(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

}  // namespace

TEST(RelatorioFiscal, CabecalhoTotalEValoresAlinhados) {
    PastaTemporaria pasta;
    const auto pdf = pasta / "Relatório_ção.pdf";
    // One value with thousands and decimals, one without decimals and one that is no number:
    // 1.234,56 + 10 + 0 gives the 1.244,56 expected below, and "abc" is shown as R$ 0,00.
    const std::vector<NotaRelatorio> notas = {nota("101", "1.234,56"), nota("102", "10"), nota("103", "abc")};
    const Saida s = gerar(notas, pdf);
    // The log names the file without its folder, accents intact.
    EXPECT_EQ(s.log, std::vector<std::string>{"   📕 Gerado PDF: Relatório_ção.pdf"});

    const std::string texto = arbenta::teste::texto_pdf(pdf);
    for (const char* esperado : {"RELATÓRIO FISCAL - VENDAS (SAÍDAS)", "Empresa: Comércio São João Ltda",
                                 "CNPJ: 12345678000199 | Período: 04-2024 | Total de Notas: 3", "Valor Total: R$ 1.244,56",
                                 "Emitente/Destinatario", "R$ 1.234,56", "R$ 10,00", "R$ 0,00"}) {
        EXPECT_TRUE(contem(texto, esperado)) << esperado << "\n" << texto;
    }
    // The gaps between columns come back as a varying run of blanks, hence \s+ between the
    // headings.
    EXPECT_TRUE(std::regex_search(texto, std::regex(R"(NFe\s+Data\s+Chave\s+Emitente/Destinatario\s+Valor)")));
    EXPECT_TRUE(std::regex_search(texto, std::regex(R"(TOTAL GERAL:\s+R\$ 1\.244,56)")));
    EXPECT_EQ(arbenta::teste::paginas_pdf(pdf), 1);

    // Geometry: the title centred on the page, values and the total's label right-aligned
    // a cell margin from their columns' right borders.
    const auto palavras = arbenta::teste::palavras_pdf(pdf);
    // Searches from the end because "Valor" also occurs in the "Valor Total" line above the table.
    // A missing word throws, which fails the test with its name instead of dereferencing the end.
    const auto achar = [&](const std::string& t) {  // the last such word ("Valor" of the table header)
        const auto it = std::find_if(palavras.rbegin(), palavras.rend(), [&](const auto& p) { return p.texto == t; });
        if (it == palavras.rend()) throw std::runtime_error("ausente: " + t);
        return *it;
    };
    // Positions are in points while the layout is in millimetres. The table starts 10.00125 mm
    // from the left and is 275 mm wide; the total's label ends at 250 mm, leaving 25 mm for the
    // values.
    const double margem = 1.000125 * kPontosPorMm;
    const double fim_tabela = (10.00125 + 275) * kPontosPorMm;
    // The middle of the title is the mean of its first word's left edge and its last word's right
    // edge; 841.89 points is the width of a landscape A4 page.
    EXPECT_NEAR((achar("RELATÓRIO").x_min + achar("(SAÍDAS)").x_max) / 2, 841.89 / 2, 0.5);
    EXPECT_NEAR(achar("Valor").x_max, fim_tabela - margem, 0.3);
    EXPECT_NEAR(achar("1.234,56").x_max, fim_tabela - margem, 0.3);
    EXPECT_NEAR(achar("GERAL:").x_max, (10.00125 + 250) * kPontosPorMm - margem, 0.3);
    EXPECT_NEAR(achar("101").x_min, 10.00125 * kPontosPorMm + margem, 0.3);
}

TEST(RelatorioFiscal, ConteudoDasCelulas) {
    // 59 + 1 + 20 characters: a cut at 60 keeps the B as the last letter, so finding "BC" would
    // mean that at least one character too many was drawn.
    const std::string nome80 = std::string(59, 'A') + "B" + std::string(20, 'C');
    struct Caso {
        const char* nome;
        NotaRelatorio nota;
        // Being regular expressions, these need the $ of "R$" escaped, or it would match the end
        // of the text.
        std::vector<std::string> presentes;  // patterns
        std::vector<std::string> ausentes;   // texts
    };
    // Exactly 44 digits. The cases hold views into this string, so it must outlive them; the
    // longer key made from it is a temporary and has to go through guardar.
    const std::string chave = "29240412345678000199550010000000011000000010";
    const Caso casos[] = {
        {"número de 20 caracteres mostra 15",
         {"12345678901234567890", "15/04/2024", chave, "X", "Y", "1"}, {"123456789012345"}, {"1234567890123456"}},
        {"data com hora mostra 10", {"1", "15/04/2024 10:22:01", chave, "X", "Y", "1"}, {"15/04/2024"}, {"10:22"}},
        {"nome de 80 caracteres mostra 60", {"1", "d", chave, nome80, "Y", "1"}, {nome80.substr(0, 60)}, {"BC"}},
        {"chave longa mostra 44", {"1", "d", guardar(chave + "999"), "X", "Y", "1"}, {chave}, {chave + "9"}},
        {"N/A no destinatário mostra o emitente", {"1", "d", chave, "N/A", "Fornecedor SP", "1"}, {"Fornecedor SP"}, {"N/A"}},
        {"nan no destinatário mostra o emitente", {"1", "d", chave, "nan", "Fornecedor MG", "1"}, {"Fornecedor MG"}, {"nan"}},
        {"ambos N/A mostram N/A", {"1", "d", chave, "N/A", "N/A", "1"}, {"N/A"}, {}},
        {"células ausentes mostram nan", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         {R"(nan\s+nan\s+nan\s+nan\s+R\$ 0,00)"}, {}},
        {"valor ilegível mostra R$ 0,00 e não soma", {"1", "d", chave, "X", "Y", "dez reais"},
         {R"(Valor Total: R\$ 0,00)", R"(X\s+R\$ 0,00)"}, {}},
        {"caractere fora do Latin-1 depois do corte não conta",
         {"1", "d", chave, guardar(std::string(60, 'Z') + "€"), "Y", "1"}, {std::string(60, 'Z')}, {"€"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaTemporaria pasta;
        const auto pdf = pasta / "r.pdf";
        const Saida s = gerar({c.nota}, pdf);
        // A second line would mean the report failed, so the last one is printed as the reason.
        ASSERT_EQ(s.log.size(), 1u) << (s.log.empty() ? "" : s.log.back());
        const std::string texto = arbenta::teste::texto_pdf(pdf);
        for (const auto& p : c.presentes) EXPECT_TRUE(std::regex_search(texto, std::regex(p))) << p << "\n" << texto;
        for (const auto& a : c.ausentes) EXPECT_FALSE(contem(texto, a)) << a << "\n" << texto;
    }
}

TEST(RelatorioFiscal, PaginacaoVinteETresDepoisVinteENove) {
    struct Caso {
        int notas;
        std::vector<int> notas_por_pagina;  // the total row is on the last page
    };
    // The total takes a row like any note: 22 notes and the total fill the 23 rows of page one,
    // while with 23 the total goes alone to page two. Later pages hold 29 rows, so 52 notes (23 +
    // 29) push it to a third.
    const Caso casos[] = {
        {22, {22}},
        {23, {23, 0}},
        {24, {23, 1}},
        {52, {23, 29, 0}},
    };
    const std::regex numero(R"(NF1\d{3})");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.notas);
        PastaTemporaria pasta;
        const auto pdf = pasta / "p.pdf";
        gerar(notas_numeradas(c.notas), pdf);
        const int paginas = static_cast<int>(c.notas_por_pagina.size());
        // Stops here on a wrong count, since the loop below asks for each expected page by number.
        ASSERT_EQ(arbenta::teste::paginas_pdf(pdf), paginas);
        for (int p = 1; p <= paginas; ++p) {
            const std::string texto = arbenta::teste::texto_pdf(pdf, p);
            EXPECT_EQ(contar(texto, numero), c.notas_por_pagina[static_cast<std::size_t>(p - 1)]) << "página " << p;
            EXPECT_EQ(contem(texto, "TOTAL GERAL:"), p == paginas) << "página " << p;
            // Nothing is repeated on a new page: no title, no table header.
            EXPECT_EQ(contem(texto, "RELATÓRIO FISCAL"), p == 1);
            EXPECT_EQ(contem(texto, "Emitente/Destinatario"), p == 1);
        }
    }
}

TEST(RelatorioFiscal, FontesPadraoNaoEmbutidas) {
    PastaTemporaria pasta;
    const auto pdf = pasta / "f.pdf";
    gerar(notas_numeradas(3), pdf);
    std::vector<std::string> nomes;
    for (const auto& f : arbenta::teste::fontes_pdf(pdf)) {
        nomes.push_back(f.nome);
        EXPECT_EQ(f.tipo, "Type 1") << f.nome;
        EXPECT_EQ(f.codificacao, "WinAnsi") << f.nome;
        EXPECT_FALSE(f.embutida) << f.nome;
    }
    // Sorted so that the order in which the fonts are listed does not matter; a font listed twice
    // would still fail the comparison.
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"Helvetica", "Helvetica-Bold"}));
}

// A failed report logs two lines, writes nothing and leaves an earlier file as it was.
TEST(RelatorioFiscal, FalhaNaoGravaEMantemArquivoAnterior) {
    struct Caso {
        const char* nome;
        std::string razao_social;
        std::string titulo;
        NotaRelatorio nota;
        bool pasta_existe;
    };
    // Each text outside Latin-1 sits where it would be drawn. The note's name is short, so its
    // letters fall before the 60-character cut, unlike the € that ConteudoDasCelulas accepts past
    // it.
    const Caso casos[] = {
        {"empresa fora do Latin-1", "Loja € Ltda", "VENDAS", nota("1"), true},
        {"título fora do Latin-1", "Loja", "VENDAS “A”", nota("1"), true},
        {"nota fora do Latin-1", "Loja", "COMPRAS", {"1", "d", "c", "Łódź Sp.", "Y", "1"}, true},
        {"pasta inexistente", "Loja", "COMPRAS", nota("1"), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaTemporaria pasta;
        // The subfolder "falta" is never created, so the destination cannot be opened for writing.
        const auto destino = c.pasta_existe ? pasta / "r.pdf" : pasta / "falta/r.pdf";
        if (c.pasta_existe) arbenta::teste::escrever_arquivo(destino, "PDF anterior");
        const Saida s = gerar({c.nota}, destino, c.razao_social, c.titulo);
        ASSERT_EQ(s.log.size(), 2u);
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // size check after it demands that some reason follows the prefix.
        EXPECT_EQ(s.log[0].rfind("   ❌ Erro ao gerar PDF (" + c.titulo + "): ", 0), 0u) << s.log[0];
        EXPECT_GT(s.log[0].size(), ("   ❌ Erro ao gerar PDF (" + c.titulo + "): ").size());
        EXPECT_EQ(s.log[1].rfind("   Detalhes: ", 0), 0u) << s.log[1];
        if (c.pasta_existe) {
            EXPECT_EQ(arbenta::teste::ler_arquivo(destino), "PDF anterior");
            // The old file must also be alone in the folder: a temporary left behind by the failed
            // run would show up here.
            EXPECT_EQ(arbenta::teste::nomes_na_pasta(pasta.caminho()), std::vector<std::string>{"r.pdf"});
        } else {
            // Nor may the failed run create the missing folder.
            EXPECT_TRUE(std::filesystem::is_empty(pasta.caminho()));
        }
    }
}

TEST(RelatorioFiscal, TabelaVaziaNaoGravaNemRegistra) {
    PastaTemporaria pasta;
    const auto destino = pasta / "vazio.pdf";
    // No notes is neither success nor failure: not even the two error lines are logged.
    const Saida s = gerar({}, destino);
    EXPECT_TRUE(s.log.empty());
    EXPECT_FALSE(std::filesystem::exists(destino));
}

// A report long enough to be drawn in parts on a pool comes out byte for byte as drawn in one.
TEST(RelatorioFiscal, RelatorioLongoEmPartesIgualAoDesenhadoDeUmaVez) {
    PastaTemporaria pasta;
    const auto notas = notas_numeradas(6000);
    const auto um = pasta / "um.pdf";
    const auto partes = pasta / "partes.pdf";
    gerar(notas, um);
    {
        arbenta::PoolTarefas pool(4);
        // Serves the notes by index through the interface that the pooled call takes. It keeps a
        // reference, so the vector must outlive it, and nota only reads, so workers asking at the
        // same time do not disturb each other.
        struct Fonte : FonteNotas {
            const std::vector<NotaRelatorio>& n;
            explicit Fonte(const std::vector<NotaRelatorio>& v) : n(v) {}
            std::size_t quantidade() const override { return n.size(); }
            NotaRelatorio nota(std::size_t i) const override { return n[i]; }
        } fonte(notas);
        std::vector<std::string> log;
        // Title, company, CNPJ and period must repeat what gerar passes by default, or the two
        // files would differ for a reason other than the pool.
        gerar_relatorio_pdf(fonte, "VENDAS (SAÍDAS)", "Comércio São João Ltda", "12345678000199", "04-2024", partes,
                            [&log](const std::string& l) { log.push_back(l); }, &pool);
        EXPECT_EQ(log, std::vector<std::string>{"   📕 Gerado PDF: partes.pdf"});
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole PDFs.
    EXPECT_TRUE(arbenta::teste::ler_arquivo(um) == arbenta::teste::ler_arquivo(partes));
    // After the first 23 notes, 5977 notes and the total make 5978 rows; adding 28 before dividing
    // by 29 rounds up to 207 pages, 208 with the first.
    EXPECT_EQ(arbenta::teste::paginas_pdf(partes), 1 + (6000 - 23 + 1 + 28) / 29);
}
