#pragma once
// The result box of a single-key run: the documents found, the not-found text or the failure,
// and the MDF-e tab's answer to a typed Bahia key. Lines joined by "\n".
#include "core/consulta/chave_acesso.h"
#include "core/consulta/perfil.h"
#include "core/consulta/resultado_chave.h"
#include "core/interacao.h"

#include <string>

namespace arbenta::consulta {

// The rules of the log and the result box: 50 characters.
inline constexpr std::string_view REGUA_IGUAL = "==================================================";
inline constexpr std::string_view REGUA_TRACO = "--------------------------------------------------";

// Found, by the kind of its events:
// - MDF-e: the heading block, then the events "MDF-e Autorizado com CT-e" oldest first with their
//   cleaned dates, the oldest once more, and how many other MDF-e rows were left out; without any
//   such event, one line saying so. Dates that cannot be read are logged by the ordering.
// - CT-e: the heading, then one block per CT-e (number, key, protocol, date, issuer when known).
// Not found and "ERRO": the profile's texts with the key and the message.
std::string texto_resultado_individual(const PerfilConsulta& perfil, const ResultadoChave& resultado,
                                       const FuncaoLog& log = {});

// The MDF-e tab's result box for a typed Bahia key (texto_bahia with the key's state, year, month).
std::string texto_chave_bahia(const PerfilConsulta& perfil, const ChaveAcesso& chave, const DadosCompetencia& dados);

}  // namespace arbenta::consulta
