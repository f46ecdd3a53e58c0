#include "auxiliares.h"
#include "core/processador/planilha_csv.h"
#include "core/processador/tabela.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace arbenta::processador;
using arbenta::teste::latin1;
using namespace std::string_literals;

namespace {

// The table as text: "-" for a missing cell, cells joined by "|", rows by "\n".
std::string como_texto(const PlanilhaCsv& p) {
    std::string r;
    for (size_t c = 0; c < p.colunas(); ++c) r += (c ? "|" : "") + p.nomes()[c];
    for (size_t l = 0; l < p.linhas(); ++l) {
        r += "\n";
        for (size_t c = 0; c < p.colunas(); ++c) {
            const Celula v = p.celula(l, c);
            r += (c ? "|" : "") + (v ? std::string(*v) : std::string("-"));
        }
    }
    return r;
}

}  // namespace

TEST(PlanilhaCsv, RegrasDosBytes) {
    struct Caso {
        const char* nome;
        std::string bytes;
        std::string esperado;
    };
    const Caso casos[] = {
        {"Latin-1 vira UTF-8", latin1("Razão;Situação\nJoão;Autorizada\n"), "Razão|Situação\nJoão|Autorizada"},
        {"linhas em branco puladas", "a;b\n\n  \t\r\n1;2\r\n\n", "a|b\n1|2"},
        {"CR sozinho termina a linha", "a;b\r1;2\r3;4", "a|b\n1|2\n3|4"},
        {"campo vazio é ausente", "a;b;c\n;\"\";x\n", "a|b|c\n-|-|x"},
        {"linha curta completa com ausentes", "a;b;c\n1\n", "a|b|c\n1|-|-"},
        {"linha longa pulada", "a;b\n1;2;3\n4;5\n", "a|b\n4|5"},
        {"aspas: separador, quebra e aspas dobradas", "a;b\n\"x;y\";\"di\"\"z\nz\"\n", "a|b\nx;y|di\"z\nz"},
        {"texto depois da aspa final", "a\n\"ab\"cd\n", "a\nabcd"},
        {"aspa no meio do campo é texto", "a\nx\"y\n", "a\nx\"y"},
        {"nomes aparados e repetidos", " Valor ;Valor;Valor\n1;2;3\n", "Valor|Valor.1|Valor.2\n1|2|3"},
        {"nome repetido que já existe", "Valor;Valor.1;Valor\n1;2;3\n", "Valor|Valor.1|Valor.2\n1|2|3"},
        {"espaços das células ficam", "a;b\n ba ; x\n", "a|b\n ba | x"},
        {"separador no fim de toda linha de dados", "a;b\n1;2;\n3;;\n", "a|b\n1|2\n3|-"},
        {"separador final só em algumas linhas", "a;b\n1;2;\n3;4\n", "a|b\n3|4"},
        {"campo extra não vazio pula a linha", "a;b\n1;2;x\n3;4;\n", "a|b"},
        {"aspas sem fim vão até o fim do arquivo", "a;b\n1;\"abc\n2;3", "a|b\n1|abc\n2;3"},
        {"só o cabeçalho", "a;b\r\n", "a|b"},
        {"bytes de controle ficam, NUL sai", "a;b\n\x01x\0y;\0\n\0 \0\n\"\0z\";w\n"s, "a|b\n\x01xy|-\nz|w"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(como_texto(analisar_csv_latin1(c.bytes)), c.esperado) << c.nome;
    }
}

TEST(PlanilhaCsv, ArquivoVazioNaoSeLe) {
    for (const char* bytes : {"", "\n\n", "  \r\n\t\n"}) {
        EXPECT_THROW(analisar_csv_latin1(bytes), ErroLeitura) << '"' << bytes << '"';
    }
}

TEST(PlanilhaCsv, EntradasHostisEmTempoLinear) {
    const auto inicio = std::chrono::steady_clock::now();
    {
        std::string linha_enorme = "a;b\n" + std::string(10 * 1024 * 1024, '\xE9') + ";1\n";
        const PlanilhaCsv p = analisar_csv_latin1(linha_enorme);
        ASSERT_EQ(p.linhas(), 1u);
        EXPECT_EQ(p.celula(0, 0)->size(), 20u * 1024 * 1024);  // each é is two bytes of UTF-8
    }
    {
        // As many columns as a worksheet holds are read; a data line of millions of fields is too
        // long for the header and skipped.
        std::string muitos;
        for (size_t i = 0; i < MAXIMO_COLUNAS_CSV; ++i) muitos += (i ? ";c" : "c");
        muitos += "\n" + std::string(MAXIMO_COLUNAS_CSV - 1, ';') + "x\n" + std::string(6 << 20, ';') + "\n";
        const PlanilhaCsv p = analisar_csv_latin1(muitos);
        ASSERT_EQ(p.colunas(), MAXIMO_COLUNAS_CSV);
        ASSERT_EQ(p.linhas(), 1u);
        EXPECT_EQ(p.nomes()[MAXIMO_COLUNAS_CSV - 1], "c." + std::to_string(MAXIMO_COLUNAS_CSV - 1));
        EXPECT_EQ(*p.celula(0, MAXIMO_COLUNAS_CSV - 1), "x");
    }
    {
        // A header of one column more, or a 6 MB line of separators, is refused with the reason.
        for (const std::string& cabecalho : {std::string(MAXIMO_COLUNAS_CSV, ';'), std::string(6 << 20, ';')}) {
            try {
                analisar_csv_latin1(cabecalho + "\n1\n");
                ADD_FAILURE() << "aceitou " << cabecalho.size() + 1 << " colunas";
            } catch (const ErroLeitura& e) {
                EXPECT_EQ(std::string(e.what()), "o cabeçalho tem mais de 16384 colunas, mais do que uma planilha comporta");
            }
        }
    }
    {
        std::string aspas = "a\n\"" + std::string(5 * 1024 * 1024, '"');  // doubled quotes, never closed
        const PlanilhaCsv p = analisar_csv_latin1(aspas);
        EXPECT_EQ(p.linhas(), 1u);
    }
    {
        std::string linhas = "a;b\n";
        for (int i = 0; i < 200000; ++i) linhas += "1;2;3\n";  // every line too long
        EXPECT_EQ(analisar_csv_latin1(linhas).linhas(), 0u);
    }
    // Not a speed check (that is the benchmark's): a reader quadratic in these inputs would take
    // hours, so any bound this generous tells the two apart on the busiest machine.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(), 300.0);
}

TEST(Tabela, OrdenarPorData) {
    const std::string csv =
        "Data_Emissao;Numero_NFe;id\n"
        "10/05/2024 08:00:00;1;a\n"
        "02/05/2024 23:59:59;5;b\n"
        "sem data;1;c\n"
        "10/05/2024;999;d\n"
        "10/05/2024 07:00:00;1000;e\n"
        ";2;f\n"
        "10/05/2024 09:00:00;;g\n"
        "10/05/2024 06:00:00;1;h\n"
        "31/02/2024;1;i\n"
        "2/5/2024;4;j\n";
    Tabela t(std::make_shared<const PlanilhaCsv>(analisar_csv_latin1(csv)));
    t = ordenar_por_data(t);
    std::string ordem;
    for (size_t i = 0; i < t.linhas(); ++i) ordem += std::string(*t.celula(i, 2));
    // j (2/5, number 4) before b (02/05, number 5); on 10/05 "1" (a, h stable) < "1000" < "999";
    // missing number last of its day; undated rows (c, f, i: 31/02 is no date) last, they too by
    // number (c and i both "1", in their order, then f).
    EXPECT_EQ(ordem, "jbahedgcif");

    // Numbers longer than eight characters and sharing their first eight still sort as text.
    Tabela longos(std::make_shared<const PlanilhaCsv>(analisar_csv_latin1(
        "Data_Emissao;Numero_NFe\n1/1/2024;123456789\n1/1/2024;12345678\n1/1/2024;1234567810\n1/1/2024;123456781\n")));
    longos = ordenar_por_data(longos);
    std::string numeros;
    for (size_t i = 0; i < longos.linhas(); ++i) numeros += std::string(*longos.celula(i, 1)) + " ";
    EXPECT_EQ(numeros, "12345678 123456781 1234567810 123456789 ");

    Tabela sem_data(std::make_shared<const PlanilhaCsv>(analisar_csv_latin1("x;Numero_NFe\n2;b\n1;a\n")));
    EXPECT_EQ(*ordenar_por_data(sem_data).celula(0, 0), "2");
}

TEST(Tabela, DataDiaMesAno) {
    EXPECT_EQ(ler_data_dia_mes_ano("15/04/2024"), 20240415u);
    EXPECT_EQ(ler_data_dia_mes_ano("29/02/2024"), 20240229u);
    for (const char* s : {"29/02/2023", "15/13/2024", "15/04/24", "15-04-2024", "15/04/2024 ", "", "1/1/20245"}) {
        EXPECT_FALSE(ler_data_dia_mes_ano(s)) << s;
    }
}

TEST(PlanilhaCsv, ArquivoLidoEmPartesIgualAoLidoInteiro) {
    // The file is read in windows of a few megabytes: lines of every kind cross their edges,
    // among them one far longer than a window and a quoted field holding line breaks.
    std::string bytes = "Chave;Nome;Valor\r\n";
    const std::string tipos[] = {
        "1;Jo\xE3o;1,00\r\n", "\"2\";\"A;\"\"B\"\"\nC\";2\n", "\n", "  \t\r\n", "3;x;3;\n", "4;;\r", "5;y;5;z\n", "6\n", "  9; z ;9\n",
    };
    const size_t primeira_janela = size_t{2} << 20;
    bool linha_longa = false;
    for (size_t i = 0; bytes.size() < (size_t{12} << 20); ++i) {
        bytes += tipos[(i * 7 + i / 3) % std::size(tipos)];
        if (!linha_longa && bytes.size() > (size_t{3} << 20)) {
            bytes += "7;" + std::string(size_t{5} << 20, '\xE9') + ";7\n";
            linha_longa = true;
        }
        if (bytes.size() > primeira_janela - 100 && bytes.size() < primeira_janela) {
            // The first window ends between the two blanks that open a line.
            bytes.append(primeira_janela - 1 - bytes.size(), '\n');
            bytes += "  9; z ;9\n";
        }
    }
    bytes += "8;\"sem fim";
    arbenta::teste::PastaTemporaria pasta;
    arbenta::teste::escrever_arquivo(pasta / "p.csv", bytes);
    const PlanilhaCsv do_arquivo = ler_csv_latin1(pasta / "p.csv");
    const PlanilhaCsv dos_bytes = analisar_csv_latin1(bytes);
    EXPECT_GT(do_arquivo.linhas(), 100000u);
    EXPECT_EQ(do_arquivo.bytes_texto(), dos_bytes.bytes_texto());
    EXPECT_TRUE(como_texto(do_arquivo) == como_texto(dos_bytes));
}

TEST(PlanilhaCsv, ArquivoQueMudaEntreAsLeiturasFalhaSemEscreverAlemDoTexto) {
    std::string linha = std::string(60, 'a') + ";BA\n";
    std::string antes = "Nome;UF Dest.\n";
    while (antes.size() < (size_t{6} << 20)) antes += linha;
    const size_t cabecalho = 14;
    std::string acentos = antes;  // same size, but its first half decodes to two bytes a letter
    for (size_t i = cabecalho; i < acentos.size() / 2; ++i) {
        if (acentos[i] == 'a') acentos[i] = '\xE9';
    }
    std::string outra_uf = antes;  // same size and text size, one state changed
    outra_uf.replace(outra_uf.size() - 3, 2, "SP");
    struct Caso {
        const char* nome;
        std::string depois;
    };
    const Caso casos[] = {
        {"texto maior que o contado", acentos},
        {"cortado pela metade", antes.substr(0, antes.size() / 2)},
        {"cortado numa linha inteira", antes.substr(0, cabecalho + linha.size() * 1000)},
        {"vazio", ""},
        {"crescido", antes + linha + linha},
        {"mesmo tamanho, outro conteúdo", outra_uf},
    };
    arbenta::teste::PastaTemporaria pasta;
    const auto arquivo = pasta / "mudou.csv";
    for (const Caso& c : casos) {
        arbenta::teste::escrever_arquivo(arquivo, antes);
        int chamadas = 0;
        try {
            const PlanilhaCsv p = ler_csv_latin1(arquivo, [&] {
                ++chamadas;
                arbenta::teste::escrever_arquivo(arquivo, c.depois);
            });
            ADD_FAILURE() << c.nome << ": a leitura não falhou e deu " << p.linhas() << " linhas";
        } catch (const ErroLeitura& e) {
            EXPECT_EQ(std::string(e.what()), "o arquivo mudou durante a leitura") << c.nome;
        }
        EXPECT_EQ(chamadas, 1) << c.nome;
    }

    // Unchanged between the readings, the same file reads whole.
    arbenta::teste::escrever_arquivo(arquivo, acentos);
    const PlanilhaCsv p = ler_csv_latin1(arquivo, [] {});
    EXPECT_EQ(p.linhas(), (acentos.size() - cabecalho) / linha.size());
}

TEST(Tabela, TransformacaoComPartesDoTextoETextosProprios) {
    Tabela t(std::make_shared<const PlanilhaCsv>(analisar_csv_latin1("k;v\n'abc';1\nx'y;2\n;3\nzz;4\n")));
    // The ends' apostrophes go as a part of the text; one inside makes a text of its own.
    t.transformar(0, [](std::string_view v, std::string& saida) -> std::optional<std::string_view> {
        const size_t ini = v.find_first_not_of('\'');
        const size_t fim = v.find_last_not_of('\'');
        const std::string_view meio = ini == std::string_view::npos ? std::string_view() : v.substr(ini, fim - ini + 1);
        if (meio.find('\'') == std::string_view::npos) return meio;
        for (char c : meio) {
            if (c != '\'') saida += c;
        }
        return std::nullopt;
    });
    Tabela filtrada = t.filtrar([&](size_t i) { return i != 3; });
    filtrada.reordenar({2, 1, 0});
    // Transformed again: views into the texts of the first transformation stay valid.
    filtrada.transformar(0, [](std::string_view v, std::string&) -> std::optional<std::string_view> { return v.substr(0, 2); });
    std::string r;
    for (size_t i = 0; i < filtrada.linhas(); ++i) {
        const Celula c = filtrada.celula(i, 0);
        r += (c ? std::string(*c) : std::string("-")) + "|";
    }
    EXPECT_EQ(r, "-|xy|ab|");
    EXPECT_EQ(*t.celula(1, 0), "xy");
    EXPECT_EQ(*t.celula(0, 0), "abc");
}
