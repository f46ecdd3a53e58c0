/*
 * Keeps the fixed table of portal services and answers questions about it: which service a
 * button's text means, what address it opens, and whether a page lies on its host. The table names
 * a host role, not a host; url_servico and pagina_do_servico both resolve that role through the
 * settings passed in, so the address opened and the host checked agree when given the same
 * settings. origem_da_url works on the address text alone.
 */
#include "core/servicos/servicos_portal.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace arbenta::servicos {

namespace {

using enum Acionamento;
using enum Esquema;
using enum EtapaFormulario;

// The order here is the order servicos_portal hands out, and the first field is the lookup key, so
// it must match the button's text. The array's size is fixed: with fewer entries than declared,
// the rest would be empty services with a null host role.
constexpr std::array<ServicoPortal, 16> SERVICOS{{
    {"Consulta Credenciamento", Automacao, true, HOST_CADASTRO, "/scripts/antc/fra_consulta.asp", Https, Credenciamento},
    {"Senha SEFAZ", Automacao, true, HOST_SERVICOS, "/sistemas/pinse/Internet/ssl/aslib/login", Https, SenhaSefaz},
    {"Cadastro DIE", Automacao, true, HOST_CADASTRO, "/scripts/cadastro/cadastroBa/consultaBa.asp", Https, CadastroDie},
    {"Certidão Estadual", Automacao, true, HOST_SERVICOS, "/sistemas/DSCRE/Modulos/Publico/EmissaoCertidao.aspx", Https,
     Certidao},
    {"SPED ICMS/IPI", Automacao, true, HOST_SISTEMASWEB, "/sistemas/EFDW/SSL/ASLibrary/Login?ReturnUrl=%2fsistemas%2fEFDW",
     Https, LoginPortal},
    {"Débitos Tributários", Automacao, true, HOST_SERVICOS,
     "/sistemas/DSCRE/SSL/ASLibrary/Login?ReturnUrl=%2fsistemas%2fDSCRE%2fModulos%2fRestrito%2fExtratoDebito.aspx", Https,
     LoginPortal},
    {"Consultar PAF", Automacao, false, HOST_SERVICOS, "/sistemas/DSCRE/Modulos/Publico/ConsultaDebitos.aspx", Https, Nenhuma},
    {"Consulta Sócio/Responsável", Automacao, false, HOST_CADASTRO, "/scripts/cadastro/socio/socio.asp", Https, Nenhuma},
    {"Site SEFAZ", Link, false, HOST_SITE, "/", Https, Nenhuma},
    {"RICMS 2012", Link, false, HOST_LEGISLACAO,
     "/DITRI/normas_complementares/decretos/decreto_2012_13780_ricms_texto_2021.pdf", Http, Nenhuma},
    {"ANEXO I", Link, false, HOST_LEGISLACAO,
     "/DITRI/normas_complementares/decretos/decreto_2012_13780_ricms_anexo_1_vigente_2026.pdf", Https, Nenhuma},
    {"Consulta NF-e", Link, false, HOST_NFE, "/servicos/nfenc/Modulos/Geral/NFENC_consulta_chave_acesso.aspx", Https, Nenhuma},
    {"Consulta NFC-e", Link, false, HOST_NFE, "/servicos/nfce/Modulos/Geral/NFCEC_consulta_chave_acesso.aspx", Https, Nenhuma},
    {"Consulta NF3-e", Link, false, HOST_NFE, "/servicos/nfenc/Modulos/Geral/Nf3e/NFENC_consulta_chave_acesso_nf3e.aspx",
     Https, Nenhuma},
    {"Consulta CT-e", Link, false, HOST_NFE, "/servicos/nfenc/Modulos/Geral/CTe/NFENC_consulta_chave_acesso_cte.aspx", Https,
     Nenhuma},
    {"Programas SPED", Link, false, HOST_FEDERAL, "/receitafederal/pt-br/centrais-de-conteudo/download/sped", Https, Nenhuma},
}};

}  // namespace

std::span<const ServicoPortal> servicos_portal() { return SERVICOS; }

// Compares byte for byte, so case and accents count. The pointer leads into the constant table: it
// stays valid for the whole run and the caller must not free it.
const ServicoPortal* servico_por_texto(std::string_view texto) {
    for (const ServicoPortal& s : SERVICOS) {
        if (s.texto == texto) return &s;
    }
    return nullptr;
}

std::string url_servico(const ServicoPortal& servico, const Configuracoes& configuracoes) {
    const std::string host = configuracoes.host(servico.papel_host);
    // The path goes on whole, with its query and percent-encoded parts as written in the table.
    const std::string caminho(servico.caminho);
    return servico.esquema == Http ? montar_url_http(host, caminho) : montar_url(host, caminho);
}

namespace {

struct PartesUrl {
    std::string esquema;
    std::string autoridade;  // host[:port], with any user part
};

PartesUrl partes(const std::string& url) {
    PartesUrl p;
    const auto sep = url.find("://");
    if (sep == std::string::npos) return p;
    p.esquema = url.substr(0, sep);
    const auto inicio = sep + 3;
    // A query or fragment may follow the host with no slash between, so any of the three ends the
    // authority; with none, it runs to the end.
    const auto fim = url.find_first_of("/?#", inicio);
    p.autoridade = url.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    return p;
}

}  // namespace

bool pagina_do_servico(const std::string& url, const ServicoPortal& servico, const Configuracoes& configuracoes) {
    // The path plays no part, so services that share a host role get the same answer for the same
    // address.
    return endereco_no_host(url, configuracoes.host(servico.papel_host));
}

std::string origem_da_url(const std::string& url) {
    const PartesUrl p = partes(url);
    // Without a scheme, what precedes the first delimiter is returned: "h/a" gives "h", and
    // "about:blank" comes back whole.
    if (p.esquema.empty()) return url.substr(0, url.find_first_of("/?#"));
    return p.esquema + "://" + p.autoridade;
}

}  // namespace arbenta::servicos
