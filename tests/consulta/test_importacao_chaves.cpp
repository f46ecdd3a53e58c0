// The key-file import over both profiles: text and workbook fixtures written here, the reports,
// the refusals and the partial read.
#include "chaves_teste.h"
#include "core/caminhos.h"
#include "core/configuracoes.h"
#include "core/consulta/importacao_chaves.h"
#include "core/consulta/lote_consulta.h"
#include "planilhas_teste.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace arbenta;
using namespace arbenta::consulta;
using arbenta::consulta::teste::chave;
using arbenta::consulta::teste::em_grupos;
using arbenta::consulta::teste::nome_perfil;
using arbenta::consulta::teste::PERFIS;
using arbenta::teste::AbaManual;
using arbenta::teste::escrever_arquivo;
using arbenta::teste::escrever_zip;
using arbenta::teste::PastaTemporaria;

namespace {

using Chaves = std::vector<std::string>;

// The first two digits are what matters most below: 29 is Bahia, whose keys the MDF-e profile
// drops and the CT-e profile keeps. The document numbers differ too, so no two of these keys are
// equal.
const std::string SP = chave("352407", 1);
const std::string MG = chave("312501", 2);
const std::string RJ = chave("332412", 3);
const std::string BA = chave("292404", 4);
const std::string BA2 = chave("292405", 5);

// A result without a batch gives an empty list, the same as an empty batch would, so the tests of
// refusals check novo_lote itself.
Chaves chaves_do_lote(const ResultadoImportacao& r) {
    Chaves c;
    if (r.novo_lote)
        for (const ItemLote& item : *r.novo_lote) c.push_back(item.chave);
    return c;
}


bool mdfe(const PerfilConsulta& p) { return p.perfil == Perfil::Mdfe; }

void esperar_caixa(const ResultadoImportacao& r, TipoCaixa tipo, const std::string& titulo, const std::string& texto) {
    EXPECT_EQ(r.caixa.tipo, tipo);
    EXPECT_EQ(r.caixa.titulo, titulo);
    EXPECT_EQ(r.caixa.texto, texto);
}

}  // namespace

// The file holds five keys in the order BA, SP, BA, SP, SP, with and without quotes, under a
// heading line that has none.
TEST(ImportacaoChaves, CsvComBahiaEDuplicadas) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "chaves.csv";
    escrever_arquivo(arquivo, "nome;chave\n\"a\";\"" + BA + "\"\n\"b\";\"" + SP + "\"\n\"c\";\"" + BA + "\"\n" + SP + ";" +
                                  SP + "\n");
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const auto r = importar_arquivo_chaves(arquivo, *perfil);
        if (mdfe(*perfil)) {
            EXPECT_EQ(chaves_do_lote(r), Chaves{SP});
            // Bahia keys are set aside before repeats are counted. Both BA lines count as ignored,
            // and the three SP leave one key and two duplicates. Counting repeats first would give
            // one ignored and three duplicates.
            EXPECT_EQ(r.linhas_log, (Chaves{"📁 Arquivo importado com sucesso.", "📄 Arquivo: chaves.csv",
                                            "✅ Chaves importadas: 1", "🏠 Chaves BA ignoradas: 2",
                                            "🔁 Duplicadas removidas: 2"}));
            esperar_caixa(r, TipoCaixa::Info, "Importação concluída",
                          "Arquivo importado com sucesso.\n\nChaves importadas: 1\nChaves BA ignoradas: 2\n"
                          "Duplicadas removidas: 2\n\nAgora clique em ▶️ INICIAR LOTE.");
        } else {
            // BA leads because the batch keeps the order of first occurrence. CT-e drops the
            // repeats as well but does not report how many there were.
            EXPECT_EQ(chaves_do_lote(r), (Chaves{BA, SP}));
            EXPECT_EQ(r.linhas_log, Chaves{"📁 chaves.csv | ✅ 2 chaves"});
            esperar_caixa(r, TipoCaixa::Info, "OK", "2 chaves importadas.\nClique em ▶️ INICIAR LOTE.");
        }
        // Each imported item starts out pending, with no message and no events, whichever profile
        // read it.
        for (const ItemLote& item : *r.novo_lote) {
            EXPECT_EQ(item.status, "PENDENTE");
            EXPECT_EQ(item.mensagem, "");
            EXPECT_EQ(quantidade_eventos(item.eventos), 0u);
        }
    }
}

TEST(ImportacaoChaves, TxtComChavesEmPalavrasESemBahia) {
    PastaTemporaria tmp;
    // The capital extension must still be taken as text, and the accented name with its blank must
    // reach the log unchanged.
    const auto arquivo = tmp / "Notas Março.TXT";
    // Glued to "NFe", to an underscore, or part of 45 digits: not keys in a text file.
    escrever_arquivo(arquivo, "NFe" + MG + "\n_" + RJ + "\n" + RJ + "1\n" + em_grupos(MG, " ") + "\n" + SP + "\r\n" + SP +
                                  " " + MG + "\n");
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const auto r = importar_arquivo_chaves(arquivo, *perfil);
        // The order shows that the grouped MG was not read: it stands before SP in the file, so it
        // would have put MG first and raised the duplicates to two. The one duplicate is the
        // second SP.
        EXPECT_EQ(chaves_do_lote(r), (Chaves{SP, MG}));
        if (mdfe(*perfil)) {
            // The line for ignored Bahia keys is left out when there are none, in the log and in
            // the box.
            EXPECT_EQ(r.linhas_log, (Chaves{"📁 Arquivo importado com sucesso.", "📄 Arquivo: Notas Março.TXT",
                                            "✅ Chaves importadas: 2", "🔁 Duplicadas removidas: 1"}));
            EXPECT_EQ(r.caixa.texto,
                      "Arquivo importado com sucesso.\n\nChaves importadas: 2\nDuplicadas removidas: 1\n\n"
                      "Agora clique em ▶️ INICIAR LOTE.");
        } else {
            EXPECT_EQ(r.linhas_log, Chaves{"📁 Notas Março.TXT | ✅ 2 chaves"});
        }
    }
}

TEST(ImportacaoChaves, TxtGrandeEBinario) {
    PastaTemporaria tmp;
    // A key across the reader's block boundary (1 MiB), and one at the very end without a line break.
    const auto grande = tmp / "grande.txt";
    // The padding is 20 bytes short of 1 MiB, so the first 20 digits of SP end one block and the
    // other 24 begin the next. A reader that searched each block on its own would miss the key.
    escrever_arquivo(grande, std::string((std::size_t{1} << 20) - 20, ' ') + SP + "\n" + MG);
    // Binary bytes: a key between two NUL bytes is a key; digits split by a byte that does not
    // decode are none.
    std::string binario;
    // The seed is fixed and the standard defines this generator's output, so every run writes the
    // same bytes.
    std::mt19937 gerador(7);
    for (int i = 0; i < 100000; ++i) binario += static_cast<char>(gerador() & 0xFF);
    // RJ has a NUL on either side. MG is cut into 30 and 14 digits by 0xFE, a byte that UTF-8 does
    // not use. If the reader dropped that byte instead of letting it separate, the halves would
    // join and MG would turn up in the result.
    binario += std::string(1, '\0') + RJ + std::string(1, '\0') + MG.substr(0, 30) + "\xFE" + MG.substr(30) + "\x01";
    const auto lixo = tmp / "lixo.txt";
    escrever_arquivo(lixo, binario);
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        EXPECT_EQ(chaves_do_lote(importar_arquivo_chaves(grande, *perfil)), (Chaves{SP, MG}));
        EXPECT_EQ(chaves_do_lote(importar_arquivo_chaves(lixo, *perfil)), Chaves{RJ});
    }
}

TEST(ImportacaoChaves, PlanilhaComSeparadoresFormulasEDuasAbas) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "chaves.xlsx";
    // As a spreadsheet program saves it: the texts as shared strings, the formula with its result.
    const std::vector<std::string> textos = {
        "Chave",
        "NFe" + SP,                                     // glued to letters
        em_grupos(MG, " "),                             // groups with blanks
        RJ + " - " + BA + "-" + chave("412403", 6),
        em_grupos(chave("502406", 7), ","),             // commas
        chave("422409", 9) + "7",                       // 45 digits
        em_grupos(chave("432410", 10), "."),
        SP,                                             // repeated from the first sheet
    };
    // Cells refer to these texts by position, so the order of textos fixes the numbers given to
    // texto below: 1 is the key glued to letters, 7 the repeated SP. Inserting a text in the
    // middle means renumbering the cells.
    std::string sst;
    for (const auto& t : textos) sst += "<si><t>" + t + "</t></si>";
    // With t="s" the value of a cell is an index into the shared strings, counted from zero, and
    // not the text itself.
    const auto texto = [](const std::string& ref, int item) {
        return R"(<c r=")" + ref + R"(" t="s"><v>)" + std::to_string(item) + "</v></c>";
    };
    // The key stands both in the formula and in its cached result, but must count once. Reading
    // the formula text as well would raise the duplicates checked at the end from one to two.
    const std::string formula = R"(<c r="A3" t="str"><f>")" + chave("152402", 8) + R"("</f><v>)" + chave("152402", 8) +
                                "</v></c>";  // the cached result
    // Cells are read more loosely than text files: the key after "NFe", the one in groups with
    // blanks and the first 44 of 45 digits are all keys here, while the text test refuses such
    // forms.
    const std::string notas = R"(<row r="1">)" + texto("A1", 0) + "</row>" + R"(<row r="2">)" + texto("A2", 1) +
                              texto("B2", 2) + texto("C2", 3) + texto("D2", 4) + "</row>" + R"(<row r="3">)" + formula +
                              "</row>" + R"(<row r="4">)" + texto("A4", 5) + "</row>";
    const std::string segunda = R"(<row r="1">)" + texto("A1", 6) + "</row>" + R"(<row r="2">)" + texto("A2", 7) + "</row>";
    ASSERT_NO_FATAL_FAILURE(
        escrever_zip(arquivo, arbenta::teste::pasta_manual_abas({{"Notas", notas}, {"Segunda aba", segunda}}, sst)));

    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const auto r = importar_arquivo_chaves(arquivo, *perfil);
        // Keys come out by sheet, then row, then cell, and in the order they have within a cell.
        // C2 holds three keys joined by hyphens, so RJ, BA and the 412403 key follow one another.
        Chaves esperado = {SP, MG, RJ};
        if (!mdfe(*perfil)) esperado.push_back(BA);
        esperado.push_back(chave("412403", 6));
        // Groups joined by commas make a key for MDF-e only, while groups joined by dots do for
        // both. Each profile therefore ends with eight keys, but not the same eight: CT-e has BA
        // where MDF-e has the comma key.
        if (mdfe(*perfil)) esperado.push_back(chave("502406", 7));
        for (const auto& k : {chave("152402", 8), chave("422409", 9), chave("432410", 10)}) esperado.push_back(k);
        EXPECT_EQ(chaves_do_lote(r), esperado);
        if (mdfe(*perfil)) {
            EXPECT_EQ(r.linhas_log, (Chaves{"📊 Lendo aba do Excel: Notas", "📊 Lendo aba do Excel: Segunda aba",
                                            "📁 Arquivo importado com sucesso.", "📄 Arquivo: chaves.xlsx",
                                            "✅ Chaves importadas: 8", "🏠 Chaves BA ignoradas: 1",
                                            "🔁 Duplicadas removidas: 1"}));
        } else {
            EXPECT_EQ(r.linhas_log, Chaves{"📁 chaves.xlsx | ✅ 8 chaves"});
        }
        // The one duplicate is SP, first seen on "Notas" and again on "Segunda aba", so repeats
        // are found across sheets and not only within one.
        EXPECT_EQ(r.duplicadas, 1u);
    }
}

TEST(ImportacaoChaves, PlanilhaFeitaAMaoComTextosEmLinhaEFormulaSemResultado) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "macros.XLSM";
    // Each cell stores its key in another way. B1 points to shared string 0, which is MG. D1
    // counts by its cached RJ, although its formula refers to B1. The number in A2 must be taken
    // as written, since a double keeps only about 17 digits. B2 splits its key into runs of 10 and
    // 34 digits, which have to be joined before the search.
    const std::string dados =
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + SP + R"(</t></is></c>)"
        R"(<c r="B1" t="s"><v>0</v></c>)"
        R"(<c r="C1"><f>A1&amp;""</f></c>)"  // formula saved without a cached result
        R"(<c r="D1" t="str"><f>B1</f><v>)" + RJ + R"(</v></c></row>)"
        R"(<row r="2"><c r="A2"><v>)" + chave("412403", 6) + R"(</v></c>)"  // a number written in full
        R"(<c r="B2" t="inlineStr"><is><r><t>)" + chave("502406", 7).substr(0, 10) + R"(</t></r><r><t>)" +
        chave("502406", 7).substr(10) + R"(</t></r></is></c></row>)";
    ASSERT_NO_FATAL_FAILURE(escrever_zip(arquivo, arbenta::teste::pasta_manual_abas({{"Folha", dados}}, "<si><t>" + MG + "</t></si>")));
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        // C1 adds nothing of its own to the list: its formula has no stored result to read.
        EXPECT_EQ(chaves_do_lote(importar_arquivo_chaves(arquivo, *perfil)),
                  (Chaves{SP, MG, RJ, chave("412403", 6), chave("502406", 7)}));
    }
}

TEST(ImportacaoChaves, LeituraParcialDizQueFoiEmParteEFicaComAsChavesLidas) {
    PastaTemporaria tmp;
    const std::string boa = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + SP + R"(</t></is></c></row>)";
    // One way for the reading to break off after SP was read. The same falha text is expected in
    // the log and in the box, so both must carry the reader's own message.
    struct Caso {
        const char* nome;
        // A sheet given as nullopt has no content to open, while one given as broken XML opens and
        // fails midway.
        std::vector<AbaManual> abas;
        std::string falha;
        Chaves abas_lidas;  // the sheets whose reading began (MDF-e log)
    };
    // The log names a sheet once its reading begins. "Ruim" is therefore missing from the first
    // case, where it does not open, and present in the second, where its XML breaks off. The last
    // two cases fail inside the sheet that holds the key, so keys must be handed on as they are
    // found and not at the end of a sheet.
    const Caso casos[] = {
        {"aba que nao abre", {{"Boa", boa}, {"Ruim", std::nullopt}}, "Aba sem conteúdo na planilha: Ruim", {"Boa"}},
        {"celulas ilegiveis", {{"Boa", boa}, {"Ruim", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><row"}},
         "XML inválido na parte da planilha: xl/worksheets/sheet2.xml", {"Boa", "Ruim"}},
        // A key in the same sheet before the failure is kept too, and so are those before a cap.
        {"celulas ilegiveis depois da chave", {{"Boa", boa + "<row r=\"2\"><c r=\"A2\"><v>1</v></c><row"}},
         "XML inválido na parte da planilha: xl/worksheets/sheet1.xml", {"Boa"}},
        {"celula de 17 MB depois da chave",
         {{"Boa", boa + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + std::string(17 << 20, '1') +
                      "</t></is></c></row>"}},
         "Texto grande demais na planilha.", {"Boa"}},
    };
    // Every case writes over the same file, which is why the expected texts can name parcial.xlsx
    // throughout.
    for (const Caso& c : casos) {
        const auto arquivo = tmp / "parcial.xlsx";
        ASSERT_NO_FATAL_FAILURE(escrever_zip(arquivo, arbenta::teste::pasta_manual_abas(c.abas)));
        for (const PerfilConsulta* perfil : PERFIS) {
            SCOPED_TRACE(std::string(c.nome) + " " + nome_perfil(*perfil));
            const auto r = importar_arquivo_chaves(arquivo, *perfil);
            EXPECT_EQ(chaves_do_lote(r), Chaves{SP});
            // A partial read is the one outcome that has both a batch and a failure, so callers
            // need this flag: the presence of novo_lote does not mean that the whole file was
            // read.
            EXPECT_TRUE(r.incompleta);
            if (mdfe(*perfil)) {
                Chaves linhas;
                for (const auto& aba : c.abas_lidas) linhas.push_back("📊 Lendo aba do Excel: " + aba);
                // The failure line comes after the sheet lines and before the summary, whose
                // opening success line gives way to the warning. The duplicates are reported even
                // at 0.
                linhas.insert(linhas.end(), {"❌ Erro ao ler Excel: " + c.falha,
                                             "⚠️ Arquivo importado apenas em parte: a leitura falhou antes do fim.",
                                             "📄 Arquivo: parcial.xlsx", "✅ Chaves importadas: 1", "🔁 Duplicadas removidas: 0"});
                EXPECT_EQ(r.linhas_log, linhas);
                esperar_caixa(r, TipoCaixa::Aviso, "Importação incompleta",
                              "O arquivo foi lido apenas em parte:\n" + c.falha +
                                  "\n\nAs chaves lidas até a falha foram importadas.\nChaves importadas: 1\n"
                                  "Duplicadas removidas: 0\n\nConfira o arquivo. Para consultar as chaves lidas, "
                                  "clique em ▶️ INICIAR LOTE.");
            } else {
                // CT-e puts the failure into its single line instead of adding one. The count
                // keeps the plural at 1, and the text is compared exactly.
                EXPECT_EQ(r.linhas_log,
                          Chaves{"📁 parcial.xlsx | ⚠️ 1 chaves (arquivo lido apenas em parte: " + c.falha + ")"});
                esperar_caixa(r, TipoCaixa::Aviso, "Importação incompleta",
                              "O arquivo foi lido apenas em parte:\n" + c.falha +
                                  "\n\n1 chaves importadas (as lidas até a falha).\nConfira o arquivo. Para consultar "
                                  "as chaves lidas, clique em ▶️ INICIAR LOTE.");
            }
        }
    }
}

namespace {

// A workbook of n distinct keys, one per row of its one sheet, as shared strings (what office
// programs write) or as inline strings.
std::vector<arbenta::teste::EntradaZip> pasta_de_chaves(int n, bool compartilhadas, Chaves& chaves) {
    // The keys are added to the caller's list in row order, so that list has to be empty on entry
    // if it is to be compared with the batch afterwards.
    std::string linhas, sst;
    for (int i = 0; i < n; ++i) {
        // Rows and document numbers count from 1, but the shared strings from 0: the first key is
        // number 1 in cell A1 and points to string 0.
        chaves.push_back(chave("352407", i + 1));
        const std::string r = std::to_string(i + 1);
        linhas += "<row r=\"" + r + "\"><c r=\"A" + r + "\"";
        if (compartilhadas) {
            linhas += " t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
            sst += "<si><t>" + chaves.back() + "</t></si>";
        } else {
            linhas += " t=\"inlineStr\"><is><t>" + chaves.back() + "</t></is></c></row>";
        }
    }
    return arbenta::teste::pasta_manual_abas({{"Chaves", std::move(linhas)}}, sst);
}

}  // namespace

// A key list is legitimately large: 400,000 keys hold 17.6 MB of text in 400,000 cells, past the
// caps that guard the reads that keep every cell; the list is read whole, in order.
TEST(ImportacaoChaves, PlanilhaGrandeLidaInteira) {
    PastaTemporaria tmp;
    for (const bool compartilhadas : {true, false}) {
        SCOPED_TRACE(compartilhadas ? "textos compartilhados" : "textos na célula");
        // The list is declared inside the loop so that the second workbook does not add its keys
        // to those of the first.
        Chaves chaves;
        const auto arquivo = tmp / "grande.xlsx";
        ASSERT_NO_FATAL_FAILURE(escrever_zip(arquivo, pasta_de_chaves(400'000, compartilhadas, chaves)));
        for (const PerfilConsulta* perfil : PERFIS) {
            SCOPED_TRACE(nome_perfil(*perfil));
            const auto r = importar_arquivo_chaves(arquivo, *perfil);
            // A cap that stopped the reading would still leave a batch with the keys read up to
            // there, so the flag and the type of box are checked as well as the keys.
            EXPECT_FALSE(r.incompleta);
            EXPECT_EQ(r.caixa.tipo, TipoCaixa::Info);
            // Comparing with == keeps a failure short: it prints the number of keys imported and
            // not two lists of 400,000.
            EXPECT_TRUE(chaves_do_lote(r) == chaves) << r.importadas << " chaves";
        }
    }
}

#ifndef _WIN32
// Hostile workbooks under 1 MB stay refused by the key import (the failure in the MDF-e log, no
// batch) and it holds little memory while it refuses them.
TEST(ImportacaoChaves, PlanilhasHostisRecusadasComPoucaMemoria) {
    using arbenta::teste::EntradaZip;
    // The text starts with a blank so that it can follow "<sst" directly.
    const std::string NS = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    struct Caso {
        const char* nome;
        // A function and not a ready list, so the entries of a workbook are built only when its
        // case runs.
        std::function<std::vector<EntradaZip>()> entradas;
        // Part of the message expected in the last log line. It ties each case to its own limit,
        // so a workbook refused for some other reason does not pass.
        const char* falha;
    };
    const Caso casos[] = {
        {"100 MB de células vazias",
         [] {
             // As the cases fill them, entry 2 is the sheet and entry 3 the shared strings. An
             // entry is an opening, a piece repeated a number of times and an ending, so the test
             // does not hold 100 MB itself.
             auto e = arbenta::teste::pasta_manual("");
             std::string linha = "<row>";
             for (int i = 0; i < 100; ++i) linha += "<c/>";
             e[2].repetido = linha + "</row>";
             // 250,000 rows of 100 cells make 25 million cells, two and a half times the limit. A
             // row takes 411 bytes, so the sheet unpacks to about 103 MB.
             e[2].vezes = 250'000;
             return e;
         },
         "limite de 10.000.000 células"},
        {"um texto compartilhado de 60 KB em cada célula",
         [&] {
             auto e = arbenta::teste::pasta_manual("");
             e[2].repetido = R"(<row><c t="s"><v>0</v></c></row>)";
             // 200,000 cells that share one text of 60,000 characters stand for 12 billion
             // characters. The workbook stores that text once, so the limit has to count the text
             // each cell refers to and not just the bytes read.
             e[2].vezes = 200'000;
             e[3].inicio = "<sst" + NS + "><si><t>";
             e[3].repetido = "x";
             e[3].vezes = 60'000;
             e[3].fim = "</t></si></sst>";
             return e;
         },
         "texto demais"},
        {"2 milhões de textos compartilhados",
         [&] {
             auto e = arbenta::teste::pasta_manual("");
             e[3].inicio = "<sst" + NS + ">";
             e[3].repetido = "<si><t>" + SP + "</t></si>";
             // 100,000 more than the limit. The texts are all the same key, so they count by entry
             // and not by distinct value.
             e[3].vezes = 2'100'000;
             e[3].fim = "</sst>";
             return e;
         },
         "limite de 2.000.000 textos compartilhados"},
        {"elementos aninhados em 100 MB",
         [] {
             auto e = arbenta::teste::pasta_manual("");
             e[2].repetido = "<x>";
             // The elements are never closed, so each "<x>" goes one level deeper: 33 million
             // levels in 99 MB.
             e[2].vezes = 33'000'000;
             return e;
         },
         "aninhado"},
        {"atributo de 100 MB",
         [] {
             // The sheet stops inside the quotes of the s attribute. The repeated digit fills it
             // to 100 million characters, and fim closes the quote and every element left open.
             auto e = arbenta::teste::pasta_manual(R"(<row r="1"><c r="A1" s=")");
             e[2].repetido = "1";
             e[2].vezes = 100'000'000;
             e[2].fim = R"("/></row></sheetData></worksheet>)";
             return e;
         },
         "grande demais"},
    };
    PastaTemporaria tmp;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto arquivo = tmp / "hostil.xlsx";
        ASSERT_NO_FATAL_FAILURE(escrever_zip(arquivo, c.entradas()));
        // The repeated content has to shrink to under 1 MiB in the ZIP, since the case is about a
        // small file that grows when read.
        ASSERT_LT(std::filesystem::file_size(arquivo), 1024 * 1024u);
        // The lambda returns 0 for a proper refusal and 1 for anything else, and a peak above 0 is
        // taken below to mean that the import refused the workbook.
        const long long pico = arbenta::teste::pico_de_memoria_em_filho(
            [&] {
                const auto r = importar_arquivo_chaves(arquivo, PERFIL_MDFE);
                // The log is checked for being empty before its last line is read. Finding the
                // text is not enough: a batch with the keys read before the failure would be a
                // partial import, not a refusal.
                const bool recusada = !r.novo_lote && !r.linhas_log.empty() &&
                                      r.linhas_log.back().find(c.falha) != std::string::npos;
                if (!recusada)
                    for (const auto& l : r.linhas_log) std::fprintf(stderr, "%s\n", l.c_str());
                return recusada ? 0 : 1;
            },
            std::size_t{1536} * 1024 * 1024);
        EXPECT_GT(pico, 0) << "a importação devia recusar a planilha citando \"" << c.falha << "\"";
        // Sanitizers add memory of their own, so under them only the refusal is checked and not
        // the 200 MiB bound.
        if (!arbenta::teste::sob_sanitizador() && pico > 0) {
            EXPECT_LT(pico, 200LL * 1024 * 1024);
        }
    }
}
#endif

TEST(ImportacaoChaves, NenhumaChaveTodasDaBahiaEFormatos) {
    PastaTemporaria tmp;
    const auto so_bahia = tmp / "bahia.txt";
    // Three lines but two distinct keys: the MDF-e box says 3, because it counts the Bahia keys as
    // found, repeats included, while CT-e imports two.
    escrever_arquivo(so_bahia, BA + "\n" + BA2 + "\n" + BA + "\n");
    const auto sem_chave = tmp / "vazio.csv";
    escrever_arquivo(sem_chave, "nada aqui;123\n");
    const auto nao_planilha = tmp / "falsa.xlsx";
    // The file holds a good key as plain text, yet no batch may come of it: the extension decides
    // the reader, and a failed workbook is not tried again as text.
    escrever_arquivo(nao_planilha, SP + "\n");
    const auto xls = tmp / "antiga.xls";
    escrever_arquivo(xls, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(64, '\0'));
    const auto outra = tmp / "lista.dat";
    escrever_arquivo(outra, SP + "\n");
    const auto sem_extensao = tmp / "lista";
    escrever_arquivo(sem_extensao, SP + "\n");
    // This path is named but not written, for the file that cannot be opened.
    const auto ausente = tmp / "nao_existe.txt";

    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const bool m = mdfe(*perfil);
        const std::string titulo_sem = m ? "Nenhuma chave encontrada" : "Aviso";
        const std::string texto_sem =
            m ? "Não foi encontrada nenhuma chave NF-e de 44 dígitos." : "Nenhuma chave de 44 dígitos encontrada.";

        auto r = importar_arquivo_chaves(so_bahia, *perfil);
        if (m) {
            // Finding only Bahia keys is not an error: the box is of type Info and the log stays
            // empty, but there is no batch to start.
            EXPECT_FALSE(r.novo_lote);
            EXPECT_TRUE(r.linhas_log.empty());
            esperar_caixa(r, TipoCaixa::Info, "Aviso",
                          "Todas as 3 chaves encontradas são da Bahia (início 29).\n\n"
                          "Chaves da Bahia não são processadas pois não precisam consultar MDF-e.");
        } else {
            EXPECT_EQ(chaves_do_lote(r), (Chaves{BA, BA2}));
        }

        r = importar_arquivo_chaves(sem_chave, *perfil);
        EXPECT_FALSE(r.novo_lote);
        esperar_caixa(r, TipoCaixa::Aviso, titulo_sem, texto_sem);

        r = importar_arquivo_chaves(nao_planilha, *perfil);
        EXPECT_FALSE(r.novo_lote);
        // A file that cannot be read ends in the same box as one without keys. Only the MDF-e log
        // tells them apart; CT-e logs nothing.
        esperar_caixa(r, TipoCaixa::Aviso, titulo_sem, texto_sem);
        EXPECT_EQ(r.linhas_log, m ? Chaves{"❌ Erro ao ler Excel: Arquivo não é uma planilha XLSX válida (não é um arquivo ZIP)."}
                                  : Chaves{});

        r = importar_arquivo_chaves(ausente, *perfil);
        EXPECT_FALSE(r.novo_lote);
        esperar_caixa(r, TipoCaixa::Aviso, titulo_sem, texto_sem);
        // The message gives the file name without its folder.
        EXPECT_EQ(r.linhas_log,
                  m ? Chaves{"❌ Erro ao ler TXT/CSV: Não foi possível abrir o arquivo: nao_existe.txt"} : Chaves{});

        r = importar_arquivo_chaves(tmp.caminho(), *perfil);  // a folder: opens nowhere, reads nothing
        EXPECT_FALSE(r.novo_lote);

        // MDF-e goes by the extension, so lista.dat and lista are refused although each holds a
        // key. CT-e reads such files as text and finds SP; antiga.xls gives it no key, hence the
        // box for that.
        for (const auto& outro : {xls, outra, sem_extensao}) {
            r = importar_arquivo_chaves(outro, *perfil);
            if (m) {
                EXPECT_FALSE(r.novo_lote);
                esperar_caixa(r, TipoCaixa::Aviso, "Formato não suportado", "Use arquivos .xlsx, .xlsm, .csv ou .txt.");
            } else if (outro == xls) {
                esperar_caixa(r, TipoCaixa::Aviso, titulo_sem, texto_sem);
            } else {
                EXPECT_EQ(chaves_do_lote(r), Chaves{SP});
            }
        }
    }
}

TEST(ImportacaoChaves, NovoLoteSubstituiOAnterior) {
    PastaTemporaria tmp;
    const auto arquivo = tmp / "menos.txt";
    escrever_arquivo(arquivo, MG + "\n");
    for (const PerfilConsulta* perfil : PERFIS) {
        LoteConsulta lote(*perfil);
        // The old batch holds two keys, both with results, and MG is also in the file. This is
        // what would show a merge: SP would remain, or MG would keep its old status.
        lote.substituir({novo_item_lote(SP, *perfil), novo_item_lote(MG, *perfil)});
        lote.atualizar_item_lote(0, std::string(perfil->status_com), "achou");
        lote.atualizar_item_lote(1, std::string(perfil->status_sem), "nada");
        // The import is not given the batch. It returns a new one, and nothing changes until the
        // caller puts it in place.
        const auto r = importar_arquivo_chaves(arquivo, *perfil);
        ASSERT_TRUE(r.novo_lote);
        lote.substituir(*r.novo_lote);
        ASSERT_EQ(lote.tamanho(), 1u);
        EXPECT_EQ(lote.chaves_lote()[0].chave, MG);
        EXPECT_EQ(lote.chaves_lote()[0].status, "PENDENTE");
        EXPECT_EQ(lote.chaves_lote()[0].mensagem, "");
        // With its one key pending again, the batch can be started at once.
        EXPECT_EQ(lote.verificar_inicio_lote(), InicioLote::Iniciar);
    }
}

TEST(ImportacaoChaves, PastasDeInicioEFiltros) {
    PastaTemporaria tmp;
    Configuracoes c;
    c.legado_raiz = tmp / "raiz";
    // The settings are shared by the whole program, so the test has to put the defaults back at
    // the end, or later tests would use a root in a temporary folder that belongs to this one.
    definir_configuracoes(c);
    const auto mdfe_pastas = criar_pastas_importacao(PERFIL_MDFE);
    ASSERT_TRUE(mdfe_pastas);
    // The accented name goes through caminho_utf8 because a path made from a plain string is read
    // in the local code page on Windows.
    EXPECT_EQ(mdfe_pastas->destinatario, tmp.caminho() / "raiz" / "Downloads" / caminho_utf8("Destinatário"));
    EXPECT_TRUE(std::filesystem::is_directory(mdfe_pastas->destinatario));
    EXPECT_TRUE(mdfe_pastas->emitente.empty());
    // This has to be checked before the CT-e call below, which creates the Emitente folder under
    // the same root.
    EXPECT_FALSE(std::filesystem::exists(tmp.caminho() / "raiz" / "Downloads" / "Emitente"));

    const auto cte_pastas = criar_pastas_importacao(PERFIL_CTE);
    ASSERT_TRUE(cte_pastas);
    EXPECT_EQ(cte_pastas->emitente, tmp.caminho() / "raiz" / "Downloads" / "Emitente");
    EXPECT_TRUE(std::filesystem::is_directory(cte_pastas->emitente));

    // A root below a plain file cannot be created.
    escrever_arquivo(tmp / "arquivo", "x");
    c.legado_raiz = tmp / "arquivo" / "raiz";
    definir_configuracoes(c);
    EXPECT_FALSE(criar_pastas_importacao(PERFIL_MDFE));
    EXPECT_FALSE(criar_pastas_importacao(PERFIL_CTE));
    definir_configuracoes(Configuracoes{});

    // Both profiles offer these three filters in this order, and MDF-e adds the entry for all
    // files at the end.
    const std::vector<FiltroArquivo> comuns = {
        {"Arquivos Excel", "*.xlsx *.xlsm"}, {"Arquivos CSV", "*.csv"}, {"Arquivos TXT", "*.txt"}};
    auto com_todos = comuns;
    com_todos.push_back({"Todos os arquivos", "*.*"});
    EXPECT_EQ(filtros_importacao(PERFIL_MDFE), com_todos);
    EXPECT_EQ(filtros_importacao(PERFIL_CTE), comuns);
}
