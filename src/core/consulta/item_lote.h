#pragma once
// One key of a consultation batch, its status texts and their icons.
#include "core/consulta/chave_acesso.h"
#include "core/consulta/eventos.h"
#include "core/consulta/perfil.h"

#include <string>
#include <string_view>

namespace arbenta::consulta {

// Statuses shared by both tabs; the found and not-found statuses are the profile's
// (status_com, status_sem). Compared exactly, letter case included.
inline constexpr std::string_view STATUS_PENDENTE = "PENDENTE";
inline constexpr std::string_view STATUS_CONSULTANDO = "CONSULTANDO";
inline constexpr std::string_view STATUS_ERRO = "ERRO";

struct ItemLote {
    ChaveAcesso chave;
    std::string status;
    std::string mensagem;  // the last result for this key; empty while pending
    Eventos eventos;       // of the profile's kind; empty until a consultation finds some
};

// An empty event list of the kind the profile's tab consults.
Eventos eventos_vazios(const PerfilConsulta& perfil);

// A pending entry: status "PENDENTE", no message, no events.
ItemLote novo_item_lote(ChaveAcesso chave, const PerfilConsulta& perfil);

// The icons of the batch list: ⏳ pending, 🔎 being consulted, ✅ found, ℹ️ not found, ❌ error.
inline constexpr std::string_view ICONES_STATUS[] = {"⏳", "🔎", "✅", "ℹ️", "❌"};

// The icon of a status; ❌ for "ERRO" and any other text.
std::string_view icone_status(std::string_view status, const PerfilConsulta& perfil);

// True for the entries that a batch run consults: "PENDENTE" and "ERRO".
bool aguarda_consulta(const ItemLote& item);

}  // namespace arbenta::consulta
