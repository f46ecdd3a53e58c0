#include "core/erro_sistema.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace arbenta;

// What the user reads for the failures of a file write: Portuguese, never the library's English.
TEST(ErroSistema, MotivosEmPortugues) {
    struct Caso {
        int erro;
        const char* esperado;
    } casos[] = {
        {ENOSPC, "o disco está cheio"},
        {EFBIG, "o arquivo passou do tamanho máximo permitido"},
        {EACCES, "acesso negado"},
        {EROFS, "o disco só permite leitura"},
        {ENOENT, "o arquivo ou a pasta não existe"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(motivo_erro(c.erro), c.esperado) << c.erro;
        EXPECT_EQ(motivo_erro(std::error_code(c.erro, std::generic_category())), c.esperado) << c.erro;
    }
#ifndef _WIN32
    // std::filesystem reports errno values in the system category here.
    EXPECT_EQ(motivo_erro(std::error_code(ENOSPC, std::system_category())), "o disco está cheio");
#endif
    // Without a text of its own: the system's message with the number.
    EXPECT_EQ(motivo_erro(EDOM).rfind("erro do sistema " + std::to_string(EDOM) + " (", 0), 0u);
}
