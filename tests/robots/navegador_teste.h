#pragma once
// Headless Chromium for the robot tests: the switches this closed machine needs, added to a
// robot's own options, and a fresh profile folder per browser.
#include "robots/navegador.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arbenta::teste {

inline std::vector<std::string> argumentos_teste(const std::filesystem::path& perfil) {
    return {"--headless=new",          "--disable-gpu",     "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--no-first-run",
            "--no-proxy-server",       "--window-size=1280,900", "--user-data-dir=" + perfil.string()};
}

inline robots::OpcoesNavegador para_teste(robots::OpcoesNavegador o, const std::filesystem::path& perfil) {
    o.argumentos_extras = argumentos_teste(perfil);
    return o;
}

// chromedriver and chromium must be installed (CI installs both): fail loudly, never skip.
inline void exigir_navegador() {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/chromium") || programa_existe("chromium"))
        << "chromium não instalado (apt-get install chromium)";
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/chromedriver") || programa_existe("chromedriver"))
        << "chromedriver não instalado (apt-get install chromium-driver)";
}

}  // namespace arbenta::teste
