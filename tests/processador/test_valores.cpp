/*
 * Checks how cell text becomes a double and how a double becomes Brazilian currency text. The
 * table test chains the two, feeding the parsed number to the formatter, while the later tests
 * probe rounding, the process locale, long input and appending to an existing string. Unreadable
 * or missing text is expected to give 0, not an error.
 */
#include "core/processador/valores.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

using namespace arbenta::processador;

struct CasoValor {
    // nullopt stands for a missing cell, which must give the same result as an empty one.
    std::optional<std::string_view> texto;
    double numero;
    const char* moeda;
};

TEST(Valores, ValoresDeCelula) {
    const CasoValor casos[] = {
        {"1.234,56", 1234.56, "R$ 1.234,56"},
        {"1,234.56", 1234.56, "R$ 1.234,56"},
        {"1234,5", 1234.5, "R$ 1.234,50"},
        {"1.234", 1.234, "R$ 1,23"},
        {"1.234.567", 1234567, "R$ 1.234.567,00"},
        {"1,234,567", 1234567, "R$ 1.234.567,00"},
        {"R$ -10,00", -10, "R$ -10,00"},
        {"-R$ 1.234,56", -1234.56, "R$ -1.234,56"},
        {"10-", 10, "R$ 10,00"},
        {"N/A", 0, "R$ 0,00"},
        {"nan", 0, "R$ 0,00"},
        {"", 0, "R$ 0,00"},
        {"   ", 0, "R$ 0,00"},
        {std::nullopt, 0, "R$ 0,00"},
        {"1000000,2", 1000000.2, "R$ 1.000.000,20"},
        {"abc", 0, "R$ 0,00"},
        {",", 0, "R$ 0,00"},
        {"1.2,3.4", 0, "R$ 0,00"},  // the point stands after the last comma: commas go, two points stay
        {" 12,5 ", 12.5, "R$ 12,50"},
    };
    for (const auto& c : casos) {
        const std::string rotulo(c.texto.value_or("(ausente)"));
        // When both separators occur, the last one decides: "1.234,56" loses its point and reads
        // 1234.56, as does "1,234.56". A lone point is decimal, so "1.234" is 1.234 and prints as
        // "R$ 1,23".
        EXPECT_DOUBLE_EQ(str_para_float(c.texto), c.numero) << rotulo;
        EXPECT_EQ(formatar_moeda_br(str_para_float(c.texto)), c.moeda) << rotulo;
    }
}

TEST(Valores, ArredondamentoNoValorBinarioExato) {
    EXPECT_EQ(formatar_moeda_br(0.125), "R$ 0,12");   // exact tie: to the even digit
    EXPECT_EQ(formatar_moeda_br(0.375), "R$ 0,38");
    EXPECT_EQ(formatar_moeda_br(2.675), "R$ 2,67");   // 2.67499999... in binary
    EXPECT_EQ(formatar_moeda_br(0.1 + 0.2), "R$ 0,30");
    EXPECT_EQ(formatar_moeda_br(-0.001), "R$ 0,00");  // rounds to zero: no sign
    // Rounding the decimal digits as written would carry to 1.000.000,00; the stored double lies
    // just below the tie.
    EXPECT_EQ(formatar_moeda_br(999999.995), "R$ 999.999,99");
    EXPECT_EQ(formatar_moeda_br(-1234567.891), "R$ -1.234.567,89");
}

TEST(Valores, NaoDependemDoLocaleDoSistema) {
    const char* antes = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string salvo = antes ? antes : "C";
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "nenhum locale com vírgula decimal instalado";
    EXPECT_DOUBLE_EQ(str_para_float("1.234,56"), 1234.56);
    EXPECT_EQ(formatar_moeda_br(1234.5), "R$ 1.234,50");
    // The locale is process-wide, so later tests would otherwise inherit the decimal comma.
    std::setlocale(LC_NUMERIC, salvo.c_str());
}

TEST(Valores, TextoLongoEAcrescimo) {
    // Longer than the buffer kept on the stack: the same rules.
    const std::string longo = "R$" + std::string(150, ' ') + "-1.234,56";
    EXPECT_DOUBLE_EQ(str_para_float(longo), -1234.56);
    EXPECT_DOUBLE_EQ(str_para_float(std::string(200, '9') + ",5"), std::stod(std::string(200, '9') + ".5"));
    EXPECT_DOUBLE_EQ(str_para_float(std::string(300, '.')), 0);

    std::string saida = "Valor: ";
    acrescentar_moeda_br(1234.5, saida);
    // The second call must keep the first amount, since the function appends to its output.
    acrescentar_moeda_br(-0.5, saida);
    EXPECT_EQ(saida, "Valor: R$ 1.234,50R$ -0,50");
}
