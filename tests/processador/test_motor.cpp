/*
 * Runs the whole of logic over real temporary folders and checks what it leaves behind: log lines,
 * message boxes and the XLSX, TXT and PDF files. A test writes Latin-1 CSV files, sets the
 * selection and options on an AbaFalsa, calls logic through executar or directly, then reads the
 * lines and boxes gathered by the InteracaoFalsa and the files on disk. The selection, options and
 * company list must be set before the call, since logic asks the tab for them while it runs. Log
 * lines are compared as exact text, so a changed blank, accent or symbol in a message fails here.
 * One test calls the name and folder helpers directly.
 */
#include "auxiliares.h"
#include "core/processador/motor.h"
#include "core/xlsx/xlsx_leitor.h"
#include "interacao_falsa.h"
#include "planilhas_teste.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>

using namespace arbenta;
using namespace arbenta::processador;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// The three constants are initialised from top to bottom, and NOME is built from CNPJ, so CNPJ has
// to stay above it. The expected folder and file names below spell the same 14 digits out, so a
// change here means changing those too.
const std::string CNPJ = "12345678000190";
const std::string NOME = "NFe_" + CNPJ + "_202404_101500.csv";
// Ten columns: rows appended to this header must give ten fields in the same order, with an empty
// field for a missing cell. It ends in a line break, so a file holding the header alone is a
// spreadsheet with zero notes.
const std::string CABECALHO =
    "Chave de Acesso;Numero NF-e;Data de Emissao;Razao Social Emitente;Razao Social Destinatario;"
    "UF Emit.;UF Dest.;Valor;Tipo de Operação;Situação\n";

// A key of 44 digits whose characters 7 to 20 are the issuer's CNPJ.
std::string chave(const std::string& cnpj_emitente, int numero) { return teste::chave_nfe(cnpj_emitente, numero); }

// Collects what one run showed to the user. A test that runs logic twice uses a fresh one for the
// second run, otherwise lines of the first would satisfy checks meant for the second.
struct Execucao {
    teste::InteracaoFalsa ui;
    // Matches a whole line, including its indent and any leading line break: "\n📄 Processando: x"
    // is not found as "📄 Processando: x". The list is kept in a local so that both iterators
    // belong to the same container.
    bool tem(const std::string& linha) const {
        const auto l = ui.linhas();
        return std::find(l.begin(), l.end(), linha) != l.end();
    }
};

// Leaves the remaining parameters of logic at their defaults; the pool test passes them itself to
// compare two settings.
void executar(teste::AbaFalsa& aba, Execucao& e) { logic(aba, e.ui); }

// Folder mode over s with one registered company. Its name has a colon and a trailing blank, so
// the folder name ("Empresa Ação Ltda") differs from the name printed in the TXT ("Empresa Ação:
// Ltda "). Its CNPJ is punctuated while file names carry bare digits, so the lookup succeeds only
// if both are reduced to digits.
teste::AbaFalsa aba_pasta(const fs::path& s) {
    teste::AbaFalsa aba;
    aba.selecao = {"pasta", s, {}};
    aba.empresas = {nova_empresa("Empresa Ação: Ltda ", "12.345.678/0001-90", "", "u", "p")};
    return aba;
}

// The period expected in file names when no usable note date exists, in the same month-year form
// as the dated ones, such as 04-2024.
std::string mes_atual() { return QDate::currentDate().toString("MM-yyyy").toStdString(); }

}  // namespace

TEST(Motor, ClassificacaoDePontaAPonta) {
    teste::PastaTemporaria s;
    const std::string outra = "99888777000166";
    // The first two rows are one note, because the leading apostrophe is dropped from the key. Row
    // 1 has no recipient state and still counts as outside BA, while " ba " in row 3 is trimmed
    // and read in upper case, so that note is inside. Rows 7 and 8 have no key and must not be
    // taken for duplicates of each other.
    teste::escrever_latin1(
        s / NOME,
        CABECALHO +
            "'" + chave(CNPJ, 1) + ";1;15/04/2024 10:22:01;Empresa Ação;Cliente Ré;BA;;1.234,56;1 - Saída;Autorizada\n" +
            chave(CNPJ, 1) + ";1;15/04/2024 10:22:01;Empresa Ação;Cliente Ré;BA;SP;1.234,56;1 - Saída;Autorizada\n" +
            chave(CNPJ, 3) + ";3;20/04/2024 09:00:00;Empresa Ação;Loja;BA; ba ;10,00;Venda;Autorizada\n" +
            chave(CNPJ, 4) + ";4;01/04/2024 08:00:00;Empresa Ação;Cliente;BA;sp;5,00;0 - Entrada;Autorizada\n" +
            chave(outra, 5) + ";5;02/04/2024 08:00:00;Fornecedor;Empresa Ação;PE;BA;7,00;;Autorizada\n" +
            chave(CNPJ, 6) + ";6;03/04/2024 08:00:00;Empresa Ação;Cliente;BA;PE;100,00;1 - Saída;Cancelada\n" +
            ";7;04/04/2024 08:00:00;Fornecedor;Empresa Ação;SP;BA;1,00;0 - Entrada;Autorizada\n" +
            ";8;05/04/2024 08:00:00;Fornecedor;Empresa Ação;SP;BA;2,00;0 - Entrada;Autorizada\n");
    teste::AbaFalsa aba = aba_pasta(s.caminho());
    Execucao e;
    executar(aba, e);

    EXPECT_TRUE(e.tem("   🔍 Colunas identificadas: Valor='Valor', Tipo='Tipo de Operação', Situação='Situação'"));
    // Sales are notes 1 and 3, with the repeated key counted once. Note 4 is an entry issued by
    // the company itself, so it is a sales return. Notes 5, 7 and 8 do not carry the company as
    // issuer in their key and are purchase returns, even though 5 has no type. Note 6 is cancelled
    // and leaves the sales. That makes 7 classified notes, while the summary counts the 8 rows
    // read.
    for (const char* l : {"   📊 Classificação das notas:", "      - Vendas (Saídas): 2 notas",
                          "      - Devoluções de Vendas: 1 notas", "      - Devoluções de Compras: 3 notas",
                          "      - Canceladas: 1 notas", "\n✅ Resumo: 1 empresas processadas, 8 notas fiscais."}) {
        EXPECT_TRUE(e.tem(l)) << l;
    }
    // The first out-of-state note is dated 15/04/2024: extract and totals are named 04-2024.
    const fs::path empresa = caminho_utf8("12345678000190 - Empresa Ação Ltda");
    const fs::path fora = s.caminho() / "Fora do Estado" / empresa;
    EXPECT_TRUE(e.tem("   ✅ Gerado Excel Fora BA: Emitente_12345678000190_Fora_BA_04-2024.xlsx"));
    EXPECT_TRUE(fs::exists(fora / "Emitente_12345678000190_Fora_BA_04-2024.xlsx"));
    EXPECT_TRUE(e.tem("   📄 Gerado TXT: Emitente_12345678000190_Fora_BA_04-2024.txt"));
    const std::string txt = teste::ler_arquivo(fora / "Emitente_12345678000190_Fora_BA_04-2024.txt");
    EXPECT_NE(txt.find("Empresa: Empresa Ação: Ltda \r\n"), std::string::npos);  // the name as registered
    EXPECT_NE(txt.find("Total de Notas: 3\r\n"), std::string::npos);          // 1 (twice), 4, 6
    // 1.234,56 once, plus 5,00 and 100,00. The extract selects by state alone, so the entry note
    // and the cancelled one are part of the sum.
    EXPECT_NE(txt.find("Valor Total: R$ 1.339,56\r\n"), std::string::npos);
    const fs::path totais = s.caminho() / "Relatorios Totais SEFAZ" / empresa;
    // These PDFs follow the totals option, not the PDF option, which is off in this run and only
    // governs the PDF of the extract.
    for (const char* sufixo : {"_Vendas_Saidas.pdf", "_Devolucoes_Compras.pdf", "_Devolucoes_Vendas.pdf", "_Canceladas.pdf"}) {
        EXPECT_TRUE(fs::exists(totais / ("SEFAZ_12345678000190_04-2024" + std::string(sufixo)))) << sufixo;
    }
    EXPECT_FALSE(fs::exists(fora / "Emitente_12345678000190_Fora_BA_04-2024.pdf"));  // PDF option off
    EXPECT_TRUE(aba.resultados);
    const auto caixas = e.ui.caixas();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].titulo, "Concluído");
    EXPECT_EQ(caixas[0].texto, "Processamento Finalizado!\n\nArquivos Base Gerados: 1\nErros Encontrados: 0");
}

// Compares the full file, which fixes details a search would miss: CRLF line ends, columns
// right-aligned to their widest cell, NaN for a missing cell, N/A for a column the spreadsheet
// does not have, and no line break after the last row. The CSV literal needs its s suffix, since a
// plain literal would be cut at the NUL byte.
TEST(Motor, TxtEmBytesExatos) {
    teste::PastaTemporaria s;
    // A NUL byte in a cell does not reach the TXT.
    teste::escrever_latin1(s / NOME,
                           "Chave de Acesso;Numero NF-e;Data de Emissao;Razao Social Destinatario;UF Dest.;Valor\n"
                           "'111;10;02/05/2024 10:00:00;Z\0é;sp ;1.000,50\n"
                           "222;9;;Ana Lúcia;;0,1\n"s);
    teste::AbaFalsa aba = aba_pasta(s.caminho());
    // With no registered company, the fallback name appears both in the heading of the TXT and in
    // the folder name.
    aba.empresas.clear();
    aba.total = false;
    Execucao e;
    executar(aba, e);
    const std::string regua(100, '=');
    // The total is 1.000,50 + 0,1 = 1.000,60. The heading formats it with two decimals, while the
    // table keeps each amount as written, so the second row shows 0,1.
    const std::string esperado = regua +
                                 "\r\n"
                                 "RELATÓRIO FISCAL - VENDAS FORA DO ESTADO (BA)\r\n"
                                 "Empresa: NÃO CADASTRADA NO SISTEMA\r\n"
                                 "CNPJ: 12345678000190\r\n"
                                 "Período: 05-2024\r\n"
                                 "Total de Notas: 2\r\n"
                                 "Valor Total: R$ 1.000,60\r\n" +
                                 regua +
                                 "\r\n"
                                 "\r\n"
                                 "Chave_Acesso Numero_NFe        Data_Emissao Destinatario UF Dest.    Valor Emitente\r\n"
                                 "         111         10 02/05/2024 10:00:00           Zé       SP 1.000,50      N/A\r\n"
                                 "         222          9                 NaN    Ana Lúcia      NaN      0,1      N/A";
    const fs::path txt = s.caminho() / "Fora do Estado" / caminho_utf8("12345678000190 - NÃO CADASTRADA NO SISTEMA") /
                         "Emitente_12345678000190_Fora_BA_05-2024.txt";
    EXPECT_EQ(teste::ler_arquivo(txt), esperado);
}

// The spreadsheet has a UF Emit. column but no UF Dest., so the extract is chosen by the issuer's
// state and the file is named Destinatário instead of Emitente. The BA row is left out and the row
// with an empty state is kept.
TEST(Motor, XlsxLidoDeVolta) {
    teste::PastaTemporaria s;
    teste::escrever_latin1(s / NOME,
                           "Numero NF-e;Razao Social Destinatario;UF Emit.;Data de Emissao\n"
                           "2;=SOMA(1+2);SP;10/05/2024 10:00:00\n"
                           "1;Pão & Cia <ltda>;;02/05/2024 10:00:00\n"
                           "3;Local;BA;01/05/2024 10:00:00\n");
    teste::AbaFalsa aba = aba_pasta(s.caminho());
    aba.txt = false;
    Execucao e;
    executar(aba, e);
    EXPECT_TRUE(e.tem("   ⚠️ Coluna 'Valor' não encontrada em " + NOME + "."));
    const fs::path xlsx = s.caminho() / "Fora do Estado" / caminho_utf8("12345678000190 - Empresa Ação Ltda") /
                          caminho_utf8("Destinatário_12345678000190_Fora_BA_05-2024.xlsx");
    const auto planilhas = xlsx::ler_planilhas(xlsx);
    ASSERT_EQ(planilhas.size(), 1u);
    const auto grade = planilhas[0].como_grade();
    // Sorted by date; a cell starting with "=" stays text; the added Valor is 0, then the N/A columns.
    const std::vector<std::vector<std::string>> esperado = {
        {"Numero_NFe", "Destinatario", "UF Emit.", "Data_Emissao", "Valor", "Emitente", "Chave_Acesso"},
        {"1", "Pão & Cia <ltda>", "", "02/05/2024 10:00:00", "0", "N/A", "N/A"},
        {"2", "=SOMA(1+2)", "SP", "10/05/2024 10:00:00", "0", "N/A", "N/A"},
    };
    // Whole-grid equality also fixes the column order: those found in the CSV in their own order,
    // then the added ones.
    EXPECT_EQ(grade, esperado);
    // Looks for leftovers of writing: once the run ends, no .tmp file may remain beside the
    // finished spreadsheet.
    EXPECT_TRUE(std::none_of(fs::directory_iterator(xlsx.parent_path()), fs::directory_iterator(),
                             [](const auto& en) { return en.path().extension() == ".tmp"; }));
}

// Three spreadsheets in one run: an empty file, a good one, and one whose output fails halfway.
// Each failure has to cost only its own spreadsheet.
TEST(Motor, FalhasIsoladasPorPlanilha) {
    teste::PastaTemporaria s;
    const std::string vazio = "NFe_11111111000111_202404_101500.csv";
    teste::escrever_arquivo(s / vazio, "");
    const std::string bom = "NFe_22222222000122_202404_101500.csv";
    teste::escrever_latin1(s / bom, CABECALHO + chave("22222222000122", 1) +
                                        ";1;15/04/2024 10:22:01;E;D;BA;SP;1,00;1 - Saída;Autorizada\n");
    const std::string sem_txt = "NFe_33333333000133_202404_101500.csv";
    teste::escrever_latin1(s / sem_txt, CABECALHO + chave("33333333000133", 1) +
                                            ";1;15/04/2024 10:22:01;E;D;BA;SP;1,00;1 - Saída;Autorizada\n");
    // The TXT target of the third spreadsheet is taken by a folder: it cannot be written.
    const fs::path pasta3 = s.caminho() / "Fora do Estado" / caminho_utf8("33333333000133 - NÃO CADASTRADA NO SISTEMA");
    // Creating this folder also creates the company folder above it, so pasta3 exists before the
    // run and its later contents can be counted exactly.
    fs::create_directories(pasta3 / "Emitente_33333333000133_Fora_BA_04-2024.txt");

    teste::AbaFalsa aba = aba_pasta(s.caminho());
    // With the option on, the absence of the third spreadsheet's PDF shows that the failure
    // stopped it, rather than the option.
    aba.pdf = true;
    Execucao e;
    executar(aba, e);

    const auto linhas = e.ui.linhas();
    // Counts lines by their beginning, because the rest of an error line is the reason, which this
    // test leaves open. rfind with position 0 tests only the start of the line.
    auto comeca = [&](const std::string& inicio) {
        return std::count_if(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.rfind(inicio, 0) == 0; });
    };
    EXPECT_EQ(comeca("   ❌ Erro em " + vazio + ": "), 1);
    EXPECT_EQ(comeca("   ❌ Erro em " + sem_txt + ": "), 1);
    EXPECT_EQ(comeca("   Detalhes: "), 2);
    // Failed spreadsheets add neither a company nor notes to the summary, even though the third
    // one had a readable note and got as far as its XLSX. They appear in the error count of the
    // box instead.
    EXPECT_TRUE(e.tem("\n✅ Resumo: 1 empresas processadas, 1 notas fiscais."));
    EXPECT_EQ(e.ui.caixas().at(0).texto, "Processamento Finalizado!\n\nArquivos Base Gerados: 1\nErros Encontrados: 2");
    EXPECT_TRUE(fs::exists(s.caminho() / "Relatorios Totais SEFAZ" / caminho_utf8("22222222000122 - NÃO CADASTRADA NO SISTEMA") /
                           "SEFAZ_22222222000122_04-2024_Vendas_Saidas.pdf"));
    // The failed TXT skips that spreadsheet's PDF and totals; its XLSX was written before.
    EXPECT_TRUE(fs::exists(pasta3 / "Emitente_33333333000133_Fora_BA_04-2024.xlsx"));
    EXPECT_FALSE(fs::exists(pasta3 / "Emitente_33333333000133_Fora_BA_04-2024.pdf"));
    EXPECT_FALSE(fs::exists(s.caminho() / "Relatorios Totais SEFAZ" / caminho_utf8("33333333000133 - NÃO CADASTRADA NO SISTEMA")));
    // The two entries are the XLSX and the folder that blocks the TXT.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta3), fs::directory_iterator()), 2);  // no temporary left
}

TEST(Motor, CabecalhoComColunasDemaisFalhaSoEssaPlanilha) {
    // A 6 MB line of separators as the header: refused with the reason, nothing written for it,
    // the next spreadsheet handled.
    teste::PastaTemporaria s;
    const std::string hostil = "NFe_11111111000111_202404_101500.csv";
    // 6 << 20 is 6,291,456 separators, hence one more column than that, far above the 16384 that
    // an XLSX sheet can hold.
    teste::escrever_arquivo(s / hostil, std::string(6 << 20, ';') + "\n1;2\n");
    const std::string bom = "NFe_22222222000122_202404_101500.csv";
    teste::escrever_latin1(s / bom, CABECALHO + chave("22222222000122", 1) +
                                        ";1;15/04/2024 10:22:01;E;D;BA;SP;1,00;1 - Saída;Autorizada\n");
    teste::AbaFalsa aba = aba_pasta(s.caminho());
    Execucao e;
    executar(aba, e);

    EXPECT_TRUE(e.tem("   ❌ Erro em " + hostil +
                      ": o cabeçalho tem mais de 16384 colunas, mais do que uma planilha comporta"));
    EXPECT_EQ(e.ui.caixas().at(0).texto, "Processamento Finalizado!\n\nArquivos Base Gerados: 1\nErros Encontrados: 1");
    // The refusal must come before any output: not even an empty company folder may appear for the
    // first CNPJ, in either tree, while the second has both.
    for (const char* pasta : {"Fora do Estado", "Relatorios Totais SEFAZ"}) {
        EXPECT_FALSE(fs::exists(s.caminho() / pasta / caminho_utf8("11111111000111 - NÃO CADASTRADA NO SISTEMA"))) << pasta;
        EXPECT_TRUE(fs::exists(s.caminho() / pasta / caminho_utf8("22222222000122 - NÃO CADASTRADA NO SISTEMA"))) << pasta;
    }
}

TEST(Motor, CelulasQueFicamVaziasNaoSaoAusentes) {
    // A key of apostrophes only and a state of blanks become empty texts, not missing cells: the
    // TXT shows them empty where a missing cell shows NaN.
    teste::PastaTemporaria s;
    // Rows 1 and 2 both end with an empty key and must both stay in the extract, as an empty key
    // does not make them duplicates. The text N/A in row 2 is kept as written, whereas the truly
    // empty recipient of row 3 becomes NaN.
    teste::escrever_latin1(s / NOME,
                           "Chave de Acesso;Numero NF-e;Data de Emissao;Razao Social Emitente;Razao Social Destinatario;"
                           "UF Emit.;UF Dest.;Valor;Tipo de Operacao;Situacao\n"
                           "'';1;15/04/2024 10:22:01;E;D;BA;  ;1,00;1 - Saida;Autorizada\n"
                           "'''';2;16/04/2024;E;N/A;BA;sp;2,00;0 - Entrada;Autorizada\n"
                           "'12345678901234567890123456789012345678901234;3;17/04/2024;E;;BA; ;3,00;0;Cancelada\n"
                           ";4;;;;BA;pe;;;\n");
    teste::AbaFalsa aba = aba_pasta(s.caminho());
    Execucao e;
    executar(aba, e);
    const std::string txt = teste::ler_arquivo(s.caminho() / "Fora do Estado" / caminho_utf8("12345678000190 - Empresa Ação Ltda") /
                                               "Emitente_12345678000190_Fora_BA_04-2024.txt");
    // The first blank line separates the heading from the table; the 4 skips its two CRLF pairs.
    const std::string tabela = txt.substr(txt.find("\r\n\r\n") + 4);
    EXPECT_EQ(tabela,
              "                                Chave_Acesso Numero_NFe        Data_Emissao Emitente Destinatario UF Emit. UF Dest. Valor Tipo de Operacao   Situacao\r\n"
              "                                                      1 15/04/2024 10:22:01        E            D       BA           1,00        1 - Saida Autorizada\r\n"
              "                                                      2          16/04/2024        E          N/A       BA       SP  2,00      0 - Entrada Autorizada\r\n"
              "12345678901234567890123456789012345678901234          3          17/04/2024        E          NaN       BA           3,00                0  Cancelada\r\n"
              "                                         NaN          4                 NaN      NaN          NaN       BA       PE   NaN              NaN        NaN");
}

TEST(Motor, ModoArquivoNoDuplicadoMaisAntigo) {
    teste::PastaTemporaria s;
    const std::string antigo = "NFe_" + CNPJ + "_202404_080000.csv";
    const std::string novo = "NFe_" + CNPJ + "_202404_090000.csv";
    const auto agora = fs::file_time_type::clock::now();
    teste::escrever_latin1(s / antigo, CABECALHO);
    teste::escrever_latin1(s / novo, CABECALHO + chave(CNPJ, 1) + ";1;15/04/2024;E;D;BA;BA;1,00;1;Autorizada\n");
    // The write times are set by hand because both files were just created, moments apart. The old
    // one then lies a full hour behind, in agreement with the times in the two names.
    fs::last_write_time(s / antigo, agora - std::chrono::hours(1));
    fs::last_write_time(s / novo, agora);

    teste::AbaFalsa aba = aba_pasta(s.caminho());
    aba.selecao = {"arquivo", s.caminho(), s / antigo};
    Execucao e;
    executar(aba, e);
    EXPECT_TRUE(e.tem("\n✅ 1 duplicado(s) removido(s)."));
    EXPECT_TRUE(e.tem("❌ Arquivo original removido por ser duplicado."));
    EXPECT_TRUE(e.tem("✅ Usando mais recente: " + novo));
    EXPECT_TRUE(e.tem("\n📄 Processando: " + novo));
    // The tab must be told of the switch, or it would go on showing a file that has been moved to
    // Duplicados.
    EXPECT_EQ(aba.arquivo_definido, s / novo);
    EXPECT_TRUE(fs::exists(s.caminho() / "Duplicados" / antigo));
    EXPECT_TRUE(e.tem("\n✅ Resumo: 1 empresas processadas, 1 notas fiscais."));

    // The same choice again: the old file is gone and its group's member is the one handled.
    // A chosen file whose name is not an NF-e name and that is gone ends the run without a box.
    Execucao e2;
    // This path never existed and nothing is moved in this run, yet the same "removido por ser
    // duplicado" line is expected: a chosen file that is absent leads to it, and with no group to
    // take a replacement from, the run stops.
    aba.selecao = {"arquivo", s.caminho(), s / "planilha.csv"};
    executar(aba, e2);
    EXPECT_TRUE(e2.tem("\n✅ Nenhum duplicado encontrado."));
    EXPECT_TRUE(e2.tem("❌ Arquivo original removido por ser duplicado."));
    EXPECT_TRUE(e2.ui.caixas().empty());
}

TEST(Motor, NomeSemCnpjSemUfEPlanilhaSoCabecalho) {
    teste::PastaTemporaria s;
    teste::escrever_latin1(s / "notas.csv",
                           "Numero NF-e;Vl Total;Tipo Operacao\n1;1.000,00;Venda\n2;2,00;Venda\n");
    teste::AbaFalsa aba = aba_pasta(s.caminho());
    // A company with an empty CNPJ must not match a file without one: "Geral" has no digits, and
    // reducing it to digits would give the same empty text.
    aba.empresas.push_back(nova_empresa("Sem CNPJ", "", "", "u", "p"));
    aba.selecao = {"arquivo", s.caminho(), s / "notas.csv"};
    Execucao e;
    executar(aba, e);
    // No state column: no extract; totals named with the current month, under "Geral".
    EXPECT_TRUE(fs::is_empty(s.caminho() / "Fora do Estado"));
    const fs::path totais = s.caminho() / "Relatorios Totais SEFAZ" / caminho_utf8("Geral - NÃO CADASTRADA NO SISTEMA");
    EXPECT_TRUE(fs::exists(totais / ("SEFAZ_Geral_" + mes_atual() + "_Vendas_Saidas.pdf")));
    EXPECT_TRUE(e.tem("   🔄 Renomeando coluna de valor: 'Vl Total' -> 'Valor'"));
    EXPECT_TRUE(e.tem("⚠️ Coluna de Situação não encontrada em notas.csv."));
    EXPECT_FALSE(e.tem("   📊 Classificação das notas:"));  // every valid note is a sale

    teste::PastaTemporaria s2;
    teste::escrever_latin1(s2 / NOME, CABECALHO);
    teste::AbaFalsa aba2 = aba_pasta(s2.caminho());
    Execucao e2;
    executar(aba2, e2);
    // A spreadsheet with only a header is not an error: it counts as a processed company with 0
    // notes, and no file is written for it.
    EXPECT_TRUE(e2.tem("\n✅ Resumo: 1 empresas processadas, 0 notas fiscais."));
    EXPECT_TRUE(fs::is_empty(s2.caminho() / "Fora do Estado"));
    EXPECT_TRUE(fs::is_empty(s2.caminho() / "Relatorios Totais SEFAZ"));
}

TEST(Motor, FimsSemCaixaEErroFatal) {
    teste::PastaTemporaria s;
    teste::escrever_arquivo(s / "NFe_1234567800019_202404_101500.csv", "a\n1\n");  // 13 digits: not ours
    teste::AbaFalsa aba = aba_pasta(s.caminho());
    Execucao e;
    executar(aba, e);
    // Having nothing to process is only logged: no box opens and the tab is not told of results. A
    // folder that does not exist, below, ends in the error box instead.
    EXPECT_TRUE(e.tem("\n⚠️ Nenhum arquivo para processar."));
    EXPECT_TRUE(e.ui.caixas().empty());
    EXPECT_FALSE(aba.resultados);

    teste::AbaFalsa sem_pasta = aba_pasta(s / "nao_existe");
    Execucao e2;
    executar(sem_pasta, e2);
    ASSERT_EQ(e2.ui.caixas().size(), 1u);
    EXPECT_EQ(e2.ui.caixas()[0].titulo, "Erro Fatal");
    EXPECT_EQ(e2.ui.caixas()[0].tipo, TipoCaixa::Erro);
}

TEST(Motor, BuscaDaRazaoSocialEPastaDaEmpresa) {
    const ListaEmpresas lista = {
        nova_empresa("Sem CNPJ", "", "", "u", "p"),
        Empresa{{"cnpj", "11.111.111/0001-11"}},  // no name
        nova_empresa("Primeira", "22222222000122", "", "u", "p"),
        nova_empresa("Segunda", "22.222.222/0001-22", "", "u", "p"),
    };
    // The CNPJ is compared by digits and the first match wins, so "Segunda", whose punctuated form
    // is identical to the one searched for, is not returned. An entry without a name gives the
    // same answer as an unknown CNPJ.
    EXPECT_EQ(buscar_razao_social_por_cnpj(lista, "22.222.222/0001-22"), "Primeira");
    EXPECT_EQ(buscar_razao_social_por_cnpj(lista, "11111111000111"), "NÃO CADASTRADA NO SISTEMA");
    EXPECT_EQ(buscar_razao_social_por_cnpj(lista, "Geral"), "NÃO CADASTRADA NO SISTEMA");
    EXPECT_EQ(buscar_razao_social_por_cnpj(lista, "33333333000133"), "NÃO CADASTRADA NO SISTEMA");

    // Characters not allowed in Windows file names are removed, not replaced, and only the ends
    // are trimmed, so the double blank before K stays. A name with nothing left gets the fallback.
    EXPECT_EQ(montar_nome_pasta_empresa("1", "  A/B\\C*D?E:F\"G<H>I|J  K \n"), "1 - ABCDEFGHIJ  K");
    EXPECT_EQ(montar_nome_pasta_empresa("1", " <>:|? "), "1 - EMPRESA NAO IDENTIFICADA");
    // Of a run of 15 digits the first 14 are taken. The next name has 13 digits, an underscore and
    // one more digit: the 14 must be unbroken.
    EXPECT_EQ(extrair_cnpj_nome_arquivo("x_123456789012345_y"), "12345678901234");
    EXPECT_FALSE(extrair_cnpj_nome_arquivo("NFe_1234567890123_1.csv"));
}

TEST(Motor, ColunaDeValorDetectadaAoLadoDeValor) {
    // "Vl Nota" is detected before "Valor": the extract still reads "Valor", the totals rename the
    // detected column and say so.
    teste::PastaTemporaria s;
    // The two amounts differ so that the total shows which column was read: 1,00 comes from
    // "Valor", 7,00 would come from "Vl Nota". There is no date column, so the file name takes the
    // current month.
    teste::escrever_latin1(s / NOME, "Vl Nota;Valor;Numero NF-e;UF Dest.\n7,00;1,00;1;SP\n");
    teste::AbaFalsa aba = aba_pasta(s.caminho());
    Execucao e;
    executar(aba, e);
    EXPECT_TRUE(e.tem("   🔍 Colunas identificadas: Valor='Vl Nota', Tipo='nenhuma', Situação='nenhuma'"));
    EXPECT_TRUE(e.tem("   🔄 Renomeando coluna de valor: 'Vl Nota' -> 'Valor'"));
    const std::string txt = teste::ler_arquivo(s.caminho() / "Fora do Estado" / caminho_utf8("12345678000190 - Empresa Ação Ltda") /
                                               ("Emitente_12345678000190_Fora_BA_" + mes_atual() + ".txt"));
    EXPECT_NE(txt.find("Valor Total: R$ 1,00\r\n"), std::string::npos) << txt;
}

TEST(Motor, PeriodoDaPrimeiraNotaComData) {
    struct Caso {
        const char* nome;
        std::string linhas;  // after a header with the state columns, or without them
        bool com_uf;
        std::string periodo;
    };
    const std::string sem_data = ";1;;E;D;BA;SP;1,00;1;Autorizada\n";
    // When there is an extract, its period also names the totals, even if it is just the current
    // month. In the first case the April note comes last and must not win. In the second the
    // January date belongs to a note outside the extract and is ignored.
    const Caso casos[] = {
        // The first out-of-state note has no readable date: the next dated one names the period.
        {"extrato", sem_data + ";2;N/A;E;D;BA;SP;1,00;1;Autorizada\n" + ";3;2024-03-01;E;D;BA;SP;1,00;1;Autorizada\n" +
                        ";4;20/03/2024 08:00:00;E;D;BA;SP;1,00;1;Autorizada\n" + ";5;15/04/2024;E;D;BA;SP;1,00;1;Autorizada\n",
         true, "03-2024"},
        // Only a note in the state is dated: the extract has none, the current month stays.
        {"extrato sem data", sem_data + ";2;10/01/2024;E;D;BA;BA;1,00;1;Autorizada\n", true, mes_atual()},
        // No extract (all notes in the state): the totals take the spreadsheet's first dated note.
        {"sem extrato", ";1;;E;D;BA;BA;1,00;1;Autorizada\n;2;10/02/2024 09:00:00;E;D;BA;BA;1,00;1;Autorizada\n", true,
         "02-2024"},
        {"sem colunas de UF", "1;;1,00;Venda\n2;x;1,00;Venda\n3;05/11/2023;1,00;Venda\n", false, "11-2023"},
        {"nenhuma data", "1;;1,00;Venda\n", false, mes_atual()},
    };
    // Each case gets its own folder, so files of an earlier case cannot satisfy a later check. The
    // trace puts the name of the case in any failure message.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::PastaTemporaria s;
        teste::escrever_latin1(s / NOME, (c.com_uf ? CABECALHO : "Numero NF-e;Data de Emissao;Valor;Tipo de Operação\n") +
                                             c.linhas);
        teste::AbaFalsa aba = aba_pasta(s.caminho());
        Execucao e;
        executar(aba, e);
        const fs::path empresa = caminho_utf8("12345678000190 - Empresa Ação Ltda");
        EXPECT_TRUE(fs::exists(s.caminho() / "Relatorios Totais SEFAZ" / empresa /
                               ("SEFAZ_12345678000190_" + c.periodo + "_Vendas_Saidas.pdf")));
        // nome is a plain pointer, so it is turned into a string to compare the text and not the
        // address.
        if (c.com_uf && std::string(c.nome) == "extrato") {
            EXPECT_TRUE(e.tem("   📄 Gerado TXT: Emitente_12345678000190_Fora_BA_03-2024.txt"));
        }
    }
}

// Spreadsheets handled side by side on the pool write the log, the files and the closing box as
// handled one after the other: the large first one ends last, failures keep their place.
TEST(Motor, PoolMantemAOrdemEAsSaidasDaExecucaoSequencial) {
    // Fills a folder with nine spreadsheets: one of 4000 notes, one empty file that fails, and
    // seven of two notes each, for k from 2 to 8. The one for k = 5 fails too, because a folder
    // takes the place of its TXT. It is called once per run, so both start from equal contents.
    const auto preparar = [](const fs::path& s) {
        std::string grande = CABECALHO;
        for (int i = 0; i < 4000; ++i) {
            grande += chave(CNPJ, i) + ";" + std::to_string(i) + ";" + std::to_string(1 + i % 28) +
                      "/04/2024 10:00:00;Empresa Ação;Cliente " + std::to_string(i % 7) + ";BA;" +
                      (i % 3 ? "BA" : "SP") + ";" + std::to_string(i) + ",50;" + (i % 9 ? "1 - Saída" : "0 - Entrada") +
                      ";" + (i % 31 ? "Autorizada" : "Cancelada") + "\n";
        }
        teste::escrever_latin1(s / NOME, grande);
        teste::escrever_arquivo(s / "NFe_11111111000111_202404_101500.csv", "");
        for (int k = 2; k < 9; ++k) {
            const std::string cnpj = std::to_string(k) + "2222222000122";
            teste::escrever_latin1(s / ("NFe_" + cnpj + "_20240" + std::to_string(k) + "_101500.csv"),
                                   CABECALHO + chave(cnpj, k) + ";" + std::to_string(k) + ";0" + std::to_string(k) +
                                       "/0" + std::to_string(k) + "/2024;E;D;BA;SP;" + std::to_string(k) +
                                       ",00;1 - Saída;Autorizada\n" + chave("99888777000166", k) + ";9;;F;E;PE;BA;1,00;;\n");
        }
        // The TXT of one of them cannot be written.
        fs::create_directories(s / "Fora do Estado" / caminho_utf8("52222222000122 - NÃO CADASTRADA NO SISTEMA") /
                               "Emitente_52222222000122_Fora_BA_05-2024.txt");
    };
    // Separate folders keep the outputs of the two runs apart, so the files can be compared
    // afterwards.
    teste::PastaTemporaria um, varios;
    preparar(um.caminho());
    preparar(varios.caminho());
    teste::AbaFalsa aba_um = aba_pasta(um.caminho());
    aba_um.pdf = true;
    teste::AbaFalsa aba_varios = aba_pasta(varios.caminho());
    aba_varios.pdf = true;
    Execucao sequencial, paralela;
    logic(aba_um, sequencial.ui, nullptr, 1);
    logic(aba_varios, paralela.ui, nullptr, 8);

    const auto linhas = sequencial.ui.linhas();
    // The runs work in different folders, so equal logs also require that no line, not even an
    // error detail, mention the temporary path.
    EXPECT_EQ(paralela.ui.linhas(), linhas);
    EXPECT_EQ(aba_varios.buscas, 1);  // every name in one lookup
    ASSERT_EQ(paralela.ui.caixas().size(), 1u);
    EXPECT_EQ(paralela.ui.caixas()[0].texto, "Processamento Finalizado!\n\nArquivos Base Gerados: 7\nErros Encontrados: 2");
    // 7 companies are the 9 spreadsheets less the 2 failures; the notes are 4000 + 6 × 2 = 4012,
    // since the two notes of the failed k = 5 are not counted.
    EXPECT_TRUE(std::find(linhas.begin(), linhas.end(), "\n✅ Resumo: 7 empresas processadas, 4012 notas fiscais.") !=
                linhas.end());
    // Each spreadsheet's lines together, in the order of the files.
    size_t processando = 0;
    // Adds 1 for each line with this beginning. The result is 9 and not 7, because a spreadsheet
    // is announced before it can fail.
    for (const auto& l : linhas) processando += l.rfind("\n📄 Processando: ", 0) == 0;
    EXPECT_EQ(processando, 9u);
    for (const char* rel : {"Fora do Estado/12345678000190 - Empresa Ação Ltda/Emitente_12345678000190_Fora_BA_04-2024.txt",
                            "Fora do Estado/32222222000122 - NÃO CADASTRADA NO SISTEMA/Emitente_32222222000122_Fora_BA_03-2024.txt"}) {
        EXPECT_EQ(teste::ler_arquivo(varios / rel), teste::ler_arquivo(um / rel)) << rel;
    }
    EXPECT_FALSE(fs::exists(varios / "Relatorios Totais SEFAZ" / caminho_utf8("52222222000122 - NÃO CADASTRADA NO SISTEMA")));
    EXPECT_FALSE(fs::exists(varios / "Fora do Estado" / caminho_utf8("52222222000122 - NÃO CADASTRADA NO SISTEMA") /
                            "Emitente_52222222000122_Fora_BA_05-2024.pdf"));
}
