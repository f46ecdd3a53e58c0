#pragma once
// Access keys for the consultation tests.
#include "core/consulta/perfil.h"

#include <string>

namespace arbenta::consulta::teste {

// A 44-digit key: state, year and month (six digits, "352407"), a fixed issuer, model 55,
// series 001, the document number as digits 26-34, and a fixed tail.
inline std::string chave(const std::string& uf_ano_mes, int numero = 1) {
    std::string n = std::to_string(numero);
    n.insert(0, 9 - n.size(), '0');
    return uf_ano_mes + "12345678000190" + "55" + "001" + n + "1" + "00000001" + "9";
}

// "3524 0712 ...": the key in groups of four joined by the separator.
inline std::string em_grupos(const std::string& k, const std::string& separador) {
    std::string s;
    for (std::size_t i = 0; i < k.size(); i += 4) s += (i ? separador : "") + k.substr(i, 4);
    return s;
}

// Both profiles, for tables that run over the two tabs.
inline const PerfilConsulta* const PERFIS[] = {&PERFIL_MDFE, &PERFIL_CTE};

inline const char* nome_perfil(const PerfilConsulta& p) { return p.perfil == Perfil::Mdfe ? "MDF-e" : "CT-e"; }

}  // namespace arbenta::consulta::teste
