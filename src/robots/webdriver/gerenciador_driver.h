#pragma once
// Finds the browser and a chromedriver of the same major version. Where the platform can check
// a file's signature (Windows Authenticode), a missing driver is fetched, exactly for the
// browser's version, from the browser maker's distribution over verified HTTPS, and run only
// after that check. Elsewhere nothing is downloaded and the error names the package to install.
#include "core/configuracoes.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace arbenta::robots {

class ErroDriver : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks a downloaded driver before it is run.
class VerificadorIntegridade {
public:
    virtual ~VerificadorIntegridade() = default;
    // True when the file may be run; otherwise motivo says why.
    virtual bool verificar(const std::filesystem::path& arquivo, std::string& motivo) = 0;
};

// Windows: Authenticode signature valid and signed by the browser maker. Elsewhere: nullptr.
std::unique_ptr<VerificadorIntegridade> verificador_da_plataforma();

// "Chromium 156.0.8078.149 built on..." -> "156.0.8078.149"; "" when no version is found.
std::string extrair_versao(const std::string& texto);
// The major number of a version ("156.0.1" -> 156), or -1.
int versao_maior(const std::string& versao);

struct BinariosNavegador {
    std::filesystem::path chrome;
    std::filesystem::path chromedriver;
    std::string versao_chrome;
    std::string versao_driver;
};

// Where a driver is fetched from and kept.
struct FonteDriver {
    std::string host;        // [browser] driver_host (a loopback host in tests: plain http)
    std::string plataforma;  // "win64", "linux64"...
    std::filesystem::path cache;  // per-user cache folder
    VerificadorIntegridade* verificador = nullptr;  // nullptr: never download
};

// The settings' paths or the platform's usual places.
std::filesystem::path chrome_padrao(const Configuracoes& c);
std::filesystem::path chromedriver_padrao(const Configuracoes& c);
std::filesystem::path cache_drivers_padrao();

// The browser's version ("" when it cannot be read).
std::string versao_do_chrome(const std::filesystem::path& chrome);
std::string versao_do_driver(const std::filesystem::path& chromedriver);

// Throws ErroDriver naming both versions when their majors differ (or cannot be read).
void verificar_versoes(const std::string& versao_chrome, const std::string& versao_driver);

// Fetches the driver of exactly this version into fonte.cache/<versao>/ and returns its path.
// Only the expected entry of the archive is extracted, under a fixed name; the file is kept
// only when fonte.verificador accepts it. Throws ErroDriver.
std::filesystem::path baixar_driver(const std::string& versao, const FonteDriver& fonte);

// The browser and a matching driver, for one start. Throws ErroDriver with a clear text.
BinariosNavegador obter_binarios(const Configuracoes& c);
BinariosNavegador obter_binarios(const Configuracoes& c, const FonteDriver& fonte);

}  // namespace arbenta::robots
