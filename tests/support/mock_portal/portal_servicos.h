#pragma once
// The pages that the utilities tab opens, one ServidorHttp per host role (each role on its own
// loopback port, as the [hosts] settings name them): the accreditation query (in frames or not,
// with or without an "Exibir" button), the password form, the register query, the two portal
// logins, the certificate of tax standing with its PDF, and the plain pages and PDFs of the other
// services and quick links. Every form page reports each field as it is typed (so that a test
// sees what was filled even when nothing is submitted), and every submission is recorded. Every
// route is served by every server, so a request that reached the wrong host shows in its records.
#include "servidor_http.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace arbenta::teste {

enum class FramesCredenciamento {
    Topo,      // a frameset whose second frame, named "topo", holds the query
    Primeiro,  // unnamed frames, the query in the first
    Nenhum,    // the query in the page itself
};

// One GET of a role's path answered with a redirect elsewhere (another host's page).
struct Redirecionamento {
    std::string papel;
    std::string caminho;
    std::string destino;  // an absolute address
};

struct ConfigServicos {
    FramesCredenciamento frames = FramesCredenciamento::Topo;
    bool exibir = true;  // the accreditation query has an "Exibir" button (else "Consultar")
    // What every form field holds when its page opens (the robot empties the fields first).
    std::string texto_previo = "antigo";
    std::vector<Redirecionamento> redirecionamentos;
    // The PDF that the certificate's print button sends; an empty name: a page, no PDF.
    std::string nome_certidao = "certidao.pdf";
    std::string bytes_certidao;  // empty: a small PDF of its own
    bool certidao_vazia = false;   // the print button sends a file of no bytes
    int pedacos_certidao = 1;
    std::chrono::milliseconds pausa_certidao{0};
};

struct EnvioRecebido {
    std::string papel;
    std::string caminho;
    std::map<std::string, std::string> campos;  // the query or the form body, decoded
};

class PortalServicos {
public:
    // porta_base 0: every role on a free port; otherwise the roles on porta_base, +1, ... in the
    // order of papeis(). nfe: a server that already serves the NF-e portal (its pages are added
    // to it); null: one of its own.
    explicit PortalServicos(int porta_base = 0, ServidorHttp* nfe = nullptr);
    ~PortalServicos();
    PortalServicos(const PortalServicos&) = delete;
    PortalServicos& operator=(const PortalServicos&) = delete;

    // The roles served, in port order.
    static const std::vector<std::string>& papeis();
    // Role -> "127.0.0.1:PORT", for the settings' [hosts].
    std::map<std::string, std::string> hosts() const;
    ServidorHttp& servidor(const std::string& papel);

    // New settings; also forgets what was received so far (the servers' own records stay).
    void configurar(const ConfigServicos& c);
    ConfigServicos config() const;

    std::vector<EnvioRecebido> envios() const;
    // The last value a page reported for a field of this role, as it was being typed.
    std::optional<std::string> campo(const std::string& papel, const std::string& nome) const;
    int certidoes_enviadas() const;
    // The bytes the certificate's print button sends under the current settings.
    std::string bytes_certidao() const;

private:
    void instalar(const std::string& papel, ServidorHttp& s);
    RespostaHttp atender(const std::string& papel, const RequisicaoHttp& r);
    void registrar_envio(const std::string& papel, const RequisicaoHttp& r);

    std::vector<std::unique_ptr<ServidorHttp>> proprios_;
    std::map<std::string, ServidorHttp*> servidores_;
    mutable std::mutex mutex_;
    ConfigServicos config_;
    std::vector<EnvioRecebido> envios_;
    // (role, field) -> (order stamp, value)
    std::map<std::pair<std::string, std::string>, std::pair<long long, std::string>> campos_;
    int certidoes_ = 0;
};

}  // namespace arbenta::teste
