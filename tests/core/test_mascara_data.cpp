// The typing mask of the date fields, driven as the user types: each key changes the text at
// its end (a character appended, BackSpace removing the last one), then the mask runs at the
// key's release.
#include "core/mascara_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arbenta::formatar_data;

namespace {

// One key: a character typed at the end, or a key name ("BackSpace", "Delete", "Shift_L").
struct Tecla {
    std::string nome;
    std::string caractere;  // "" for keys that do not type
};

Tecla c(const char* ch) { return {ch, ch}; }
Tecla nome(const char* n) { return {n, ""}; }

std::string soltar(std::string texto, const Tecla& t) {
    if (!t.caractere.empty()) {
        texto += t.caractere;
    } else if (t.nome == "BackSpace" && !texto.empty()) {
        texto.pop_back();
    }
    if (auto novo = formatar_data(texto, t.nome)) return *novo;
    return texto;
}

}  // namespace

TEST(MascaraData, TextoDepoisDeCadaTecla) {
    struct Caso {
        const char* descricao;
        std::string inicial;
        std::vector<Tecla> teclas;
        std::vector<std::string> depois;  // the field after each release
    } casos[] = {
        {"oito dígitos um a um", "",
         {c("0"), c("1"), c("0"), c("5"), c("2"), c("0"), c("2"), c("5")},
         {"0", "01", "01/0", "01/05", "01/05/2", "01/05/20", "01/05/202", "01/05/2025"}},
        {"nono dígito descartado", "01/05/2025", {c("9")}, {"01/05/2025"}},
        {"letra some ao soltar", "01/0", {c("a"), c("5")}, {"01/0", "01/05"}},
        {"BackSpace deixa a barra até a próxima tecla", "01/05/2",
         {nome("BackSpace"), c("3")}, {"01/05/", "01/05/3"}},
        {"BackSpace até apagar a barra", "01/0", {nome("BackSpace"), nome("BackSpace"), c("1")},
         {"01/", "01", "01/1"}},
        {"barra digitada cedo some e volta com o dígito", "01", {c("/"), c("0"), c("5"), c("/"), c("2")},
         {"01", "01/0", "01/05", "01/05", "01/05/2"}},
        {"barra fora do lugar vai para o lugar", "0", {c("/"), c("1"), c("0"), c("5")},
         {"0", "01", "01/0", "01/05"}},
        {"tecla sem caractere num texto já formatado", "01/05", {nome("Shift_L"), nome("Left")},
         {"01/05", "01/05"}},
    };
    for (const auto& caso : casos) {
        std::string texto = caso.inicial;
        ASSERT_EQ(caso.teclas.size(), caso.depois.size()) << caso.descricao;
        for (size_t i = 0; i < caso.teclas.size(); ++i) {
            texto = soltar(texto, caso.teclas[i]);
            EXPECT_EQ(texto, caso.depois[i]) << caso.descricao << ", tecla " << i + 1;
        }
    }
}

TEST(MascaraData, TextoColadoOuEditadoNoMeio) {
    struct Caso {
        std::string texto;
        std::string tecla;
        std::optional<std::string> esperado;  // nothing: the field is left alone
    } casos[] = {
        {"0/105", "5", "01/05"},
        {"010520251234", "v", "01/05/2025"},  // Ctrl+V of a long number: at most 10 characters
        {"01-05-2025", "5", "01/05/2025"},
        {"01/05/2025", "Control_L", std::nullopt},
        {"", "a", std::nullopt},
        {"abc", "c", ""},
        // Deleting keys, in any letter case, never change the field.
        {"0105", "BackSpace", std::nullopt},
        {"0105", "backspace", std::nullopt},
        {"0a105", "DELETE", std::nullopt},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(formatar_data(caso.texto, caso.tecla), caso.esperado) << caso.texto << " / " << caso.tecla;
    }
}
