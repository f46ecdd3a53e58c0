// The services table of the utilities tab: the page each service opens under the settings.
#include "core/servicos/servicos_portal.h"

#include <gtest/gtest.h>

#include <string>

using namespace arbenta;
using servicos::Acionamento;
using servicos::EtapaFormulario;

namespace {

// One row of the expected table. A row is compared field by field with the service at the same
// index of servicos_portal(), so its position counts as much as its content.
struct Esperado {
    const char* texto;
    Acionamento acionamento;
    // In these rows true comes only with Automacao and a form step, and false only with
    // EtapaFormulario::Nenhuma, so the two fields change together.
    bool exige_empresa;
    EtapaFormulario etapa;
    // The whole address, scheme included, because the scheme belongs to the service: "RICMS 2012"
    // is the one row under http, the others are under https.
    const char* url;  // under the default hosts
};

// The order is part of the check. A service added, removed or moved in the program's table needs
// the same change here, at the same position. The two LoginPortal rows share the form step but not
// the host, and each ReturnUrl names the page that follows its login.
const Esperado ESPERADOS[] = {
    {"Consulta Credenciamento", Acionamento::Automacao, true, EtapaFormulario::Credenciamento,
     "https://www.sefaz.ba.gov.br/scripts/antc/fra_consulta.asp"},
    {"Senha SEFAZ", Acionamento::Automacao, true, EtapaFormulario::SenhaSefaz,
     "https://servicos.sefaz.ba.gov.br/sistemas/pinse/Internet/ssl/aslib/login"},
    {"Cadastro DIE", Acionamento::Automacao, true, EtapaFormulario::CadastroDie,
     "https://www.sefaz.ba.gov.br/scripts/cadastro/cadastroBa/consultaBa.asp"},
    {"Certidão Estadual", Acionamento::Automacao, true, EtapaFormulario::Certidao,
     "https://servicos.sefaz.ba.gov.br/sistemas/DSCRE/Modulos/Publico/EmissaoCertidao.aspx"},
    {"SPED ICMS/IPI", Acionamento::Automacao, true, EtapaFormulario::LoginPortal,
     "https://sistemasweb.sefaz.ba.gov.br/sistemas/EFDW/SSL/ASLibrary/Login?ReturnUrl=%2fsistemas%2fEFDW"},
    {"Débitos Tributários", Acionamento::Automacao, true, EtapaFormulario::LoginPortal,
     "https://servicos.sefaz.ba.gov.br/sistemas/DSCRE/SSL/ASLibrary/"
     "Login?ReturnUrl=%2fsistemas%2fDSCRE%2fModulos%2fRestrito%2fExtratoDebito.aspx"},
    {"Consultar PAF", Acionamento::Automacao, false, EtapaFormulario::Nenhuma,
     "https://servicos.sefaz.ba.gov.br/sistemas/DSCRE/Modulos/Publico/ConsultaDebitos.aspx"},
    {"Consulta Sócio/Responsável", Acionamento::Automacao, false, EtapaFormulario::Nenhuma,
     "https://www.sefaz.ba.gov.br/scripts/cadastro/socio/socio.asp"},
    {"Site SEFAZ", Acionamento::Link, false, EtapaFormulario::Nenhuma, "https://www.sefaz.ba.gov.br/"},
    {"RICMS 2012", Acionamento::Link, false, EtapaFormulario::Nenhuma,
     "http://www.sefaz.ba.gov.br/DITRI/normas_complementares/decretos/decreto_2012_13780_ricms_texto_2021.pdf"},
    {"ANEXO I", Acionamento::Link, false, EtapaFormulario::Nenhuma,
     "https://www.sefaz.ba.gov.br/DITRI/normas_complementares/decretos/decreto_2012_13780_ricms_anexo_1_vigente_2026.pdf"},
    {"Consulta NF-e", Acionamento::Link, false, EtapaFormulario::Nenhuma,
     "https://nfe.sefaz.ba.gov.br/servicos/nfenc/Modulos/Geral/NFENC_consulta_chave_acesso.aspx"},
    {"Consulta NFC-e", Acionamento::Link, false, EtapaFormulario::Nenhuma,
     "https://nfe.sefaz.ba.gov.br/servicos/nfce/Modulos/Geral/NFCEC_consulta_chave_acesso.aspx"},
    {"Consulta NF3-e", Acionamento::Link, false, EtapaFormulario::Nenhuma,
     "https://nfe.sefaz.ba.gov.br/servicos/nfenc/Modulos/Geral/Nf3e/NFENC_consulta_chave_acesso_nf3e.aspx"},
    {"Consulta CT-e", Acionamento::Link, false, EtapaFormulario::Nenhuma,
     "https://nfe.sefaz.ba.gov.br/servicos/nfenc/Modulos/Geral/CTe/NFENC_consulta_chave_acesso_cte.aspx"},
    {"Programas SPED", Acionamento::Link, false, EtapaFormulario::Nenhuma,
     "https://www.gov.br/receitafederal/pt-br/centrais-de-conteudo/download/sped"},
};

// Replaces the whole host map, so a role left out of the argument has no setting at all and takes
// its default host.
Configuracoes com_hosts(const std::map<std::string, std::string>& hosts) {
    Configuracoes c;
    c.hosts = hosts;
    return c;
}

}  // namespace

// Every service in button order, with its page under the default hosts (the settings left
// unset fall back to them).
TEST(ServicosPortal, TabelaEUrlsComOsHostsPadrao) {
    const Configuracoes padrao;
    // This has to be a view of lasting storage, not a container: auto would copy a container, and
    // the address check at the end of the loop would then compare pointers into two different
    // tables.
    const auto tabela = servicos::servicos_portal();
    // ASSERT rather than EXPECT, because the loop runs over tabela and indexes ESPERADOS with the
    // same i. With a longer tabela it would read past the end of the array.
    ASSERT_EQ(tabela.size(), std::size(ESPERADOS));
    for (size_t i = 0; i < tabela.size(); ++i) {
        const Esperado& e = ESPERADOS[i];
        // Adds the service's text to a failure inside the loop, which would otherwise show only
        // the two values that differ.
        SCOPED_TRACE(e.texto);
        EXPECT_EQ(tabela[i].texto, e.texto);
        EXPECT_EQ(tabela[i].acionamento, e.acionamento);
        EXPECT_EQ(tabela[i].exige_empresa, e.exige_empresa);
        EXPECT_EQ(tabela[i].etapa, e.etapa);
        EXPECT_EQ(servicos::url_servico(tabela[i], padrao), e.url);
        // Compares addresses, not contents: the lookup must return the table's own entry. It also
        // keeps the texts unique, since one text returns one pointer, which cannot equal the
        // entries of two rows.
        EXPECT_EQ(servicos::servico_por_texto(e.texto), &tabela[i]);
    }
}

// Each role takes its own setting: two roles that share a default host stay apart.
TEST(ServicosPortal, CadaPapelUsaOSeuHost) {
    // Every role set here has a different host, so a service that read another role's setting
    // would show a wrong address. One of them carries a port, to check that it reaches the address
    // too.
    const Configuracoes c = com_hosts({{HOST_CADASTRO, "cadastro.exemplo"}, {HOST_SITE, "site.exemplo"},
                                       {HOST_LEGISLACAO, "leis.exemplo:8443"}, {HOST_FEDERAL, "federal.exemplo"},
                                       {HOST_SERVICOS, "servicos.exemplo"}, {HOST_SISTEMASWEB, "web.exemplo"},
                                       {HOST_NFE, "nfe.exemplo"}});
    // The text must be spelt exactly as in the table: the lookup returns null for an unknown one,
    // and the result is dereferenced here without a check.
    auto url = [&](const char* texto) { return servicos::url_servico(*servicos::servico_por_texto(texto), c); };
    EXPECT_EQ(url("Cadastro DIE"), "https://cadastro.exemplo/scripts/cadastro/cadastroBa/consultaBa.asp");
    EXPECT_EQ(url("Site SEFAZ"), "https://site.exemplo/");
    EXPECT_EQ(url("ANEXO I"),
              "https://leis.exemplo:8443/DITRI/normas_complementares/decretos/decreto_2012_13780_ricms_anexo_1_vigente_2026.pdf");
    // Same host setting as "ANEXO I" above, yet http instead of https: the setting gives host and
    // port, while the service keeps its own scheme when the host is not a local one.
    EXPECT_EQ(url("RICMS 2012"),
              "http://leis.exemplo:8443/DITRI/normas_complementares/decretos/decreto_2012_13780_ricms_texto_2021.pdf");
    EXPECT_EQ(url("Programas SPED"), "https://federal.exemplo/receitafederal/pt-br/centrais-de-conteudo/download/sped");
    EXPECT_EQ(url("Senha SEFAZ"), "https://servicos.exemplo/sistemas/pinse/Internet/ssl/aslib/login");
    // ReturnUrl holds only a path, so a change of host leaves the query as it is.
    EXPECT_EQ(url("SPED ICMS/IPI"), "https://web.exemplo/sistemas/EFDW/SSL/ASLibrary/Login?ReturnUrl=%2fsistemas%2fEFDW");
    EXPECT_EQ(url("Consulta CT-e"), "https://nfe.exemplo/servicos/nfenc/Modulos/Geral/CTe/NFENC_consulta_chave_acesso_cte.aspx");
}

// A loopback host (the mock portal) is reached over plain HTTP, whatever the service's scheme;
// an invalid setting falls back to the default host over HTTPS.
TEST(ServicosPortal, HostLocalUsaHttpEHostInvalidoVoltaAoPadrao) {
    std::map<std::string, std::string> hosts;
    // Collects the roles from the table itself, so a new role is covered without a change here.
    // Services that share a role just write the same entry again.
    for (const auto& s : servicos::servicos_portal()) hosts[s.papel_host] = "127.0.0.1:8123";
    const Configuracoes local = com_hosts(hosts);
    for (const auto& s : servicos::servicos_portal()) {
        SCOPED_TRACE(std::string(s.texto));
        EXPECT_EQ(servicos::url_servico(s, local), "http://127.0.0.1:8123" + std::string(s.caminho));
    }
    // Not valid as a host because it is a whole address, with scheme and path. The result must be
    // the default address, with no piece of the setting in it.
    const Configuracoes invalido = com_hosts({{HOST_NFE, "https://mau.exemplo/x"}});
    EXPECT_EQ(servicos::url_servico(*servicos::servico_por_texto("Consulta NF-e"), invalido),
              "https://nfe.sefaz.ba.gov.br/servicos/nfenc/Modulos/Geral/NFENC_consulta_chave_acesso.aspx");
}

// The lookup is exact, and a miss gives null. After the empty text, each case differs from a real
// service in one respect: letter case, a trailing space, a missing accent.
TEST(ServicosPortal, TextoDesconhecidoOuComOutraGrafia) {
    EXPECT_EQ(servicos::servico_por_texto(""), nullptr);
    EXPECT_EQ(servicos::servico_por_texto("consulta nf-e"), nullptr);
    EXPECT_EQ(servicos::servico_por_texto("Consulta NF-e "), nullptr);
    EXPECT_EQ(servicos::servico_por_texto("Certidao Estadual"), nullptr);
}

// Credentials go only into a page of the service's own host, over the scheme the program uses
// for it.
TEST(ServicosPortal, PaginaDoServicoSoNoHostConfigurado) {
    // One ordinary host and one loopback host with a port, so the same settings cover a service
    // expected under https and one expected under http.
    const Configuracoes c = com_hosts({{HOST_SERVICOS, "servicos.exemplo"}, {HOST_SISTEMASWEB, "127.0.0.1:8123"}});
    const auto& senha = *servicos::servico_por_texto("Senha SEFAZ");
    const auto& sped = *servicos::servico_por_texto("SPED ICMS/IPI");
    struct Caso {
        const servicos::ServicoPortal* servico;
        const char* url;
        bool aceita;
    };
    // What has to match is scheme, host and port together. Letter case in the host, the path and
    // the query do not matter. The configured name does not count as the start of a longer host
    // name, inside a query, or before an "@", where it is user information and the real host
    // follows. Port 8124 does not match 8123, and the last row shows that a default host is no
    // longer accepted once its role has another setting.
    const Caso casos[] = {
        {&senha, "https://servicos.exemplo/sistemas/pinse/Internet/ssl/aslib/login", true},
        {&senha, "https://SERVICOS.exemplo/outra/pagina?x=1", true},
        {&senha, "http://servicos.exemplo/sistemas/pinse/Internet/ssl/aslib/login", false},  // downgraded
        {&senha, "https://servicos.exemplo.mau.exemplo/login", false},
        {&senha, "https://mau.exemplo/?volta=https://servicos.exemplo/", false},
        {&senha, "https://servicos.exemplo@mau.exemplo/", false},
        {&senha, "https://servicos.exemplo:8443/login", false},
        {&senha, "about:blank", false},
        {&senha, "", false},
        {&sped, "http://127.0.0.1:8123/sistemas/EFDW/SSL/ASLibrary/Login?ReturnUrl=%2fsistemas%2fEFDW", true},
        {&sped, "http://127.0.0.1:8124/sistemas/EFDW/SSL/ASLibrary/Login", false},
        {&sped, "https://sistemasweb.sefaz.ba.gov.br/sistemas/EFDW/SSL/ASLibrary/Login", false},
    };
    for (const Caso& k : casos) {
        EXPECT_EQ(servicos::pagina_do_servico(k.url, *k.servico, c), k.aceita) << k.url;
    }
    // The origin keeps scheme, host and port and drops path and query, so a value such as senha=x
    // does not appear in it. An address without a host part, as in the next check, comes back
    // whole.
    EXPECT_EQ(servicos::origem_da_url("https://mau.exemplo:99/caminho?senha=x"), "https://mau.exemplo:99");
    EXPECT_EQ(servicos::origem_da_url("about:blank"), "about:blank");
}
