// Every robot's options as the capabilities that reach ChromeDriver.
#include "robots/navegador.h"

#include <gtest/gtest.h>

namespace arbenta::robots {
namespace {

// Builds the options of the robots, turns them into capabilities with montar_capacidades and
// compares the resulting JSON with a table; no browser is started. The first test passes a binary
// path and false as the last argument, the second an empty path and true plus one extra switch, so
// the parts that depend on those inputs are seen both present and absent.
TEST(OpcoesNavegador, EachRobotRowGivesExactlyItsCapabilities) {
    const std::filesystem::path temp = std::filesystem::absolute("Downloads/Temp");
    const std::filesystem::path dae = std::filesystem::absolute("Downloads/DAE");
    const std::filesystem::path cert = std::filesystem::absolute("Downloads/Certidoes");
    // The expected folders are normalized absolute text, so a builder that passed "Downloads/Temp"
    // on as given would not match.
    auto abs = [](const std::filesystem::path& p) { return p.lexically_normal().string(); };
    struct Caso {
        std::string robo;
        OpcoesNavegador opcoes;
        bool detach;
        json prefs;  // null: no "prefs" given
        long long espera_ms;
    };
    const std::vector<Caso> casos = {
        {"nfe", opcoes_nfe(temp), false,
         json{{"download.default_directory", abs(temp)}, {"download.prompt_for_download", false},
              {"download.directory_upgrade", true}, {"safebrowsing.enabled", true},
              {"plugins.always_open_pdf_externally", true}},
         30000},
        {"mdfe/cte", opcoes_consulta_mdfe_cte(), false, nullptr, 30000},
        {"efiscalizacao", opcoes_efiscalizacao(), true, nullptr, 180000},
        {"dae", opcoes_efiscalizacao_dae(dae), true,
         json{{"download.default_directory", abs(dae)}, {"download.prompt_for_download", false},
              {"download.directory_upgrade", true}, {"savefile.default_directory", abs(dae)},
              {"plugins.always_open_pdf_externally", true}},
         180000},
        {"utilitarios", opcoes_utilitarios(cert), true,
         json{{"download.default_directory", abs(cert)}, {"download.prompt_for_download", false},
              {"download.directory_upgrade", true}, {"safebrowsing.enabled", true},
              {"download.extensions_to_open", ""}, {"plugins.always_open_pdf_externally", false},
              {"pdfjs.enabled", true}},
         30000},
    };
    for (const auto& c : casos) {
        const json cap = montar_capacidades(c.opcoes, "/usr/bin/chromium", false);
        const json& o = cap["alwaysMatch"]["goog:chromeOptions"];
        EXPECT_EQ(cap["alwaysMatch"]["browserName"], "chrome") << c.robo;
        EXPECT_EQ(o["binary"], "/usr/bin/chromium") << c.robo;
        // Array equality fixes number and order too: one additional switch fails the row.
        EXPECT_EQ(o["args"], json::array({"--start-maximized"})) << c.robo;
        EXPECT_EQ(o["detach"], c.detach) << c.robo;
        // A null row demands that the key be absent; an empty "prefs" object would fail.
        if (c.prefs.is_null()) {
            EXPECT_FALSE(o.contains("prefs")) << c.robo;
        } else {
            EXPECT_EQ(o["prefs"], c.prefs) << c.robo;
        }
        EXPECT_EQ(c.opcoes.espera.count(), c.espera_ms) << c.robo;
        // Chrome keeps its certificate and web-security checks.
        const std::string texto = cap.dump();
        // The whole dump is searched, so a hit counts wherever it sits. Even
        // "acceptInsecureCerts": false would fail, because the name alone is looked for.
        for (const char* proibido : {"--ignore-certificate-errors", "--disable-web-security", "acceptInsecureCerts",
                                     "--headless", "--no-sandbox"}) {
            EXPECT_EQ(texto.find(proibido), std::string::npos) << c.robo << " " << proibido;
        }
    }
}

TEST(OpcoesNavegador, NoSandboxOnlyAsRootAndTestSwitchesOnlyWhenAsked) {
    OpcoesNavegador o = opcoes_nfe("Temp");
    // The relative "Temp" has to be made absolute by the options builder itself.
    EXPECT_TRUE(std::filesystem::path(o.prefs["download.default_directory"].get<std::string>()).is_absolute());
    o.argumentos_extras = {"--headless=new"};
    const json cap = montar_capacidades(o, "", true);
    const json& c = cap["alwaysMatch"]["goog:chromeOptions"];
    // Order matters here: the fixed switch, the one added for true, then the extras.
    EXPECT_EQ(c["args"], json::array({"--start-maximized", "--no-sandbox", "--headless=new"}));
    // An empty binary path leaves the key out instead of sending an empty string.
    EXPECT_FALSE(c.contains("binary"));
}

}  // namespace
}  // namespace arbenta::robots
