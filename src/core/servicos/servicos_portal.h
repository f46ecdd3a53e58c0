#pragma once
// The services of the utilities tab: the eight service buttons and the eight quick links. Each
// is known by its button's text, which is also what the tab hands to the worker. The table
// gives the page it opens (host role of the [hosts] settings and path), its scheme, whether it
// needs a picked company, and the form the worker fills there.
#include "core/configuracoes.h"

#include <span>
#include <string>
#include <string_view>

namespace arbenta::servicos {

// Which tab action starts the service.
enum class Acionamento {
    Automacao,  // run_auto: the "🛠️ Serviços Vinculados (Automação)" buttons
    Link,       // run_link: the "🔗 Links Rápidos" buttons
};

enum class Esquema { Https, Http };

// What the worker does on the page once it is open.
enum class EtapaFormulario {
    Nenhuma,
    Credenciamento,  // IE (or CNPJ) into the accreditation query
    SenhaSefaz,      // login and password typed, nothing submitted
    CadastroDie,     // IE (or CNPJ) into the register query
    Certidao,        // the certificate of tax standing, its own flow
    LoginPortal,     // the portal's login form, submitted at once
};

struct ServicoPortal {
    std::string_view texto;   // the button's text, exactly
    Acionamento acionamento;
    bool exige_empresa;       // run_auto refuses it without a picked company
    const char* papel_host;   // HOST_... of configuracoes.h
    std::string_view caminho; // path and query, letter case as the portal has it
    Esquema esquema;
    EtapaFormulario etapa;
};

// The sixteen services: the eight of run_auto, then the eight of run_link, each group in the
// order of its buttons (row by row, left to right).
std::span<const ServicoPortal> servicos_portal();

// The service of that text, or nullptr.
const ServicoPortal* servico_por_texto(std::string_view texto);

// The page of a service under these settings: https://host/path (http:// for a loopback host, as
// montar_url does), or http://host/path for the one page that is served over plain HTTP.
std::string url_servico(const ServicoPortal& servico, const Configuracoes& configuracoes);

// True when url (a page the browser shows) lies on the service's configured host, reached over
// the scheme that url_servico gives that host: the company's credentials are typed only there.
bool pagina_do_servico(const std::string& url, const ServicoPortal& servico, const Configuracoes& configuracoes);

// The scheme and host of an address ("https://host:port"), without its path and query.
std::string origem_da_url(const std::string& url);

}  // namespace arbenta::servicos
