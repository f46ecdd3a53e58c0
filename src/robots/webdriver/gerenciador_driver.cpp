/*
 * Pairs the browser with a chromedriver of the same major version, for one start at a time.
 * obter_binarios locates the browser and reads its version, then tries an installed driver, then
 * one kept in the cache, and finally a download. Whether a verifier is present decides how far
 * that goes: without one, the search ends at the installed driver. A fetched driver is written
 * under a temporary name, checked, and only then renamed into the cache folder of its version. A
 * driver from the cache or a download is checked before it is run to ask its version. Failures
 * found along the way are thrown as ErroDriver.
 */
#include "robots/webdriver/gerenciador_driver.h"

#include "core/caminhos.h"
#include "robots/webdriver/http.h"
#include "robots/webdriver/processo.h"

#include <QStandardPaths>
#include <QString>

#include <zip.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
#endif

namespace arbenta::robots {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* NOME_DRIVER = "chromedriver.exe";
constexpr const char* PLATAFORMA = "win64";
#else
constexpr const char* NOME_DRIVER = "chromedriver";
constexpr const char* PLATAFORMA = "linux64";
#endif
constexpr size_t TAMANHO_MAXIMO_DRIVER = 200u * 1024u * 1024u;

// The whole text must be two to four groups of digits joined by dots: "156.0" passes, "156" and
// "156.0/x" do not. baixar_driver puts the version into a folder name and a URL, so nothing but
// digits and dots may get through.
bool versao_valida(const std::string& v) { return std::regex_match(v, std::regex(R"(\d+(\.\d+){1,3})")); }

#ifdef _WIN32
fs::path variavel(const wchar_t* nome) {
    const wchar_t* v = _wgetenv(nome);
    return v ? fs::path(v) : fs::path();
}

// Chrome keeps each installed version in a folder named by it beside chrome.exe.
std::string versao_pela_pasta(const fs::path& chrome) {
    std::string melhor;
    std::vector<int> melhor_partes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(chrome.parent_path(), ec)) {
        if (!e.is_directory(ec)) continue;
        const std::string nome = nome_arquivo_utf8(e.path());
        if (!versao_valida(nome)) continue;
        std::vector<int> partes;
        size_t i = 0;
        while (i < nome.size()) {
            size_t j = nome.find('.', i);
            if (j == std::string::npos) j = nome.size();
            partes.push_back(std::stoi(nome.substr(i, j - i)));
            // Steps past the dot. After the last part j equals the size, so i passes the end and
            // the loop stops.
            i = j + 1;
        }
        if (partes > melhor_partes) {
            melhor_partes = partes;
            melhor = nome;
        }
    }
    return melhor;
}

// Accepts a file only if Windows trusts its signature and the signing certificate carries the
// expected name. The second condition matters because a valid signature alone can come from any
// publisher.
class VerificadorAuthenticode : public VerificadorIntegridade {
public:
    bool verificar(const fs::path& arquivo, std::string& motivo) override {
        // info keeps a raw pointer into this string, so it must live until the closing call below.
        const std::wstring caminho = arquivo.wstring();
        WINTRUST_FILE_INFO info{};
        info.cbStruct = sizeof(info);
        info.pcwszFilePath = caminho.c_str();
        WINTRUST_DATA dados{};
        dados.cbStruct = sizeof(dados);
        dados.dwUIChoice = WTD_UI_NONE;
        dados.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        dados.dwUnionChoice = WTD_CHOICE_FILE;
        dados.pFile = &info;
        // Asks Windows to keep its verification state open after the call. The signer is read from
        // that state through hWVTStateData, so the state has to be closed explicitly later.
        dados.dwStateAction = WTD_STATEACTION_VERIFY;
        GUID acao = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const LONG rc = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
        bool ok = rc == ERROR_SUCCESS;
        if (!ok) motivo = "assinatura digital ausente ou inválida";
        if (ok) {
            ok = false;
            CRYPT_PROVIDER_DATA* prov = WTHelperProvDataFromStateData(dados.hWVTStateData);
            CRYPT_PROVIDER_SGNR* signatario = prov ? WTHelperGetProvSignerFromChain(prov, 0, FALSE, 0) : nullptr;
            // Entry 0 of the chain is the signer's own certificate; the ones after it are its
            // issuers. A missing provider, signer or certificate leaves ok false, so the file is
            // refused.
            if (signatario && signatario->csCertChain > 0 && signatario->pasCertChain[0].pCert) {
                wchar_t nome[256] = {};
                CertGetNameStringW(signatario->pasCertChain[0].pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr,
                                   nome, 256);
                ok = std::wstring(nome) == L"Google LLC";
            }
            if (!ok) motivo = "o arquivo não foi assinado pelo fabricante do navegador";
        }
        // Releases the state opened by the first call, whether or not the file was accepted. It
        // must come after the name is read, since the certificate belongs to that state.
        dados.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &acao, &dados);
        return ok;
    }
};
#endif

// Copies the one expected entry of the archive to destino; nothing else is read.
void extrair_entrada(const fs::path& zip_arquivo, const std::string& entrada, const fs::path& destino) {
    int erro = 0;
    zip_t* z = zip_open(utf8_caminho(zip_arquivo).c_str(), ZIP_RDONLY, &erro);
    if (!z) throw ErroDriver("o pacote do driver baixado não pôde ser aberto");
    // Closes the archive on every way out, including the throws below. zip_discard drops the
    // handle without writing anything back.
    struct Fechar {
        zip_t* z;
        ~Fechar() { zip_discard(z); }
    } fechar{z};
    const zip_int64_t indice = zip_name_locate(z, entrada.c_str(), 0);
    if (indice < 0) throw ErroDriver("o pacote baixado não contém " + entrada);
    zip_stat_t st;
    zip_stat_init(&st);
    // The size must be known and within the limit before anything is written, because the copy
    // loop uses it as its bound.
    if (zip_stat_index(z, static_cast<zip_uint64_t>(indice), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > TAMANHO_MAXIMO_DRIVER) {
        throw ErroDriver("o driver do pacote baixado tem tamanho inválido");
    }
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(indice), 0);
    if (!f) throw ErroDriver("o driver do pacote baixado não pôde ser lido");
    std::ofstream saida(destino, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(1 << 16);
    zip_uint64_t total = 0;
    zip_int64_t n = 0;
    while ((n = zip_fread(f, buffer.data(), buffer.size())) > 0) {
        total += static_cast<zip_uint64_t>(n);
        // Stops an entry that unpacks to more than its declared size. total then differs from
        // st.size, so the check after the loop rejects the file.
        if (total > st.size) break;
        saida.write(buffer.data(), static_cast<std::streamsize>(n));
    }
    zip_fclose(f);
    // Closing flushes the last bytes, so a full disk shows in the stream's state before it is
    // tested. A file that could not be opened fails the same test. Windows also needs the file
    // closed before it can be removed.
    saida.close();
    if (n < 0 || total != st.size || !saida) {
        std::error_code ec;
        fs::remove(destino, ec);
        throw ErroDriver("o driver do pacote baixado está incompleto");
    }
}

}  // namespace

// A null result is what turns downloading off: baixar_driver refuses to start without a verifier,
// and obter_binarios reports the missing package instead.
std::unique_ptr<VerificadorIntegridade> verificador_da_plataforma() {
#ifdef _WIN32
    return std::make_unique<VerificadorAuthenticode>();
#else
    return nullptr;
#endif
}

std::string extrair_versao(const std::string& texto) {
    std::smatch m;
    // Takes the first run of three or four numeric groups anywhere in the text. Two groups, as in
    // "156.0", are not enough here, although versao_valida accepts them.
    if (std::regex_search(texto, m, std::regex(R"((\d+)\.(\d+)\.(\d+)(\.(\d+))?)"))) return m.str(0);
    return {};
}

int versao_maior(const std::string& versao) {
    // stoi would accept leading spaces or a sign, so the first character must be a digit. The cast
    // is required because isdigit is undefined for negative char values.
    if (versao.empty() || !std::isdigit(static_cast<unsigned char>(versao.front()))) return -1;
    try {
        // Without a dot, find returns npos and the whole text is converted, so "156" gives 156. A
        // number too large for int throws and becomes -1.
        return std::stoi(versao.substr(0, versao.find('.')));
    } catch (const std::exception&) {
        return -1;
    }
}

fs::path chrome_padrao(const Configuracoes& c) {
    // A configured path is returned without checking that it exists, so a wrong setting is
    // reported by obter_binarios rather than replaced by another installation.
    if (!c.navegador_chrome.empty()) return caminho_utf8(c.navegador_chrome);
#ifdef _WIN32
    const fs::path relativo = fs::path(L"Google") / L"Chrome" / L"Application" / L"chrome.exe";
    for (const wchar_t* base : {L"ProgramFiles", L"ProgramFiles(x86)", L"LOCALAPPDATA"}) {
        const fs::path raiz = variavel(base);
        std::error_code ec;
        if (!raiz.empty() && fs::exists(raiz / relativo, ec)) return raiz / relativo;
    }
    // Nothing was found, but a path is still returned so that the error in obter_binarios can name
    // a place.
    return variavel(L"ProgramFiles") / relativo;
#else
    return "/usr/bin/chromium";
#endif
}

fs::path chromedriver_padrao(const Configuracoes& c) {
    if (!c.navegador_chromedriver.empty()) return caminho_utf8(c.navegador_chromedriver);
#ifdef _WIN32
    return {};  // none is installed with Chrome: the cache holds the fetched ones
#else
    return "/usr/bin/chromedriver";
#endif
}

fs::path cache_drivers_padrao() {
    // The generic cache location is shared by applications and does not include this one's name,
    // hence the subfolders added below.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return caminho_utf8(base.toStdString()) / "ArbentaFiscal" / "chromedriver";
}

std::string versao_do_chrome(const fs::path& chrome) {
#ifdef _WIN32
    // The browser is not started here. The version is known only if its folder lies beside the
    // executable, so a configured path elsewhere yields "" and obter_binarios stops.
    return versao_pela_pasta(chrome);
#else
    return extrair_versao(saida_de_programa(chrome, {"--version"}));
#endif
}

std::string versao_do_driver(const fs::path& chromedriver) {
    return extrair_versao(saida_de_programa(chromedriver, {"--version"}));
}

void verificar_versoes(const std::string& versao_chrome, const std::string& versao_driver) {
    const int a = versao_maior(versao_chrome);
    const int b = versao_maior(versao_driver);
    // The tests for negative values are needed because two unreadable versions both give -1 and
    // would otherwise count as equal. 156.0.1 and 156.0.9 pass; 155 and 156 do not.
    if (a < 0 || b < 0 || a != b) {
        throw ErroDriver("A versão do chromedriver (" + (versao_driver.empty() ? "desconhecida" : versao_driver) +
                         ") não corresponde à do navegador (" +
                         (versao_chrome.empty() ? "desconhecida" : versao_chrome) + ").");
    }
}

fs::path baixar_driver(const std::string& versao, const FonteDriver& fonte) {
    // These three checks come before any folder is created or request sent.
    if (!fonte.verificador) throw ErroDriver("esta plataforma não verifica drivers baixados");
    if (!versao_valida(versao)) throw ErroDriver("versão do navegador inválida: " + versao);
    if (!host_valido(fonte.host)) throw ErroDriver("host de download do driver inválido");
    const std::string plataforma = fonte.plataforma.empty() ? PLATAFORMA : fonte.plataforma;
    const std::string pacote = "chromedriver-" + plataforma;
    const fs::path pasta = fonte.cache / versao;
    const fs::path final = pasta / NOME_DRIVER;
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec) throw ErroDriver("não foi possível criar a pasta dos drivers: " + caminho_exibido(pasta));

    const fs::path zip_tmp = pasta / "download.zip.part";
    const fs::path exe_tmp = pasta / (std::string(NOME_DRIVER) + ".part");
    // Runs on success as well as on failure. After a success the executable has already been
    // renamed, so only the archive is left to delete, and the folder stays because removing a
    // folder that is not empty fails.
    struct Limpar {
        fs::path a, b, pasta;
        ~Limpar() {
            std::error_code e;
            fs::remove(a, e);
            fs::remove(b, e);
            fs::remove(pasta, e);  // only when a failure left it empty
        }
    } limpar{zip_tmp, exe_tmp, pasta};

    PedidoHttp p;
    // For version 156.0.8078.149 and win64 the path is
    // /chrome-for-testing-public/156.0.8078.149/win64/chromedriver-win64.zip, and the entry
    // extracted below is chromedriver-win64/chromedriver.exe.
    p.url = montar_url(fonte.host, "/chrome-for-testing-public/" + versao + "/" + plataforma + "/" + pacote + ".zip");
    // Without this, validar_endereco accepts loopback hosts only. It also lets the transfer follow
    // redirects.
    p.permitir_https_externo = true;
    p.tempo_limite = std::chrono::milliseconds(180000);
    p.tamanho_maximo = TAMANHO_MAXIMO_DRIVER;
    long status = 0;
    try {
        status = baixar_http(p, zip_tmp);
    } catch (const ErroHttp& e) {
        throw ErroDriver(std::string("falha ao baixar o chromedriver ") + versao + ": " + e.what());
    }
    if (status != 200) {
        throw ErroDriver("o chromedriver " + versao + " não está disponível para download (HTTP " +
                         std::to_string(status) + ")");
    }
    extrair_entrada(zip_tmp, pacote + "/" + NOME_DRIVER, exe_tmp);
    std::string motivo;
    // The check runs on the temporary name, so the final name is not given to a download that has
    // yet to pass it.
    if (!fonte.verificador->verificar(exe_tmp, motivo)) {
        throw ErroDriver("o chromedriver baixado foi recusado: " + motivo);
    }
#ifndef _WIN32
    // A file created through ofstream has no execute permission, so the owner receives it here and
    // other users get no access.
    fs::permissions(exe_tmp, fs::perms::owner_all, fs::perm_options::replace, ec);
#endif
    // Both names are in the same folder, so this is a plain rename and not a copy between volumes.
    // It replaces a kept driver that failed its check.
    fs::rename(exe_tmp, final, ec);
    if (ec) throw ErroDriver("não foi possível guardar o chromedriver baixado");
    return final;
}

BinariosNavegador obter_binarios(const Configuracoes& c) {
    auto verificador = verificador_da_plataforma();
    // fonte holds only a raw pointer, so verificador must stay alive until the call below returns.
    FonteDriver fonte{c.navegador_host_drivers, PLATAFORMA, cache_drivers_padrao(), verificador.get()};
    return obter_binarios(c, fonte);
}

BinariosNavegador obter_binarios(const Configuracoes& c, const FonteDriver& fonte) {
    BinariosNavegador b;
    b.chrome = chrome_padrao(c);
    std::error_code ec;
    if (b.chrome.empty() || !fs::exists(b.chrome, ec)) {
        throw ErroDriver("Navegador não encontrado: " + caminho_exibido(b.chrome));
    }
    b.versao_chrome = versao_do_chrome(b.chrome);
    if (b.versao_chrome.empty()) throw ErroDriver("Não foi possível ler a versão do navegador " + caminho_exibido(b.chrome));

    const fs::path instalado = chromedriver_padrao(c);
    if (!instalado.empty() && fs::exists(instalado, ec)) {
        b.chromedriver = instalado;
        b.versao_driver = versao_do_driver(instalado);
        // With a verifier, a mismatched installed driver is passed over: browser 156 with driver
        // 155 goes on to the cache. Without one there is no other source, so verificar_versoes is
        // called to throw the error naming both versions.
        if (versao_maior(b.versao_driver) == versao_maior(b.versao_chrome) || !fonte.verificador) {
            verificar_versoes(b.versao_chrome, b.versao_driver);
            return b;
        }
    }
    if (!fonte.verificador) {
        throw ErroDriver("chromedriver não encontrado em " + caminho_exibido(instalado) +
                         ". Instale o pacote chromium-driver (a mesma versão do chromium " + b.versao_chrome + ").");
    }
    // A driver kept from an earlier fetch is checked again before every run.
    fs::path guardado = fonte.cache / b.versao_chrome / NOME_DRIVER;
    std::string motivo;
    // The existence test comes first so that the verifier is not asked about a missing file. A
    // kept driver that fails the check is fetched again. Folders are named by the full browser
    // version, so a browser update leads to a new one.
    if (!(fs::exists(guardado, ec) && fonte.verificador->verificar(guardado, motivo))) {
        guardado = baixar_driver(b.versao_chrome, fonte);
    }
    b.chromedriver = guardado;
    // This runs the driver, so it must stay after the check above. A driver that gives no readable
    // version is refused by the comparison that follows.
    b.versao_driver = versao_do_driver(guardado);
    verificar_versoes(b.versao_chrome, b.versao_driver);
    return b;
}

}  // namespace arbenta::robots
