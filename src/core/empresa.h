#pragma once
// A company of the register: a JSON object whose members keep their order. The register writes
// nome, cnpj, ie, usuario, senha; records imported from a previous installation may lack keys or
// carry others, and are kept as they came.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace arbenta {

using Empresa = nlohmann::ordered_json;
using ListaEmpresas = std::vector<Empresa>;

// A member as text: a string as it is, a number or boolean as its JSON text, anything else
// (missing, null, array, object, or a record that is not an object) as "". Never throws.
std::string campo(const Empresa& empresa, const char* chave);

// The digits of a text (every other character dropped).
std::string somente_digitos(const std::string& texto);

// A register record with the five keys in order.
Empresa nova_empresa(const std::string& nome, const std::string& cnpj, const std::string& ie,
                     const std::string& usuario, const std::string& senha);

}  // namespace arbenta
