#pragma once
// The rules the MDF-e tab applies to the events it read: the kind that counts, the portal's
// authorisation date, oldest first, the oldest.
#include "core/consulta/eventos.h"
#include "core/interacao.h"

#include <compare>
#include <optional>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

inline constexpr const char* EVENTO_MDFE_AUTORIZADO_COM_CTE = "MDF-e Autorizado com CT-e";

// A calendar date and time of day (a real one: parse_data_autorizacao checks it).
struct DataHora {
    int ano = 0;
    int mes = 0;
    int dia = 0;
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
    auto operator<=>(const DataHora&) const = default;
};

// The key of an event whose date cannot be read: after every readable date.
inline constexpr DataHora DATA_SEM_LEITURA{2999, 12, 31, 0, 0, 0};

// The events, in their order, whose `evento` holds "MDF-e Autorizado com CT-e" (exact case).
std::vector<EventoMdfe> filtrar_eventos_mdfe_autorizado(const std::vector<EventoMdfe>& eventos);

// The authorisation date as the portal prints it ("05/03/2024 às 14:22:10-03:00"...). The text
// is cleaned (" às ", "às ", " às", "-03:00" and "-02:00" taken out, double blanks halved), then
// read whole as day/month/year with hours, minutes and seconds, with hours and minutes, or
// alone; failing that, the first dd/mm/yyyy inside it gives that day at midnight. Nothing when
// no reading gives a real date; a dd/mm/yyyy that is no real date also logs
// "⚠️ Erro ao parsear data: {texto limpo} - {motivo}".
std::optional<DataHora> parse_data_autorizacao(std::string_view texto, const FuncaoLog& log = {});

// A new list ordered by authorisation date, oldest first; stable, unreadable dates last.
std::vector<EventoMdfe> ordenar_eventos_por_data(const std::vector<EventoMdfe>& eventos, const FuncaoLog& log = {});

// The oldest event (first of the ordered list), logged "⭐ MDF-e MAIS ANTIGO: Data: {data}";
// nothing, and no line, for an empty list.
std::optional<EventoMdfe> obter_mdfe_mais_antigo(const std::vector<EventoMdfe>& eventos, const FuncaoLog& log = {});

}  // namespace arbenta::consulta
