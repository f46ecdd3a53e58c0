// Text helpers of core/texto.h: the cut of a text by characters.
#include "core/texto.h"

#include <gtest/gtest.h>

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
