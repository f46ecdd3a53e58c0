// Versions, the mismatch error, and the driver fetch against a loopback server.
#include "core/caminhos.h"
#include "mock_portal/servidor_http.h"
#include "robots/webdriver/gerenciador_driver.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace arbenta::robots {
namespace {

namespace fs = std::filesystem;

// Writes the script and gives its owner read, write and execute rights. Without the execute right
// the version could not be asked by running the file.
void executavel(const fs::path& p, const std::string& texto) {
    teste::escrever_arquivo(p, texto);
    fs::permissions(p, fs::perms::owner_all);
}

// A browser of that version as the platform tells it: on Windows chrome.exe with the version's
// folder beside it (as Chrome installs itself), elsewhere a program that prints it.
fs::path chrome_falso(const fs::path& pasta, const std::string& versao) {
#ifdef _WIN32
    teste::escrever_arquivo(pasta / "chrome.exe", "");
    fs::create_directories(pasta / versao);
    return pasta / "chrome.exe";
#else
    executavel(pasta / "chrome", "#!/bin/sh\necho 'Google Chrome " + versao + "'\n");
    return pasta / "chrome";
#endif
}

// A chromedriver that prints the text for --version (a batch file on Windows).
fs::path driver_falso(const fs::path& pasta, const std::string& texto) {
#ifdef _WIN32
    teste::escrever_arquivo(pasta / "chromedriver.cmd", "@echo " + texto + "\r\n");
    return pasta / "chromedriver.cmd";
#else
    // The text sits inside single quotes, so parentheses such as "(abc)" reach echo untouched, but
    // the text itself must not contain a single quote.
    executavel(pasta / "chromedriver", "#!/bin/sh\necho '" + texto + "'\n");
    return pasta / "chromedriver";
#endif
}

// Builds an archive from name and content pairs and returns its bytes. Names are stored as given,
// which lets a test include an entry such as "../fora".
std::string zip_com(const std::vector<std::pair<std::string, std::string>>& entradas, const fs::path& pasta) {
    const fs::path arquivo = pasta / "pacote.zip";
    int erro = 0;
    zip_t* z = zip_open(arquivo.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    for (const auto& [nome, conteudo] : entradas) {
        // The final 0 leaves the buffer with the caller: libzip does not copy it and reads it only
        // in zip_close, so the entries must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        zip_file_add(z, nome.c_str(), s, ZIP_FL_OVERWRITE);
    }
    // The archive is written to disk here, so reading it any earlier would not give its contents.
    zip_close(z);
    return teste::ler_arquivo(arquivo);
}

// Gives the same fixed answer for every file and records what it was shown, so a test can tell
// both which bytes were checked and how often.
class VerificadorTeste : public VerificadorIntegridade {
public:
    explicit VerificadorTeste(bool aceitar) : aceitar_(aceitar) {}
    bool verificar(const fs::path& arquivo, std::string& motivo) override {
        // Keeps the contents rather than the path, since a refused file may be gone by the time
        // the test looks.
        vistos.push_back(teste::ler_arquivo(arquivo));
        if (!aceitar_) motivo = "assinatura inválida";
        return aceitar_;
    }
    std::vector<std::string> vistos;

private:
    bool aceitar_;
};

TEST(GerenciadorDriver, VersionsAreReadAndMajorsCompared) {
    const std::vector<std::pair<std::string, std::string>> textos = {
        {"Chromium 156.0.8078.149 built on Debian GNU/Linux 12 (bookworm)", "156.0.8078.149"},
        {"ChromeDriver 156.0.8078.149 (9f3bdf99-refs/branch-heads/8078@{#2633})", "156.0.8078.149"},
        {"Google Chrome 120.0.6099", "120.0.6099"},
        {"sem versão", ""},
    };
    for (const auto& [texto, versao] : textos) EXPECT_EQ(extrair_versao(texto), versao) << texto;
    // Only the first number has to agree: 156 equals 156, although the remaining parts differ.
    EXPECT_NO_THROW(verificar_versoes("156.0.8078.149", "156.0.1.2"));
    // EXPECT_THROW would hide the message, so the exception is caught by hand. FAIL covers the
    // case where nothing is thrown.
    try {
        verificar_versoes("156.0.8078.149", "120.0.6099.1");
        FAIL();
    } catch (const ErroDriver& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("156.0.8078.149"), std::string::npos) << m;
        EXPECT_NE(m.find("120.0.6099.1"), std::string::npos) << m;
    }
    // An unreadable driver version counts as a mismatch, not as a match by default.
    EXPECT_THROW(verificar_versoes("156.0.1.1", ""), ErroDriver);
}

TEST(GerenciadorDriver, InstalledDriverOfAnotherMajorIsRefusedNamingBoth) {
    teste::PastaTemporaria pasta;
    Configuracoes c;
    c.navegador_chrome = utf8_caminho(chrome_falso(pasta.caminho(), "156.0.1.2"));
    // Browser 156 against driver 120: both programs exist and run, so the refusal comes from the
    // comparison and not from a missing file.
    c.navegador_chromedriver = utf8_caminho(driver_falso(pasta.caminho(), "ChromeDriver 120.0.6099.1 (abc)"));
    try {
        obter_binarios(c, FonteDriver{});
        FAIL();
    } catch (const ErroDriver& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("156.0.1.2"), std::string::npos) << m;
        EXPECT_NE(m.find("120.0.6099.1"), std::string::npos) << m;
    }
    // Without a check of downloaded files nothing is fetched: the error names the package.
    c.navegador_chromedriver = (pasta / "nao-existe").string();
    try {
        obter_binarios(c, FonteDriver{});
        FAIL();
    } catch (const ErroDriver& e) {
        EXPECT_NE(std::string(e.what()).find("chromium-driver"), std::string::npos) << e.what();
    }
}

TEST(GerenciadorDriver, FetchExtractsOnlyTheDriverAndKeepsItOnlyWhenVerified) {
#ifdef _WIN32
    GTEST_SKIP() << "o driver baixado teria de ser um programa do Windows que diz a sua versão";
#endif
    teste::PastaTemporaria pasta;
    const std::string driver = "#!/bin/sh\necho 'ChromeDriver 156.0.1.2 (x)'\n";
    // The driver comes last, after a file that is not wanted and a name that points outside the
    // target folder. Extraction has to pass over both and still find it.
    const std::string zip = zip_com({{"chromedriver-linux64/LICENSE", "texto"},
                                     {"../fora", "nunca"},
                                     {"chromedriver-linux64/chromedriver", driver}},
                                    pasta.caminho());
    teste::ServidorHttp servidor;
    int pedidos = 0;
    // Only this exact version has a route. Any other version asked of the server gets a 404.
    servidor.rota("GET", "/chrome-for-testing-public/156.0.1.2/linux64/chromedriver-linux64.zip",
                  [&](const teste::RequisicaoHttp&) {
                      ++pedidos;
                      teste::RespostaHttp r;
                      r.tipo = "application/zip";
                      r.corpo = zip;
                      return r;
                  });
    const fs::path cache = pasta / "cache";

    VerificadorTeste recusa(false);
    EXPECT_THROW(baixar_driver("156.0.1.2", {servidor.host(), "linux64", cache, &recusa}), ErroDriver);
    // Exactly one check, and it saw the extracted driver's bytes rather than the zip's.
    EXPECT_EQ(recusa.vistos, std::vector<std::string>{driver});
    // A refused driver must not stay under its final name, where a later start would find it as a
    // kept one.
    EXPECT_FALSE(fs::exists(cache / "156.0.1.2" / "chromedriver"));
    EXPECT_THROW(baixar_driver("999.0.0.1", {servidor.host(), "linux64", cache, &recusa}), ErroDriver);  // 404
    // The version becomes part of a folder name and of the address, so one containing "../" is
    // refused.
    EXPECT_THROW(baixar_driver("../156", {servidor.host(), "linux64", cache, &recusa}), ErroDriver);

    // The whole start: no driver installed, so the browser's exact version is fetched.
    executavel(pasta / "chrome", "#!/bin/sh\necho 'Google Chrome 156.0.1.2'\n");
    Configuracoes c;
    c.navegador_chrome = (pasta / "chrome").string();
    c.navegador_chromedriver = (pasta / "nao-existe").string();
    VerificadorTeste aceita(true);
    const auto b = obter_binarios(c, {servidor.host(), "linux64", cache, &aceita});
    EXPECT_EQ(b.chromedriver, cache / "156.0.1.2" / "chromedriver");
    EXPECT_EQ(b.versao_driver, "156.0.1.2");
    EXPECT_EQ(teste::ler_arquivo(b.chromedriver), driver);
    // Lists the whole cache, so a leftover archive, the licence file or remains of the refused
    // attempts would show up. The order is fixed, because a folder is visited before its contents.
    std::vector<std::string> na_pasta;
    for (const auto& e : fs::recursive_directory_iterator(cache)) na_pasta.push_back(fs::relative(e.path(), cache).string());
    EXPECT_EQ(na_pasta, (std::vector<std::string>{"156.0.1.2", "156.0.1.2/chromedriver"}));
    EXPECT_FALSE(fs::exists(pasta / "fora"));
    // A kept driver is checked again, not fetched again.
    const int feitos = pedidos;
    obter_binarios(c, {servidor.host(), "linux64", cache, &aceita});
    EXPECT_EQ(pedidos, feitos);
    // One check for the download and one for the second start, which found the driver in the
    // cache.
    EXPECT_EQ(aceita.vistos.size(), 2u);
}

}  // namespace
}  // namespace arbenta::robots
