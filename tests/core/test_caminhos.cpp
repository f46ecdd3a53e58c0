// Paths shown to the user: the platform's own separator, whatever way the path was built.
#include "core/caminhos.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace arbenta;
namespace fs = std::filesystem;

using teste::com_separador_da_plataforma;

TEST(CaminhoExibido, SeparadorDaPlataforma) {
    const std::string casos[] = {
        "Downloads/DAE/2024",
        "C:/Arbenta_SEFAZ/Downloads/Destinatário/2024/05/Consultas_MDFe",
        "/home/usuário/Arbenta_SEFAZ/Config/empresas.enc",
        "Certidoes/Certidao_123456789_20240501_101010.pdf",
        "um só nome.txt",
    };
    for (const std::string& caso : casos) {
        EXPECT_EQ(caminho_exibido(caminho_utf8(caso)), com_separador_da_plataforma(caso)) << caso;
    }
}

TEST(CaminhoExibido, CaminhoMontadoPorPartes) {
    const fs::path p = caminho_utf8("C:/Arbenta_SEFAZ") / caminho_utf8("Downloads") / caminho_utf8("Destinatário") /
                       caminho_utf8("MDF-e_12345678000199_05-2024.txt");
    EXPECT_EQ(caminho_exibido(p), com_separador_da_plataforma("C:/Arbenta_SEFAZ/Downloads/Destinatário/MDF-e_12345678000199_05-2024.txt"));
    // The generic form keeps "/" for files and libraries, on every platform.
    EXPECT_EQ(utf8_caminho(p), "C:/Arbenta_SEFAZ/Downloads/Destinatário/MDF-e_12345678000199_05-2024.txt");
}

#ifdef _WIN32
// On Windows a path may hold both separators; the user sees backslashes only.
TEST(CaminhoExibido, WindowsSomenteBarrasInvertidas) {
    EXPECT_EQ(caminho_exibido(caminho_utf8("C:\\Arbenta_SEFAZ/Downloads\\DAE/2024")), "C:\\Arbenta_SEFAZ\\Downloads\\DAE\\2024");
}
#endif
