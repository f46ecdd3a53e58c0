#include "core/json_limitado.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace arbenta;
using M = ErroJsonLimitado::Motivo;

namespace {
std::string aninhado(int niveis) { return std::string(static_cast<std::size_t>(niveis), '[') + std::string(static_cast<std::size_t>(niveis), ']'); }
}  // namespace

// Each bound holds at its value and refuses one past it; the errors never quote the text.
TEST(JsonLimitado, LimitesDeProfundidadeEValores) {
    const LimitesJson limites{4, 5};
    struct Caso {
        const char* nome;
        std::string texto;
        std::optional<M> motivo;  // none: accepted
    };
    const std::vector<Caso> casos = {
        {"quatro níveis", aninhado(4), std::nullopt},
        {"cinco níveis", aninhado(5), M::Profundidade},
        {"cem mil níveis", aninhado(100000), M::Profundidade},
        {"cinco valores", R"([1,"segredo",{"a":null}])", std::nullopt},
        {"seis valores", R"([1,"segredo",{"a":null},2])", M::Valores},
        {"sintaxe", R"([1,"segredo",)", M::Sintaxe},
        {"número grande demais", "[1e400]", M::Numero},
    };
    for (const auto& c : casos) {
        try {
            (void)analisar_json_limitado(c.texto, limites);
            EXPECT_FALSE(c.motivo) << c.nome << ": aceito";
        } catch (const ErroJsonLimitado& e) {
            ASSERT_TRUE(c.motivo) << c.nome << ": " << e.what();
            EXPECT_EQ(e.motivo(), *c.motivo) << c.nome;
            EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << c.nome;
        }
    }
    try {
        (void)analisar_json_limitado("[1, x]", limites);
        FAIL();
    } catch (const ErroJsonLimitado& e) {
        EXPECT_EQ(e.posicao(), 5u);
        EXPECT_STREQ(e.what(), "JSON inválido na posição 5");
    }
}
