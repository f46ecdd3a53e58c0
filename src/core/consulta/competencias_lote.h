#pragma once
// What the reports take from a whole batch: the base key that files the batch under one year and
// month, and the warning about a batch that mixes competences. Both only read the entries' keys.
#include "core/consulta/chave_acesso.h"
#include "core/consulta/item_lote.h"
#include "core/consulta/perfil.h"
#include "core/consulta/registro_log.h"

#include <set>
#include <string>
#include <vector>

namespace arbenta::consulta {

// The first entry's key, cleaned, that has 44 digits (its month is not tested here). Throws
// ErroChave with the profile's message when no entry qualifies.
ChaveAcesso obter_chave_base_relatorio(const std::vector<ItemLote>& lote, const PerfilConsulta& perfil);

// The distinct competences of the 44-digit keys, sorted as plain text (an entry whose competence
// does not decode is skipped). Where the profile warns, more than one competence logs
// "⚠️ Atenção: ...", "📌 Competências encontradas: a, b" and "📁 O relatório será salvo ...".
// Never throws.
std::set<std::string> verificar_competencias_do_lote(const std::vector<ItemLote>& lote, const PerfilConsulta& perfil,
                                                     const RegistroLog& log);

}  // namespace arbenta::consulta
