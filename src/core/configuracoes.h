#pragma once
// Settings of the installation: Config/arbenta.ini under BASE_DIR, read once at start.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace arbenta {

// Host roles of the state portals and the federal page.
inline constexpr const char* HOST_NFE = "nfe";
inline constexpr const char* HOST_EFISCALIZACAO = "efiscalizacao";
inline constexpr const char* HOST_SERVICOS = "servicos";
inline constexpr const char* HOST_CADASTRO = "cadastro";
inline constexpr const char* HOST_SISTEMASWEB = "sistemasweb";
inline constexpr const char* HOST_SITE = "site";
inline constexpr const char* HOST_LEGISLACAO = "legislacao";
inline constexpr const char* HOST_FEDERAL = "federal";

struct Configuracoes {
    // [store] key: the Fernet key of the company store. Never printed or logged.
    std::string chave_loja;
    // False when [store] key is present but is not a valid Fernet key: nothing is loaded
    // and every save is refused.
    bool chave_loja_valida = false;
    // True when start-up drew a fresh key because the setting was absent.
    bool chave_loja_gerada = false;
    // [legacy] key_material_1 / key_material_2 (empty: not set, skipped).
    std::string legado_material_1;
    std::string legado_material_2;
    // [legacy] root.
    std::filesystem::path legado_raiz;
    // [support] email / phone (empty when unset).
    std::string suporte_email;
    std::string suporte_telefone;
    // [hosts] role -> bare host name (with an optional port).
    std::map<std::string, std::string> hosts;
    // [browser] chrome / chromedriver (empty: the platform's usual places).
    std::string navegador_chrome;
    std::string navegador_chromedriver;
    // [browser] driver_host: host of the browser maker's driver distribution (Windows only).
    std::string navegador_host_drivers = "storage.googleapis.com";
    // Problems found while reading (invalid host values etc.), one line each, no secrets.
    std::vector<std::string> avisos;

    // The host of a role; the default when unset or invalid.
    std::string host(const std::string& papel) const;
};

// Default values.
std::filesystem::path legado_raiz_padrao();
const std::map<std::string, std::string>& hosts_padrao();

// True for a bare host name with an optional ":port" ("nfe.sefaz.ba.gov.br", "127.0.0.1:8080",
// "[::1]:99"): no scheme, path, query, user part or blanks.
bool host_valido(const std::string& host);
// True for 127.0.0.1, localhost and [::1] (with or without a port).
bool host_loopback(const std::string& host);
// "https://" + host + caminho; "http://" for a loopback host (no certificate exists for it).
// caminho must start with "/".
std::string montar_url(const std::string& host, const std::string& caminho);
// The same with an explicit scheme (the one plain-HTTP page keeps its own).
std::string montar_url_http(const std::string& host, const std::string& caminho);
// True when the address lies on the host as montar_url builds its addresses: the same scheme
// (https; http for a loopback host), no user part, and that very host and port (letters in any
// case; the scheme's default port may be written out). False for an empty or invalid host.
bool endereco_no_host(const std::string& url, const std::string& host);

// The settings file cannot take the fresh key: a malformed line (named with its number) or a
// failed write. The text holds no secret.
class ErroConfiguracoes : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the settings file. When [store] key is absent, draws a fresh key and writes it into the
// file: the line "key=..." goes right under the [store] header (the section is added at the end
// when there is none), every other byte stays as it was, and the file is replaced in one step,
// readable by the user only. Throws ErroConfiguracoes when the file has a malformed line (a
// section header without its closing "]") or cannot be written; the file is then unchanged.
Configuracoes carregar_configuracoes(const std::filesystem::path& arquivo);

// The settings of this run: what carregar_configuracoes read at start, or defaults. Each call
// hands out the current snapshot, which never changes afterwards: a worker keeps the one it
// started with, whatever is installed later.
std::shared_ptr<const Configuracoes> configuracoes();
// Installs new settings for later readers (start-up, before any worker; tests).
void definir_configuracoes(const Configuracoes& c);

// Restricts a file to its owner (POSIX 0600; on Windows the user's profile ACLs apply).
void restringir_ao_usuario(const std::filesystem::path& arquivo);

}  // namespace arbenta
