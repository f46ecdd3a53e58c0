// Text helpers of core/texto.h: the cut of a text by characters, and letter case (ASCII text
// takes a byte-by-byte path that must give what the full Unicode mapping gives; any other text
// keeps the full mapping).
#include "core/texto.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

using namespace arbenta;

TEST(Texto, CortaPorCaracteresNaoPorBytes) {
    struct Caso {
        std::string entrada;
        std::size_t n;
        std::string esperado;
    };
    const Caso casos[] = {
        {"açãoé", 3, "açã"}, {"abc", 5, "abc"}, {"abc", 3, "abc"}, {"", 2, ""}, {"€uro", 1, "€"}, {"xyz", 0, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(cortar_caracteres(c.entrada, c.n), c.esperado) << c.entrada << " " << c.n;
        // The view starts where the text does.
        const std::string_view prefixo = prefixo_caracteres(c.entrada, c.n);
        EXPECT_EQ(prefixo, c.esperado) << c.entrada << " " << c.n;
        EXPECT_EQ(prefixo.data(), c.entrada.data()) << c.entrada << " " << c.n;
    }
}

TEST(Texto, CaixaIgualAoMapeamentoCompleto) {
    std::string ascii;
    for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
    EXPECT_EQ(maiusculas(ascii), QString::fromStdString(ascii).toUpper().toStdString());
    EXPECT_EQ(minusculas(ascii), QString::fromStdString(ascii).toLower().toStdString());

    struct Caso {
        std::string texto, maiusculo, minusculo;
    };
    const Caso casos[] = {
        {"CT-e Autorizado 610600", "CT-E AUTORIZADO 610600", "ct-e autorizado 610600"},
        {"Ação Straße", "AÇÃO STRASSE", "ação straße"},
        {"autor\u0131zado", "AUTORIZADO", "autor\u0131zado"},
        {"", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(maiusculas(c.texto), c.maiusculo);
        EXPECT_EQ(minusculas(c.texto), c.minusculo);
    }
}

// A cut never splits a character, and only a cut text ends in "…".
TEST(Texto, EncurtarContaCaracteresENuncaParteUm) {
    struct Caso {
        std::string texto;
        std::size_t maximo;
        std::string esperado;
    } casos[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc…"},
        {"", 0, ""},
        {"a", 0, "…"},
        {"ação", 3, "açã…"},
        {"ação", 4, "ação"},        // 6 bytes, 4 characters: not cut
        {"€€€€", 2, "€€…"},
        {"\xff\xfe\xfd", 2, "\xff\xfe…"},  // ill-formed bytes count one each
        {"ab\xe2\x82", 3, "ab\xe2…"},      // a cut sequence: its bytes one each
    };
    for (const auto& c : casos) EXPECT_EQ(encurtar(c.texto, c.maximo), c.esperado) << c.texto << " / " << c.maximo;
}
