#include "auxiliares.h"
#include "core/processador/planilha_csv.h"
#include "core/processador/tabela.h"

#include <gtest/gtest.h>

#include "core/tarefas.h"

#include <chrono>
#include <cstring>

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
    // The same in pieces read side by side, however small: a piece that starts inside a quoted
    // field or between CR and LF is read again from where the piece before it ended.
    arbenta::PoolTarefas pool(4);
    for (const size_t parte : {1, 2, 3, 5, 8, 13}) {
        OpcoesLeitura opcoes;
        opcoes.pool = &pool;
        opcoes.tamanho_parte = parte;
        for (const auto& c : casos) {
            EXPECT_EQ(como_texto(analisar_csv_latin1(c.bytes, opcoes)), c.esperado) << c.nome << ", partes de " << parte;
        }
    }
}

TEST(PlanilhaCsv, PartesLadoALadoIgualAoLidoDeUmaVez) {
    // Lines of every kind, quoted fields with line breaks and separators among them, one line far
    // longer than a piece; read in pieces of many sizes, from memory and from a file.
    const std::string tipos[] = {
        "1;Jo\xE3o;1,00\r\n", "\"2\";\"A;\"\"B\"\"\nC\";2\n", "\n", "  \t\r\n", "3;x;3;\n", "4;;\r", "5;y;5;z\n",
        "6\n", "\"7\n\n8\r\n9\";\"\r\";\"\n\"\n", "  9; z ;9\n", "\"\";\"\"\"\";\"x\"\"\ny\"\r\n",
    };
    std::string bytes = "Chave;Nome;Valor\r\n";
    for (size_t i = 0; bytes.size() < (size_t{3} << 20); ++i) {
        bytes += tipos[(i * 7 + i / 3) % std::size(tipos)];
        if (i == 5000) bytes += "7;\"" + std::string(size_t{1} << 20, '\xE9') + "\n;\";7\n";
    }
    bytes += "8;\"sem fim\n9;9;9";
    const PlanilhaCsv inteiro = analisar_csv_latin1(bytes);
    ASSERT_GT(inteiro.linhas(), 100000u);
    arbenta::teste::PastaTemporaria pasta;
    arbenta::teste::escrever_arquivo(pasta / "p.csv", bytes);
    arbenta::PoolTarefas pool(6);
    for (const size_t parte : {size_t{1000}, size_t{4099}, size_t{65536}, size_t{700000}, size_t{0}}) {
        OpcoesLeitura opcoes;
        opcoes.pool = &pool;
        opcoes.tamanho_parte = parte;
        const PlanilhaCsv da_memoria = analisar_csv_latin1(bytes, opcoes);
        const PlanilhaCsv do_arquivo = ler_csv_latin1(pasta / "p.csv", opcoes);
        for (const PlanilhaCsv* p : {&da_memoria, &do_arquivo}) {
            EXPECT_EQ(p->linhas(), inteiro.linhas()) << parte;
            EXPECT_EQ(p->linhas_lidas(), inteiro.linhas_lidas()) << parte;
            EXPECT_EQ(p->bytes_texto(), inteiro.bytes_texto()) << parte;
            EXPECT_TRUE(como_texto(*p) == como_texto(inteiro)) << parte;
        }
    }
}

namespace {

// Keeps column 0 as it is, column 1 upper-cased, the first two characters of column 2; marks each
// row with its column 0's length; keeps no row whose column 0 is "x".
class ProjecaoDeTeste : public Projecao {
public:
    std::vector<std::string> nomes;
    void preparar(const std::vector<std::string>& n) override { nomes = n; }
    bool projetar(const LinhaLida& linha, SaidaLinha& saida) const override {
        const Celula a = linha.celula(0);
        if (a && *a == "x") return false;
        if (a) saida.celula(0, *a);
        if (const Celula b = linha.celula(1)) {
            char* w = saida.reservar(1, b->size() + 3);
            for (char ch : *b) *w++ = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
            std::memcpy(w, "!!!", 3);
            saida.confirmar(b->size() + 3);
        }
        if (const Celula c = linha.celula(2)) saida.celula(2, c->substr(0, 2));
        // Column 3 kept as an empty text of its own (present, not missing) where column 0 has an
        // odd length.
        if (a && a->size() % 2) saida.celula(3, "");
        saida.marcar(static_cast<uint8_t>(a ? a->size() : 0));
        return true;
    }
};

}  // namespace

TEST(PlanilhaCsv, ProjecaoGuardaSoOQueEscolhe) {
    std::string bytes = "a;b;c;d\n1;um;abc;z\nx;dois;def;z\n;tres;g;z\n333;;;z\n" + std::string(70000, 'w') + ";w;ww;w\n";
    arbenta::PoolTarefas pool(3);
    for (const size_t parte : {size_t{0}, size_t{7}}) {
        ProjecaoDeTeste projecao;
        OpcoesLeitura opcoes;
        opcoes.projecao = &projecao;
        opcoes.pool = &pool;
        opcoes.tamanho_parte = parte;
        const PlanilhaCsv p = analisar_csv_latin1(bytes, opcoes);
        EXPECT_EQ(projecao.nomes, (std::vector<std::string>{"a", "b", "c", "d"}));
        EXPECT_EQ(p.linhas_lidas(), 5u);
        ASSERT_EQ(p.linhas(), 4u);
        const std::string inicio = "a|b|c|d\n1|UM!!!|ab|\n-|TRES!!!|g|-\n333|-|-|\n";
        EXPECT_EQ(como_texto(p).substr(0, inicio.size()), inicio);
        EXPECT_EQ(*p.celula(3, 1), "W!!!");  // a row of more than 64 KB
        EXPECT_TRUE(p.celula(0, 3).has_value() && p.celula(0, 3)->empty());
        EXPECT_TRUE(p.celula(2, 3).has_value() && p.celula(2, 3)->empty());
        EXPECT_FALSE(p.celula(1, 3).has_value());
        EXPECT_EQ(p.celula(3, 0)->size(), 70000u);
        EXPECT_EQ(p.marca(0), 1);
        EXPECT_EQ(p.marca(1), 0);
        EXPECT_EQ(p.marca(2), 3);
        EXPECT_EQ(p.marca(3), static_cast<uint8_t>(70000));
    }
}

TEST(PlanilhaCsv, LinhasDeTodoTamanhoNosLimitesDasLarguras) {
    // Rows whose text ends just below, at and past each width of a record's cell ends (one byte
    // below 256, two below 64 KB, four past), one after the other, whole and as a projection keeps
    // them (with its own texts, which change a row's size).
    std::string bytes = "a;b;c;d\n";
    std::vector<size_t> tamanhos;
    for (const size_t limite : {size_t{256}, size_t{65536}}) {
        for (size_t t = limite - 3; t <= limite + 2; ++t) tamanhos.push_back(t);
    }
    for (size_t i = 0; i < tamanhos.size(); ++i) {
        const size_t t = tamanhos[i];  // bytes of text: a, "b" and the two bytes of "cc"
        bytes += std::string(t - 3, static_cast<char>('e' + i % 3)) + ";b;cc;\n1;;;\n";
    }
    ProjecaoDeTeste projecao;
    OpcoesLeitura com_projecao;
    com_projecao.projecao = &projecao;
    const PlanilhaCsv inteiro = analisar_csv_latin1(bytes);
    const PlanilhaCsv projetado = analisar_csv_latin1(bytes, com_projecao);
    ASSERT_EQ(inteiro.linhas(), 2 * tamanhos.size());
    ASSERT_EQ(projetado.linhas(), 2 * tamanhos.size());
    for (size_t i = 0; i < tamanhos.size(); ++i) {
        const std::string a(tamanhos[i] - 3, static_cast<char>('e' + i % 3));
        EXPECT_EQ(*inteiro.celula(2 * i, 0), a) << tamanhos[i];
        EXPECT_EQ(*inteiro.celula(2 * i, 1), "b") << tamanhos[i];
        EXPECT_EQ(*inteiro.celula(2 * i, 2), "cc") << tamanhos[i];
        EXPECT_FALSE(inteiro.celula(2 * i, 3)) << tamanhos[i];
        EXPECT_EQ(*inteiro.celula(2 * i + 1, 0), "1") << tamanhos[i];
        EXPECT_FALSE(inteiro.celula(2 * i + 1, 1)) << tamanhos[i];
        EXPECT_EQ(*projetado.celula(2 * i, 0), a) << tamanhos[i];
        EXPECT_EQ(*projetado.celula(2 * i, 1), "B!!!") << tamanhos[i];
        EXPECT_EQ(*projetado.celula(2 * i, 2), "cc") << tamanhos[i];
        EXPECT_EQ(projetado.celula(2 * i, 3).has_value(), a.size() % 2 == 1) << tamanhos[i];
        EXPECT_EQ(projetado.marca(2 * i), static_cast<uint8_t>(a.size())) << tamanhos[i];
        EXPECT_EQ(*projetado.celula(2 * i + 1, 0), "1") << tamanhos[i];
        EXPECT_FALSE(projetado.celula(2 * i + 1, 2)) << tamanhos[i];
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

TEST(Tabela, OrdenarPorDataComoOTextoDosNumeros) {
    // Numbers made of digits and of bytes below '0', above '9' and above ASCII, in every length
    // around the part the sort packs (nine characters), some missing, on a few dates and none;
    // enough rows to be sorted in parts side by side. The order must be the plain stable sort's by
    // date, then by number as text (missing last).
    const std::string pecas[] = {"0", "9", "1", "12", "-", " ", "/", "A", "a", "é", "10", "99", "00"};
    std::vector<std::string> numeros;
    for (size_t i = 0; numeros.size() < 90000; ++i) {
        std::string n;
        for (size_t k = i, partes = 1 + i % 7; partes--; k = k / 13 + i % 5) n += pecas[k % std::size(pecas)];
        numeros.push_back(i % 97 == 3 ? std::string() : n);
    }
    const char* datas[] = {"03/01/2024", "3/1/2024 10:00", "01/01/2024", "sem data", "31/12/2023"};
    std::string csv = "Data_Emissao;Numero_NFe;id\n";
    for (size_t i = 0; i < numeros.size(); ++i)
        csv += std::string(datas[(i * 7) % std::size(datas)]) + ";" + numeros[i] + ";" + std::to_string(i) + "\n";
    std::vector<size_t> esperada(numeros.size());
    for (size_t i = 0; i < esperada.size(); ++i) esperada[i] = i;
    const auto dia = [&](size_t i) -> uint32_t {
        const std::string d = datas[(i * 7) % std::size(datas)];
        const auto v = ler_data_dia_mes_ano(std::string_view(d).substr(0, 10));  // as the sort reads it
        return v ? *v : UINT32_MAX;
    };
    std::stable_sort(esperada.begin(), esperada.end(), [&](size_t a, size_t b) {
        if (dia(a) != dia(b)) return dia(a) < dia(b);
        if (numeros[a].empty() != numeros[b].empty()) return numeros[b].empty();
        return numeros[a] < numeros[b];  // the table holds UTF-8
    });
    arbenta::PoolTarefas pool(4);
    for (arbenta::PoolTarefas* p : {static_cast<arbenta::PoolTarefas*>(nullptr), &pool}) {
        const Tabela t = ordenar_por_data(Tabela(std::make_shared<const PlanilhaCsv>(analisar_csv_latin1(latin1(csv)))), p);
        ASSERT_EQ(t.linhas(), esperada.size());
        size_t diferentes = 0;
        for (size_t i = 0; i < t.linhas(); ++i) diferentes += std::string(*t.celula(i, 2)) != std::to_string(esperada[i]);
        EXPECT_EQ(diferentes, 0u) << (p ? "em partes" : "de uma vez");
    }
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

TEST(PlanilhaCsv, ArquivoQueMudaDuranteALeituraFalha) {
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
        // A rewrite keeps no time of the one before it: the first is an hour old.
        std::filesystem::last_write_time(arquivo, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        int chamadas = 0;
        OpcoesLeitura opcoes;
        opcoes.durante_leitura = [&] {
            ++chamadas;
            arbenta::teste::escrever_arquivo(arquivo, c.depois);
        };
        try {
            const PlanilhaCsv p = ler_csv_latin1(arquivo, opcoes);
            ADD_FAILURE() << c.nome << ": a leitura não falhou e deu " << p.linhas() << " linhas";
        } catch (const ErroLeitura& e) {
            EXPECT_EQ(std::string(e.what()), "o arquivo mudou durante a leitura") << c.nome;
        }
        EXPECT_EQ(chamadas, 1) << c.nome;
    }

    // Unchanged while read, the same file reads whole.
    arbenta::teste::escrever_arquivo(arquivo, acentos);
    OpcoesLeitura sem_mudanca;
    sem_mudanca.durante_leitura = [] {};
    const PlanilhaCsv p = ler_csv_latin1(arquivo, sem_mudanca);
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
    const uint32_t origens[] = {filtrada.linha_origem(2), filtrada.linha_origem(1), filtrada.linha_origem(0)};
    filtrada.reordenar([&](size_t k) { return origens[k]; });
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
