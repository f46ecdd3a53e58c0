/*
 * Reads and builds company records held as ordered JSON, tolerating members that are absent or of
 * another type.
 */
#include "core/empresa.h"

namespace arbenta {

std::string campo(const Empresa& empresa, const char* chave) {
    if (!empresa.is_object()) return {};
    auto it = empresa.find(chave);
    if (it == empresa.end()) return {};
    // Strings go through get because dump would add quotes and escapes.
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    return {};
}

std::string somente_digitos(const std::string& texto) {
    std::string d;
    for (char c : texto) {
        if (c >= '0' && c <= '9') d += c;
    }
    return d;
}

Empresa nova_empresa(const std::string& nome, const std::string& cnpj, const std::string& ie,
                     const std::string& usuario, const std::string& senha) {
    Empresa e = Empresa::object();
    // ordered_json keeps insertion order, so these assignments fix the order of the members.
    e["nome"] = nome;
    e["cnpj"] = cnpj;
    e["ie"] = ie;
    e["usuario"] = usuario;
    e["senha"] = senha;
    return e;
}

}  // namespace arbenta
