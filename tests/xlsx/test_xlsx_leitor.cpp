// The XLSX reader: workbooks that another writer made (libxlsxwriter, kept in tests/dados/xlsx),
// hand-made archives for what that library never writes, and damaged input.
#include "core/xlsx/xlsx_leitor.h"
#include "planilhas_teste.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using arbenta::teste::PastaTemporaria;
using namespace arbenta::xlsx;

namespace {

using Grade = std::vector<std::vector<std::string>>;

using arbenta::teste::EntradaZip;
using arbenta::teste::escrever_zip;
using arbenta::teste::pasta_manual;

// Begins with a space so it can follow an element name directly, as in "<workbook" + NS. The r
// prefix must be bound here because the sheet elements below carry r:id. As a plain char pointer,
// it needs a std::string on the left of the + that joins it.
const char* const NS = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                       R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// Two sheets: "Boa" holds 7 in A1, "Ruim" points to a relationship that does not exist.
std::vector<EntradaZip> pasta_boa_e_ruim() {
    // Entry 0 of the hand-made workbook is the workbook part, entry 2 the sheet and entry 3 the
    // shared strings; the tests below edit them by these indexes, so the order matters.
    auto entradas = pasta_manual(R"(<row r="1"><c r="A1"><v>7</v></c></row>)");
    // "Boa" keeps rId1, which leads to the sheet body given above. "Ruim" comes second on purpose:
    // a reader going through the sheets in order has finished "Boa" before it meets rId9.
    entradas[0].inicio = std::string("<workbook") + NS +
                         R"(><sheets><sheet name="Boa" sheetId="1" r:id="rId1"/><sheet name="Ruim" sheetId="2" r:id="rId9"/></sheets></workbook>)";
    return entradas;
}

Grade ler_grade_unica(const std::filesystem::path& arquivo) {
    const auto planilhas = ler_planilhas(arquivo);
    // EXPECT and not ASSERT, because a fatal gtest assertion cannot stand in a function that
    // returns a value. The test therefore goes on after a mismatch, and the next line has to cope
    // with an empty list.
    EXPECT_EQ(planilhas.size(), 1u);
    return planilhas.empty() ? Grade{} : planilhas[0].como_grade();
}

}  // namespace

TEST(LeitorXlsx, LePastaEscritaPeloLibxlsxwriter) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "pasta.xlsx";
    // Sheet "Dados": Nome, Água & <Cia> / 42, 3.5 / the formulas =A2*2 (84) and ="A"&"B" (AB) /
    // TRUE, FALSE / "longe" in AB12; sheet "Ação Nº2": the text 12345678000100 in A1.
    arbenta::teste::escrever_arquivo(arquivo, arbenta::teste::ler_dados_teste("xlsx/libxlsxwriter_tipos.xlsx"));

    const auto planilhas = ler_planilhas(arquivo);
    ASSERT_EQ(planilhas.size(), 2u);
    EXPECT_EQ(planilhas[0].nome, "Dados");
    EXPECT_EQ(planilhas[1].nome, "Ação Nº2");

    const Grade g = planilhas[0].como_grade();
    // The grid reaches down to the last row that holds a cell, here row 12 because of AB12, and
    // the rows skipped on the way are present but empty.
    ASSERT_EQ(g.size(), 12u);
    EXPECT_EQ(g[0], (std::vector<std::string>{"Nome", "Água & <Cia>"}));
    EXPECT_EQ(g[1], (std::vector<std::string>{"42", "3.5"}));
    // A formula reads as the result stored with it; neither its text nor a fresh calculation
    // appears.
    EXPECT_EQ(g[2], (std::vector<std::string>{"84", "AB"}));
    EXPECT_EQ(g[3], (std::vector<std::string>{"TRUE", "FALSE"}));
    EXPECT_TRUE(g[5].empty());
    // AB is column 1 * 26 + 2 = 28, so its row has 28 entries and the cell sits at index 27. The
    // other rows stop at their own last cell, which is why rows 1 to 4 compare equal to two
    // entries.
    ASSERT_EQ(g[11].size(), 28u);
    EXPECT_EQ(g[11][27], "longe");
    EXPECT_EQ(planilhas[1].como_grade(), (Grade{{"12345678000100"}}));
}

TEST(LeitorXlsx, ConverteReferencias) {
    struct Caso {
        std::string ref;
        bool valida;
        int linha, coluna;
    };
    // Results count from 0: AB12 gives row 11 and column 1 * 26 + 2 - 1 = 27. XFD1048576 is the
    // last cell of a sheet, with X = 24, F = 6 and D = 4 giving 24 * 676 + 6 * 26 + 4 - 1 = 16383;
    // XFE1 and A1048577 each go one past an edge. The reference of twenty digits must be refused
    // rather than overflow the row number.
    const std::vector<Caso> casos = {
        {"A1", true, 0, 0},        {"Z9", true, 8, 25},       {"AA1", true, 0, 26},
        {"AB12", true, 11, 27},    {"ab12", true, 11, 27},    {"XFD1048576", true, 1048575, 16383},
        {"XFE1", false, 0, 0},     {"A1048577", false, 0, 0}, {"A0", false, 0, 0},
        {"12", false, 0, 0},       {"A", false, 0, 0},        {"A1B", false, 0, 0},
        {"", false, 0, 0},         {"AAAAA1", false, 0, 0},   {"A99999999999999999999", false, 0, 0},
    };
    for (const auto& c : casos) {
        // Starting at -1, which no valid reference yields, shows up a conversion that answers true
        // without setting its results. For an invalid reference the two values are left unchecked.
        int l = -1, col = -1;
        EXPECT_EQ(converter_referencia(c.ref, l, col), c.valida) << c.ref;
        if (c.valida) {
            EXPECT_EQ(l, c.linha) << c.ref;
            EXPECT_EQ(col, c.coluna) << c.ref;
        }
    }
}

// What hand-made or foreign writers put in a sheet: each case is a <sheetData> body, the shared
// strings, and the grid it must read as.
TEST(LeitorXlsx, CelulasDeArquivosFeitosAMao) {
    struct Caso {
        const char* nome;
        std::string dados;
        std::string sst;
        Grade esperado;
    };
    // In the third case, a row or cell without a reference takes the place after the previous one:
    // after D1 comes E1, and after row 5 comes row 6. A cell's own reference wins over its row's,
    // so B8 inside row 7 lands in row 8, and the next cell is C8. In the fourth, E1 has a formula
    // without a stored value and G1 only a style; the row ends at F1. In the last, _x000D_ is an
    // escaped character code, while _xZZZZ_ has no hexadecimal digits and stays as text.
    const std::vector<Caso> casos = {
        {"texto em linha, simples e com trechos",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>simples</t></is></c>)"
         R"(<c r="B1" t="inlineStr"><is><r><rPr><b/></rPr><t>Ne</t></r><r><t xml:space="preserve">grito </t></r></is></c></row>)",
         "",
         {{"simples", "Negrito "}}},
        {"texto compartilhado com trechos, sem a leitura fonética",
         R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row>)",
         R"(<si><t>zero</t></si><si><r><t>um</t></r><r><t xml:space="preserve"> e dois</t></r><rPh sb="0" eb="1"><t>xx</t></rPh></si>)",
         {{"um e dois", "zero"}}},
        {"células e linhas sem referência seguem a anterior",
         R"(<row><c t="inlineStr"><is><t>a</t></is></c><c><v>1</v></c><c r="D1"><v>4</v></c><c><v>5</v></c></row>)"
         R"(<row><c><v>6</v></c></row><row r="5"><c><v>7</v></c></row><row><c r="C6"><v>8</v></c></row>)"
         R"(<row r="7"><c r="B8"><v>9</v></c><c><v>10</v></c></row>)",
         "",
         {{"a", "1", "", "4", "5"}, {"6"}, {}, {}, {"7"}, {"", "", "8"}, {}, {"", "9", "10"}}},
        {"fórmula com e sem valor guardado, erro, booleano e texto de fórmula",
         R"(<row r="1"><c r="A1"><f>1+1</f><v>2</v></c><c r="B1" t="str"><f>"x"</f><v>x</v></c>)"
         R"(<c r="C1" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="D1" t="b"><v>1</v></c><c r="E1"><f>A1</f></c>)"
         R"(<c r="F1" t="n"><v>1.5E-3</v></c><c r="G1" s="3"/></row>)",
         "",
         {{"2", "x", "#DIV/0!", "TRUE", "", "1.5E-3"}}},
        {"caracteres escapados pelo formato",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a_x000D__x000A_b</t></is></c><c r="B1" t="inlineStr"><is><t> </t></is></c>)"
         R"(<c r="C1" t="inlineStr"><is><t>_x00E7_</t></is></c><c r="D1" t="inlineStr"><is><t>_xZZZZ_</t></is></c></row>)",
         "",
         {{"a\r\nb", " ", "ç", "_xZZZZ_"}}},
    };
    for (const auto& c : casos) {
        PastaTemporaria tmp;
        const auto arquivo = tmp / "m.xlsx";
        escrever_zip(arquivo, pasta_manual(c.dados, c.sst));
        // Whole grids are compared, so a missing gap, an extra empty cell or a row too many fails
        // the case as much as a wrong text does.
        EXPECT_EQ(ler_grade_unica(arquivo), c.esperado) << c.nome;
    }
}

TEST(LeitorXlsx, PrefixosAlvosAbsolutosEOrdemDasAbas) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "prefixos.xlsm";
    // The main namespace is bound to the prefix x and there is no default one, so a reader that
    // looked for the bare name "sheet" or "row" would find nothing here.
    const std::string ns_x = R"( xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                             R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    // The workbook is not at the usual path: it has to be found through _rels/.rels. Targets
    // starting with "/" count from the archive root, the others from the folder of the workbook,
    // so "./abas/../abas/b.xml" resolves to livro/abas/b.xml. The external hyperlink names no part
    // of the archive and must not get in the way.
    escrever_zip(arquivo, {
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/livro/principal.xml"/></Relationships>)"},
        {"livro/principal.xml", "<x:workbook" + ns_x + R"(><x:sheets><x:sheet name="Segunda" sheetId="2" r:id="rIdB"/>)"
                                R"(<x:sheet name="Primeira" sheetId="1" r:id="rIdA"/></x:sheets></x:workbook>)"},
        {"livro/_rels/principal.xml.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                           R"(<Relationship Id="rIdA" Type="x/worksheet" Target="/livro/abas/a.xml"/>)"
                                           R"(<Relationship Id="rIdB" Type="x/worksheet" Target="./abas/../abas/b.xml"/>)"
                                           R"(<Relationship Id="rIdL" Type="x/hyperlink" Target="http://exemplo.invalid/" TargetMode="External"/>)"
                                           R"(</Relationships>)"},
        {"livro/abas/a.xml", "<x:worksheet" + ns_x + R"(><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>A</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)"},
        {"livro/abas/b.xml", "<x:worksheet" + ns_x + R"(><x:sheetData><x:row r="2"><x:c r="B2"><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>)"},
    });
    const auto planilhas = ler_planilhas(arquivo);
    ASSERT_EQ(planilhas.size(), 2u);
    // Sheets come in the order of the workbook's list, not by sheetId: "Segunda" has sheetId 2 and
    // is listed first.
    EXPECT_EQ(planilhas[0].nome, "Segunda");
    // The sheet's one row is row 2, so an empty row 1 stands before it, and B2 is preceded by an
    // empty A2.
    EXPECT_EQ(planilhas[0].como_grade(), (Grade{{}, {"", "2"}}));
    EXPECT_EQ(planilhas[1].nome, "Primeira");
    EXPECT_EQ(planilhas[1].como_grade(), (Grade{{"A"}}));
}

TEST(LeitorXlsx, EntradaInvalidaFalhaComErroXlsx) {
    PastaTemporaria tmp;
    // The last value needs the constructor with an explicit length and a counted run of zeros,
    // since a string built from a plain literal would end at the first zero byte. It has the
    // signature of a ZIP entry header and nothing usable after it.
    std::map<std::string, std::string> bytes_brutos = {
        {"vazio", ""},
        {"texto", "Nome;CNPJ\nACME;123\n"},
        {"cabeçalho zip sem corpo", std::string("PK\x03\x04", 4) + std::string(40, '\0')},
    };
    for (const auto& [nome, bytes] : bytes_brutos) {
        const auto arquivo = tmp / (nome + ".xlsx");
        arbenta::teste::escrever_arquivo(arquivo, bytes);
        EXPECT_THROW(ler_planilhas(arquivo), ErroXlsx) << nome;
    }
    // A file that cannot be opened is reported with the same exception type as a malformed one, so
    // callers have a single type to catch.
    EXPECT_THROW(ler_planilhas(tmp / "nao_existe.xlsx"), ErroXlsx);

    struct CasoZip {
        const char* nome;
        std::vector<EntradaZip> entradas;
    };
    auto sem_workbook = pasta_manual("");
    // Dropping entry 0 removes the workbook part while the rest of the archive remains, so the ZIP
    // itself is still well formed.
    sem_workbook.erase(sem_workbook.begin());
    // The <c> element is never closed before </row>, which makes the XML malformed.
    auto sheet_xml_quebrado = pasta_manual("<row><c><v>1</v></row>");
    // Here the archive opens and the fault lies further in. Index 5 points into a list of one
    // shared string, "1A" has its digits before its letter, and the third argument of pasta_manual
    // sets the sheet's target: once to a path that climbs above the archive root, once to a part
    // that is not there.
    const std::vector<CasoZip> casos = {
        {"zip sem pasta de trabalho", sem_workbook},
        {"XML quebrado", sheet_xml_quebrado},
        {"índice de texto compartilhado fora da lista", pasta_manual(R"(<row><c t="s"><v>5</v></c></row>)", "<si><t>a</t></si>")},
        {"referência de célula inválida", pasta_manual(R"(<row><c r="1A"><v>1</v></c></row>)")},
        {"alvo que sai do arquivo", pasta_manual("", "", "../../../etc/passwd")},
        {"alvo que aponta para parte ausente", pasta_manual("", "", "worksheets/outra.xml")},
    };
    for (const auto& c : casos) {
        const auto arquivo = tmp / "caso.xlsx";
        escrever_zip(arquivo, c.entradas);
        EXPECT_THROW(ler_planilhas(arquivo), ErroXlsx) << c.nome;
    }
}

TEST(LeitorXlsx, EntradaMaiorQueOLimiteFalha) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "grande.xlsx";
    // 2 MB of blanks in the sheet compress to a few kilobytes.
    const std::string enchimento(2 * 1024 * 1024, ' ');
    // The blanks follow the row inside the sheet data, where they carry no meaning, so the sheet's
    // size grows while its content stays one cell.
    escrever_zip(arquivo, pasta_manual(R"(<row r="1"><c r="A1"><v>1</v></c></row>)" + enchimento));
    // The cap concerns the unpacked size, as the file on disk is far below 1 MB. The same file
    // reads normally under 4 MB, which shows that the cap alone caused the failure.
    EXPECT_THROW(ler_planilhas(arquivo, 1024 * 1024), ErroXlsx);
    EXPECT_EQ(ler_planilhas(arquivo, 4 * 1024 * 1024).at(0).como_grade(), (Grade{{"1"}}));
}

// Damaged copies of a real workbook: truncated at many points or with bytes overwritten, each
// either reads or fails with ErroXlsx, and never takes the process down.
TEST(LeitorXlsx, BytesDanificadosNuncaDerrubam) {
    PastaTemporaria tmp;
    const auto original = tmp / "original.xlsx";
    // 30 rows of "linha N" and N * 1.25, as libxlsxwriter wrote them.
    arbenta::teste::escrever_arquivo(original, arbenta::teste::ler_dados_teste("xlsx/libxlsxwriter_30_linhas.xlsx"));
    const std::string bytes = arbenta::teste::ler_arquivo(original);
    // Besides checking that the sample was found, this keeps the size from being zero, which the
    // remainders below divide by.
    ASSERT_GT(bytes.size(), 1000u);

    // The fixed seed makes the damage the same on every run, and the standard defines the sequence
    // of mt19937, so a failing round can be repeated.
    std::mt19937 gerador(12345);
    const auto danificado = tmp / "danificado.xlsx";
    int falhas = 0;
    // One round in four truncates, which makes 100 truncated copies and 300 with overwritten
    // bytes.
    for (int i = 0; i < 400; ++i) {
        std::string copia = bytes;
        if (i % 4 == 0) {
            // The remainder is below the current size, so the copy always gets shorter and may
            // even become empty.
            copia.resize(gerador() % copia.size());
        } else {
            // Overwrites up to 1 + i % 8 bytes: round 7 makes 8 writes, round 9 makes 2. A write
            // may hit the same place twice or put back the value that was there, so some copies
            // may be little changed.
            for (int k = 0; k < 1 + i % 8; ++k) copia[gerador() % copia.size()] = static_cast<char>(gerador() & 0xFF);
        }
        arbenta::teste::escrever_arquivo(danificado, copia);
        // Only ErroXlsx is caught. An exception of another type escapes the loop and fails the
        // test, which is how a leaked library or standard exception would be noticed.
        try {
            (void)ler_planilhas(danificado);
        } catch (const ErroXlsx&) {
            ++falhas;
        }
    }
    // Guards against a test that proves nothing: if no copy failed, the damage would not be
    // reaching the reader. The exact count is left open.
    EXPECT_GT(falhas, 0);
}

TEST(LeitorXlsx, PercorrerEntregaAsAbasLidasAntesDaFalha) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "meio_quebrado.xlsx";
    auto entradas = pasta_boa_e_ruim();
    escrever_zip(arquivo, entradas);
    std::vector<std::string> lidas;
    // The relationship of "Ruim" has to be resolved after the callback for "Boa" has run; a reader
    // that checked every sheet beforehand would leave the list empty and fail the next check.
    EXPECT_THROW(percorrer_planilhas(arquivo, [&](const Planilha& p) { lidas.push_back(p.nome + "=" + p.como_grade().at(0).at(0)); }),
                 ErroXlsx);
    EXPECT_EQ(lidas, (std::vector<std::string>{"Boa=7"}));
}

namespace {

// "aba!linha,coluna=texto" for every cell, as kept by percorrer_planilhas or streamed.
using Vistas = std::vector<std::string>;

// Row and column are written as the reader gives them, from 0, so the first cell of "Dados"
// becomes "Dados!0,0=Nome". The text is copied into the result, which lets it outlive the callback
// it came from.
std::string vista(const std::string& aba, int linha, int coluna, std::string_view texto) {
    return aba + "!" + std::to_string(linha) + "," + std::to_string(coluna) + "=" + std::string(texto);
}

// Sheet names are appended to abas, so the caller must pass an empty list to compare it whole.
Vistas em_fluxo(const std::filesystem::path& arquivo, const Limites& limites, Vistas& abas) {
    Vistas vistas;
    std::string aba;
    // A cell does not say which sheet it belongs to here. The name callback stores it in aba, and
    // this labels the cells correctly only if it runs before the first cell of each sheet.
    percorrer_celulas(
        arquivo,
        [&](const std::string& nome) {
            abas.push_back(nome);
            aba = nome;
        },
        [&](const CelulaLida& c) { vistas.push_back(vista(aba, c.linha, c.coluna, c.texto)); }, limites);
    return vistas;
}

}  // namespace

// The stream hands over the cells that a whole read keeps, in the same order, each sheet named
// as its cells begin; a failure comes after the cells read before it, in the same sheet too;
// and its caps count what it hands over.
TEST(LeitorXlsx, FluxoDeCelulasComoAsAbasLidas) {
    PastaTemporaria tmp;
    // The workbook of another writer (shared strings, numbers, formulas, booleans, two sheets),
    // and a hand-made one whose middle sheet has no cell.
    const auto arquivo = tmp / "fluxo.xlsx";
    arbenta::teste::escrever_arquivo(arquivo, arbenta::teste::ler_dados_teste("xlsx/libxlsxwriter_tipos.xlsx"));
    const auto tres_abas = tmp / "tres_abas.xlsx";
    escrever_zip(tres_abas, arbenta::teste::pasta_manual_abas(
                                {{"Um", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"},
                                 {"Vazia", ""},
                                 {"Fim", R"(<row r="10"><c r="C10" t="inlineStr"><is><t>último</t></is></c></row>)"}}));
    // "Vazia" is among the expected names although it has no cell: a sheet is announced even when
    // nothing follows.
    for (const auto& [pasta, nomes] : {std::pair{arquivo, Vistas{"Dados", "Ação Nº2"}}, std::pair{tres_abas, Vistas{"Um", "Vazia", "Fim"}}}) {
        Vistas guardadas;
        percorrer_planilhas(pasta, [&](const Planilha& p) {
            for (const Celula& cel : p.celulas) guardadas.push_back(vista(p.nome, cel.linha, cel.coluna, cel.texto));
        });
        Vistas abas;
        // Equal lists mean the same cells, the same texts, the same order and the same sheet for
        // each, since every entry carries all four.
        EXPECT_EQ(em_fluxo(pasta, Limites{}, abas), guardadas);
        EXPECT_EQ(abas, nomes);
    }

    // Three cells pass a cap of three cells, the fourth does not: the three were handed over.
    Limites tres;
    // The first three cells of the workbook are the two of row 1 and the 42 that opens row 2, so
    // the failure falls in the middle of a row.
    tres.celulas = 3;
    Vistas lidas;
    EXPECT_THROW(percorrer_celulas(
                     arquivo, {}, [&](const CelulaLida& cel) { lidas.push_back(std::string(cel.texto)); }, tres),
                 ErroXlsx);
    EXPECT_EQ(lidas, (Vistas{"Nome", "Água & <Cia>", "42"}));
    // The text handed over counts each cell's text, the shared ones too.
    Limites texto;
    // The sizes are in bytes of UTF-8, where Á takes two: 4 + 13 + 1 = 18. The first two cells use
    // 17, and "42" would bring the total to 19, so the third cell is refused.
    texto.bytes_texto = std::string("Nome").size() + std::string("Água & <Cia>").size() + 1;
    lidas.clear();
    EXPECT_THROW(percorrer_celulas(
                     arquivo, {}, [&](const CelulaLida& cel) { lidas.push_back(std::string(cel.texto)); }, texto),
                 ErroXlsx);
    EXPECT_EQ(lidas.size(), 2u);

    // Damaged XML after two cells of a sheet: both were handed over before the failure.
    const auto quebrado = tmp / "quebrado.xlsx";
    // Row 2 and its cell are opened and never closed, so the closing tags that follow no longer
    // match. By then the two cells of row 1 are complete.
    escrever_zip(quebrado, pasta_manual(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row><row r="2"><c>)"));
    lidas.clear();
    EXPECT_THROW(percorrer_celulas(
                     quebrado, {}, [&](const CelulaLida& cel) { lidas.push_back(std::string(cel.texto)); }, Limites{}),
                 ErroXlsx);
    EXPECT_EQ(lidas, (Vistas{"1", "2"}));
}

TEST(LeitorXlsx, PrimeiraAbaSemLerAsOutras) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "primeira.xlsx";
    auto entradas = pasta_boa_e_ruim();
    escrever_zip(arquivo, entradas);
    // The workbook is the one whose second sheet cannot be resolved. Reading the first without an
    // exception shows that the second is not looked up.
    const Planilha p = ler_primeira_planilha(arquivo);
    EXPECT_EQ(p.nome, "Boa");
    EXPECT_EQ(p.como_grade(), (Grade{{"7"}}));

    // A workbook that lists no sheet is an error here, rather than an empty sheet in the result.
    entradas[0].inicio = std::string("<workbook") + NS + "><sheets/></workbook>";
    escrever_zip(arquivo, entradas);
    EXPECT_THROW(ler_primeira_planilha(arquivo), ErroXlsx);
}

#ifndef _WIN32
namespace {

// Being long long, it keeps products such as 20 * MB in that type and compares with the peaks
// without mixing signed and unsigned values.
constexpr long long MB = 1024 * 1024;

// Runs a read in a forked child (its address space capped at 1.5 GB, so a read that grows
// without bound ends there) and answers its peak memory, or -1 when ok() did not hold.
long long pico_da_leitura(const std::function<bool()>& ok) {
    // A gtest failure recorded in a forked child would not reach the parent's results, so the
    // outcome travels back as an exit status: ok() answers with a bool, and 0 stands for success.
    return arbenta::teste::pico_de_memoria_em_filho([&] { return ok() ? 0 : 1; }, std::size_t{1536} * 1024 * 1024);
}

// Answers true only if ler() throws ErroXlsx with trecho in its message, so a read that stops for
// another reason does not pass. Finishing normally gives false, and exceptions of other types go
// on to the caller.
bool falha_com(const std::function<void()>& ler, const std::string& trecho) {
    try {
        ler();
    } catch (const ErroXlsx& e) {
        return std::string(e.what()).find(trecho) != std::string::npos;
    }
    return false;
}

}  // namespace

// Small files that once took gigabytes: one cell in column XFD on each of 20,000 rows (a dense
// grid), and a sheet of 100 MB of empty <c/> elements (a whole XML tree). The first is read as
// a stream into sparse rows and its grid is refused instead of built; the second is refused by
// the cap on cells read (10,000,000), and with that cap raised streams through keeping nothing.
TEST(LeitorXlsx, PlanilhasPequenasNaoTomamGigabytes) {
    PastaTemporaria tmp;
    const auto xfd = tmp / "xfd.xlsx";
    {
        auto entradas = pasta_manual("");
        std::string linhas;
        for (int r = 1; r <= 20000; ++r)
            linhas += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
        // Appended to the opening text of the sheet part, so the rows come before the closing tags
        // that the entry already has.
        entradas[2].inicio += linhas;
        escrever_zip(xfd, entradas);
    }
    // Confirms the premise of the test: the file on disk must be small for its memory use to mean
    // anything.
    ASSERT_LT(std::filesystem::file_size(xfd), 200 * 1024u);
    const auto vazias = tmp / "vazias.xlsx";
    {
        auto entradas = pasta_manual("");
        std::string linha = "<row>";
        for (int i = 0; i < 100; ++i) linha += "<c/>";
        // A row is 5 + 100 * 4 + 6 = 411 bytes, repeated 250,000 times between the entry's opening
        // and closing text. Describing it by a count avoids holding the whole sheet in a string
        // here.
        entradas[2].repetido = linha + "</row>";
        entradas[2].vezes = 250'000;  // 25,000,000 cells, 100 MB
        escrever_zip(vazias, entradas);
    }
    ASSERT_LT(std::filesystem::file_size(vazias), 1024 * 1024u);

    const long long pico_xfd = pico_da_leitura([&] {
        const auto planilhas = ler_planilhas(xfd);
        const auto linhas = planilhas.at(0).como_linhas();
        // Rows count from 0, so linhas[7] is row 8 of the sheet, and 16383 is column XFD. A column
        // without a cell answers with an empty text. The dense grid would need 20,000 * 16,384 =
        // 327,680,000 strings, hence the refusal expected from como_grade.
        return planilhas[0].celulas.size() == 20000 && linhas.size() == 20000 && linhas[7].linha == 7 &&
               linhas[7].texto(16383) == "1" && linhas[7].texto(0).empty() &&
               falha_com([&] { (void)planilhas[0].como_grade(); }, "espalhadas");
    });
    const long long pico_vazias = pico_da_leitura([&] {
        if (!falha_com([&] { (void)ler_planilhas(vazias); }, "limite de 10.000.000 células")) return false;
        // With that cap raised, the whole part streams through and keeps nothing.
        Limites mais_celulas;
        // Must exceed the 25,000,000 cells of the file, or the second read would stop at the cap
        // as the first one did.
        mais_celulas.elementos_celula = 100'000'000;
        std::size_t abas = 0, celulas = 0;
        // The sheet is still handed over once, though the empty <c/> elements leave no cell in it.
        percorrer_planilhas(vazias, [&](const Planilha& p) { ++abas, celulas += p.celulas.size(); }, mais_celulas);
        return abas == 1 && celulas == 0;
    });
    // A child that failed answers -1, which would pass the upper bounds below, so this check has
    // to come first.
    ASSERT_GT(pico_xfd, 0);
    ASSERT_GT(pico_vazias, 0);
    // Sanitizers add memory of their own, which would make the bounds meaningless; the reads
    // themselves are still checked.
    if (!arbenta::teste::sob_sanitizador()) {
        EXPECT_LT(pico_xfd, 200 * MB);
        EXPECT_LT(pico_vazias, 200 * MB);
    }
}

// Hostile parts are refused with ErroXlsx, each by its own cap, without growing memory.
TEST(LeitorXlsx, PartesHostisRecusadas) {
    struct Caso {
        const char* nome;
        // A function rather than a list, so the parts of a case are built when its turn comes.
        std::function<std::vector<EntradaZip>()> entradas;
        Limites limites;
        const char* trecho;
    };
    Limites poucas;
    poucas.celulas = 1000;
    Limites pouco_lido;
    pouco_lido.bytes_lidos = 4 * MB;
    // Each case names a fragment of the message it expects, which ties the refusal to the intended
    // cap. Large parts are made with repetido and vezes, written between inicio and fim.
    const std::vector<Caso> casos = {
        {"declaração de tipo com entidades",
         [] {
             auto e = pasta_manual(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row>)");
             // The declaration has to stand before the root element, so it is put in front of the
             // existing opening text. The refusal is expected for the document type itself, before
             // the size of the expanded entities matters.
             e[2].inicio = R"(<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>)" + e[2].inicio;
             return e;
         },
         {}, "tipo de documento"},
        {"100.000 elementos aninhados",
         [] {
             auto e = pasta_manual(std::string(), "");
             // Opened 100,000 times and never closed: the nesting cap must act on the way down,
             // before the mismatched end is reached.
             e[2].repetido = "<x>";
             e[2].vezes = 100000;
             return e;
         },
         {}, "aninhado"},
        {"atributo de 20 MB",
         [] {
             // The attribute's quote is left open here, the repeated digits become its value, and
             // the replaced closing text supplies the missing quote.
             auto e = pasta_manual(R"(<row r="1"><c r="A1" s=")");
             e[2].repetido = "1";
             e[2].vezes = 20 * MB;
             e[2].fim = R"("/></row></sheetData></worksheet>)";
             return e;
         },
         {}, "grande demais"},
        {"células além do limite",
         [] {
             auto e = pasta_manual(R"(<row r="1">)");
             e[2].repetido = "<c><v>7</v></c>";
             // One more than the cap of 1000 set in poucas.
             e[2].vezes = 1001;
             e[2].fim = "</row></sheetData></worksheet>";
             return e;
         },
         poucas, "limite de 1.000 células"},
        {"mil abas sobre a mesma parte",
         [] {
             auto e = pasta_manual("");
             e[2].repetido = "<row><c/><c/><c/><c/><c/><c/><c/><c/></row>";
             // A row takes 43 bytes, so the part unpacks to 430,000 bytes. That is well under the
             // 4 MB cap for one read, but a thousand sheets share it and the total passes the cap
             // at about the tenth. The bytes must be counted over the whole read, not per part.
             e[2].vezes = 10000;
             e[0].inicio = std::string("<workbook") + NS + "><sheets>";
             e[0].repetido = R"(<sheet name="X" sheetId="1" r:id="rId1"/>)";
             e[0].vezes = 1000;
             e[0].fim = "</sheets></workbook>";
             return e;
         },
         pouco_lido, "grande demais"},
        {"texto compartilhado além do texto permitido",
         [] {
             auto e = pasta_manual(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
             e[3].inicio = std::string("<sst") + NS + "><si><t>";
             e[3].repetido = "abcdefgh";
             // Eight bytes repeated 3 * 1024 * 1024 times make a single shared string of 24 MB,
             // used by one cell.
             e[3].vezes = 3 * MB;
             e[3].fim = "</t></si></sst>";
             return e;
         },
         {}, "demais"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaTemporaria tmp;
        const auto arquivo = tmp / "hostil.xlsx";
        escrever_zip(arquivo, c.entradas());
        const long long pico = pico_da_leitura([&] {
            return falha_com([&] { percorrer_planilhas(arquivo, [](const Planilha&) {}, c.limites); }, c.trecho);
        });
        // A peak of -1 covers a read that succeeded, one that failed with another message and one
        // that the address space cap ended.
        EXPECT_GT(pico, 0) << "a leitura devia falhar citando \"" << c.trecho << "\"";
        // The second condition keeps a failed read from being judged on memory as well, as it has
        // already been reported above.
        if (!arbenta::teste::sob_sanitizador() && pico > 0) {
            EXPECT_LT(pico, 200 * MB);
        }
    }
}
#endif
