#pragma once
// What the robot and tab tests share: the two companies of the register they pick from, and the
// settings that point portal roles at a mock portal.
#include "core/configuracoes.h"
#include "core/empresa.h"

#include <map>
#include <string>

namespace arbenta::teste {

// ACME LTDA (CNPJ 12.345.678/0001-90, IE 111, login acme_user / acme_pass).
inline Empresa empresa_acme() { return nova_empresa("ACME LTDA", "12.345.678/0001-90", "111", "acme_user", "acme_pass"); }
// Beta Comércio (CNPJ 98765432000199 without punctuation, no IE, login beta_user / beta_pass).
inline Empresa empresa_beta() { return nova_empresa("Beta Comércio", "98765432000199", "", "beta_user", "beta_pass"); }
// The two, ACME first.
inline ListaEmpresas duas_empresas() { return {empresa_acme(), empresa_beta()}; }

// The default hosts, with the given roles at the given hosts (a mock portal's "127.0.0.1:port").
inline Configuracoes configuracoes_com_hosts(const std::map<std::string, std::string>& hosts) {
    Configuracoes c;
    c.hosts = hosts_padrao();
    for (const auto& [papel, host] : hosts) c.hosts[papel] = host;
    return c;
}

}  // namespace arbenta::teste
