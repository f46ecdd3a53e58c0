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

// Within the bounds, the value is the library's own parse of the text: every kind of value,
// nesting, a key met again (its first place, its last value), large lists of records.
TEST(JsonLimitado, MesmoValorQueOParser) {
    std::string lista = "[";
    for (int i = 0; i < 20000; ++i) lista += (i ? "," : "") + std::string(R"({"nome": "E )") + std::to_string(i) + R"(", "n": [)" + std::to_string(i) + "]}";
    lista += "]";
    const std::vector<std::string> textos = {
        "42", "-7", "18446744073709551615", "1.5e3", "true", "null", R"("só texto")", "[]", "{}",
        R"({"a": 1, "b": {"c": [1, 2.5, "x", null, false, {"d": []}]}, "e": "\u00e9\n"})",
        R"({"a": 1, "b": 2, "a": {"x": 3}})", R"([[[], [[]]], {"": ""}])", lista,
    };
    for (const std::string& t : textos) {
        EXPECT_TRUE(analisar_json_limitado(t, LimitesJson{}) == nlohmann::ordered_json::parse(t)) << t.substr(0, 80);
        EXPECT_EQ(analisar_json_limitado(t, LimitesJson{}).dump(), nlohmann::ordered_json::parse(t).dump()) << t.substr(0, 80);
    }
}
