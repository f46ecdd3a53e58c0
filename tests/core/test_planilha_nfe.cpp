/*
 * Builds a spreadsheet file name from its parts and reads it back, then gives the name reader and
 * the extension filter input they must refuse or cut down.
 */
#include "core/planilha_nfe.h"

#include <gtest/gtest.h>

using namespace arbenta;

TEST(PlanilhaNfe, NomeIdaEVolta) {
    const std::string nome = montar_nome_planilha_nfe("12345678000190", "202505", "143012", ".csv");
    EXPECT_EQ(nome, "NFe_12345678000190_202505_143012.csv");
    auto lido = ler_nome_planilha_nfe(nome);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->cnpj, "12345678000190");
    EXPECT_EQ(lido->periodo, "202505");
    EXPECT_EQ(lido->chave_grupo(), "12345678000190_202505");
    // The prefix and the extension match in any letter case.
    EXPECT_TRUE(ler_nome_planilha_nfe("nfe_12345678000190_202505_143012.CSV"));
}

TEST(PlanilhaNfe, NomesQueNaoSaoPlanilha) {
    // The first name has 13 digits where 14 are needed, and the fifth a hyphen in place of an
    // underscore.
    for (const char* n : {"NFe_1234567800019_202505_143012.csv", "NFe_12345678000190_202505_143012.xlsx",
                          "NFe_12345678000190_202505_143012.csv.bak", "XNFe_12345678000190_202505_143012.csv",
                          "NFe_12345678000190-202505_143012.csv", ""}) {
        EXPECT_FALSE(ler_nome_planilha_nfe(n)) << n;
    }
}

TEST(PlanilhaNfe, ExtensaoDeEntradaExterna) {
    EXPECT_EQ(extensao_segura("relatorio.CSV"), ".CSV");
    EXPECT_EQ(extensao_segura("a.tar.gz"), ".gz");
    // A path separator after the dot leaves no extension, while the space in "cs v" is just
    // dropped.
    EXPECT_EQ(extensao_segura("x.c/../../sv"), "");
    EXPECT_EQ(extensao_segura("planilha.cs v"), ".csv");
    EXPECT_EQ(extensao_segura("sem_extensao"), "");
    EXPECT_EQ(extensao_segura("ruim.\\..\\x"), "");
    EXPECT_EQ(montar_nome_planilha_nfe("1", "202501", "000000", "../../x"), "NFe_1_202501_000000");
}
