#pragma once
// What a consultation finds for one NF-e key: the MDF-e event rows of its detail page, or the
// authorised CT-e that its detail page links to. Records are plain texts as the portal prints
// them, never changed once made.
#include <string>
#include <variant>
#include <vector>

namespace arbenta::consulta {

// One event row of the NF-e detail page (MDF-e tab).
struct EventoMdfe {
    std::string evento;     // the row's first data cell, or the whole row's text when that is empty
    std::string protocolo;  // the second data cell, empty when missing
    std::string data;       // the third data cell: the authorisation date as printed
};

// The fields read from one CT-e detail page; each empty when the page does not give it.
struct InfoCte {
    std::string chave_cte;
    std::string data;
    std::string emitente;
    std::string cnpj_emitente;
    std::string ie_emitente;
    std::string modal;
};

// The authorised CT-e of one NF-e (CT-e tab); a key has at most one.
struct EventoCte {
    std::string evento;     // always "CT-e Autorizado (610600)"
    std::string protocolo;  // the protocol number of the NF-e page's link
    std::string data;
    std::string chave_cte;
    std::string emitente;
    std::string cnpj_emitente;
    std::string ie_emitente;
    std::string modal;
};

inline constexpr const char* EVENTO_CTE_AUTORIZADO = "CT-e Autorizado (610600)";

EventoCte montar_evento_cte(const std::string& protocolo, const InfoCte& info);

// The events of one key, of the kind its tab consults.
using Eventos = std::variant<std::vector<EventoMdfe>, std::vector<EventoCte>>;

// The events of that kind; empty when the list holds the other kind.
const std::vector<EventoMdfe>& eventos_mdfe(const Eventos& eventos);
const std::vector<EventoCte>& eventos_cte(const Eventos& eventos);
// Number of events, whatever their kind.
std::size_t quantidade_eventos(const Eventos& eventos);

}  // namespace arbenta::consulta
