#include "core/texto.h"

#include <gtest/gtest.h>

using namespace arbenta;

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
