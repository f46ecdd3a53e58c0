#include "platform/teclado.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace arbenta::plataforma;

namespace {
struct TecladoFalso : SimuladorTeclado {
    int toques = 0;
    bool falhar = false;
    bool pressionar_esc() override {
        ++toques;
        if (falhar) throw std::runtime_error("sem tela");
        return true;
    }
};
}  // namespace

TEST(Teclado, FecharJanelaCertificadoEsperaEPressionaUmaVez) {
    TecladoFalso t;
    const auto inicio = std::chrono::steady_clock::now();
    fechar_janela_certificado(t, std::chrono::milliseconds(120));
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(120));
    EXPECT_EQ(t.toques, 1);
    t.falhar = true;
    EXPECT_NO_THROW(fechar_janela_certificado(t, std::chrono::milliseconds(0)));
    EXPECT_EQ(t.toques, 2);
}
