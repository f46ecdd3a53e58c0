#pragma once
// The outcome of one consulted key (ResultadoChave) and how the runs read it: what an extraction
// of the detail page becomes, and which of the events found count for the tab.
#include "core/consulta/chave_acesso.h"
#include "core/consulta/eventos.h"
#include "core/consulta/item_lote.h"
#include "core/consulta/perfil.h"
#include "core/consulta/resultado_extracao.h"

#include <string>

namespace arbenta::consulta {

struct ResultadoChave {
    ChaveAcesso chave;                          // the key consulted, unchanged
    std::string status{STATUS_ERRO};            // "ERRO" until the consultation ends otherwise
    std::string mensagem;                       // for the log, the result box and the batch entry
    Eventos eventos;                            // empty unless the status is the found one
};

// "ERRO", no message and an empty event list of the profile's kind.
ResultadoChave resultado_inicial(const PerfilConsulta& perfil, ChaveAcesso chave);

// What the reading of the detail page gives: its events, the found status and the profile's
// message ("{n} MDF-e encontrado(s)." ...); no event, the not-found status; a page that could not
// be read, "ERRO" with the reason (the next batch start consults the key again), never "not found".
ResultadoChave resultado_da_extracao(const PerfilConsulta& perfil, ChaveAcesso chave, const ExtracaoMdfe& extracao);
ResultadoChave resultado_da_extracao(const PerfilConsulta& perfil, ChaveAcesso chave, const ExtracaoCte& extracao);

// The events that count: where the profile keeps only "MDF-e Autorizado com CT-e" (in page order),
// those; otherwise all of them.
Eventos eventos_que_contam(const PerfilConsulta& perfil, const Eventos& eventos);

// A batch entry's result. Where only "MDF-e Autorizado com CT-e" counts, a found result keeps
// those events with the message "{n} MDF-e Autorizado com CT-e", or becomes the not-found status
// with "Nenhum MDF-e Autorizado com CT-e" and no events when none is left. Otherwise unchanged.
ResultadoChave resultado_para_lote(const PerfilConsulta& perfil, ResultadoChave resultado);

}  // namespace arbenta::consulta
