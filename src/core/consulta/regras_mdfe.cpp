/*
 * Turns the free-text authorisation dates of portal events into comparable values, and uses them
 * to order the events and find the earliest. A date text is first cleaned, then tried against
 * whole-text shapes built from small readers that share one moving position, and last searched for
 * a bare date. Sorting relies on that parsing, and the search for the oldest event relies on the
 * sorting. Filtering stands apart: neither sorting nor the search applies it, so a caller wanting
 * only authorised events filters first. No state is kept between calls.
 */
#include "core/consulta/regras_mdfe.h"

#include "core/texto.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace arbenta::consulta {

namespace {

// One pass from left to right; inserted text is not searched again, so three blanks replaced
// pairwise leave two. `de` must not be empty, or the position would never advance.
void substituir_todos(std::string& s, std::string_view de, std::string_view para) {
    std::string r;
    r.reserve(s.size());
    std::size_t i = 0;
    while (true) {
        const std::size_t achado = s.find(de, i);
        if (achado == std::string::npos) break;
        r.append(s, i, achado - i);
        r.append(para);
        i = achado + de.size();
    }
    r.append(s, i, std::string::npos);
    s = std::move(r);
}

// The two offsets are dropped, not applied, so the clock time stays as written: "05/03/2024 às
// 14:07:09-03:00" gives "05/03/2024 14:07:09". Any other offset stays and makes the whole-text
// shapes fail.
std::string limpar_data(std::string_view texto) {
    std::string s = aparar(texto);
    substituir_todos(s, " às ", " ");
    substituir_todos(s, "às ", "");
    substituir_todos(s, " às", "");
    substituir_todos(s, "-03:00", "");
    substituir_todos(s, "-02:00", "");
    substituir_todos(s, "  ", " ");
    return aparar(s);
}

bool digito(char c) { return c >= '0' && c <= '9'; }

// Reads between `minimo` and `maximo` ASCII digits at s[i].
bool ler_numero(std::string_view s, std::size_t& i, std::size_t minimo, std::size_t maximo, int& valor) {
    std::size_t n = 0;
    valor = 0;
    // Stops at `maximo` even if more digits follow; the caller's next literal then rejects them,
    // as in "123/". On failure `i` may already have moved.
    while (i < s.size() && n < maximo && digito(s[i])) {
        valor = valor * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    return n >= minimo;
}

bool ler_literal(std::string_view s, std::size_t& i, char c) {
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
}

// One or more white-space characters (any Unicode blank).
bool ler_brancos(std::string_view s, std::size_t& i) {
    const std::size_t fim = fim_dos_brancos(s, i);
    const bool algum = fim > i;
    i = fim;
    return algum;
}

// The reason a date is not a real one, or "" when it is.
std::string motivo_data_invalida(int ano, int mes, int dia) {
    // Needed on its own because the calendar type accepts year 0, which "0000" would give.
    if (ano < 1) return "ano " + std::to_string(ano) + " fora do intervalo";
    if (mes < 1 || mes > 12) return "mês deve estar entre 1 e 12";
    const std::chrono::year_month_day d{std::chrono::year{ano}, std::chrono::month{static_cast<unsigned>(mes)},
                                        std::chrono::day{static_cast<unsigned>(dia)}};
    if (!d.ok()) return "dia fora do intervalo do mês";
    return {};
}

// The whole text as "d/m/Y", then (com_hora) white space and "H:M", then (com_segundos) ":S".
std::optional<DataHora> ler_padrao(std::string_view s, bool com_hora, bool com_segundos) {
    DataHora d;
    std::size_t i = 0;
    if (!ler_numero(s, i, 1, 2, d.dia) || !ler_literal(s, i, '/') || !ler_numero(s, i, 1, 2, d.mes) ||
        !ler_literal(s, i, '/') || !ler_numero(s, i, 4, 4, d.ano)) {
        return std::nullopt;
    }
    if (com_hora) {
        if (!ler_brancos(s, i) || !ler_numero(s, i, 1, 2, d.hora) || !ler_literal(s, i, ':') ||
            !ler_numero(s, i, 1, 2, d.minuto)) {
            return std::nullopt;
        }
        if (com_segundos && (!ler_literal(s, i, ':') || !ler_numero(s, i, 1, 2, d.segundo))) return std::nullopt;
    }
    // Text left over refuses the shape, so a date with a time never passes as a date alone.
    if (i != s.size()) return std::nullopt;
    if (!motivo_data_invalida(d.ano, d.mes, d.dia).empty() || d.hora > 23 || d.minuto > 59 || d.segundo > 59) {
        return std::nullopt;
    }
    return d;
}

}  // namespace

std::vector<EventoMdfe> filtrar_eventos_mdfe_autorizado(const std::vector<EventoMdfe>& eventos) {
    std::vector<EventoMdfe> r;
    for (const auto& e : eventos) {
        // Matches the phrase anywhere in the event text, case included; input order is kept.
        if (e.evento.find(EVENTO_MDFE_AUTORIZADO_COM_CTE) != std::string::npos) r.push_back(e);
    }
    return r;
}

std::optional<DataHora> parse_data_autorizacao(std::string_view texto, const FuncaoLog& log) {
    if (texto.empty()) return std::nullopt;
    const std::string limpo = limpar_data(texto);
    for (const auto& [com_hora, com_segundos] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, false}}) {
        if (auto d = ler_padrao(limpo, com_hora, com_segundos)) return d;
    }
    // The first dd/mm/yyyy anywhere in the text.
    for (std::size_t i = 0; i + 10 <= limpo.size(); ++i) {
        const std::string_view t(limpo.data() + i, 10);
        const bool forma = digito(t[0]) && digito(t[1]) && t[2] == '/' && digito(t[3]) && digito(t[4]) && t[5] == '/' &&
                           digito(t[6]) && digito(t[7]) && digito(t[8]) && digito(t[9]);
        // The scan wants two-digit day and month, unlike the shapes above. It drops the time:
        // "Autorizado em 05/03/2024 14:07" gives midnight of that day.
        if (!forma) continue;
        const int dia = (t[0] - '0') * 10 + (t[1] - '0');
        const int mes = (t[3] - '0') * 10 + (t[4] - '0');
        const int ano = std::stoi(std::string(t.substr(6, 4)));
        const std::string motivo = motivo_data_invalida(ano, mes, dia);
        if (motivo.empty()) return DataHora{ano, mes, dia, 0, 0, 0};
        // Only this failure is logged. The first date-shaped piece decides: an impossible one such
        // as 31/02/2024 ends the search, even if a real date follows.
        if (log) log("⚠️ Erro ao parsear data: " + limpo + " - " + motivo);
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<EventoMdfe> ordenar_eventos_por_data(const std::vector<EventoMdfe>& eventos, const FuncaoLog& log) {
    // Each date is read once.
    std::vector<std::pair<DataHora, std::size_t>> chaves;
    chaves.reserve(eventos.size());
    for (std::size_t i = 0; i < eventos.size(); ++i) {
        // Parsing before the sort, not in the comparison, logs a bad date once per call.
        chaves.emplace_back(parse_data_autorizacao(eventos[i].data, log).value_or(DATA_SEM_LEITURA), i);
    }
    // Compares dates alone, so equal or unreadable ones keep their input order.
    std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EventoMdfe> r;
    r.reserve(eventos.size());
    for (const auto& c : chaves) r.push_back(eventos[c.second]);
    return r;
}

std::optional<EventoMdfe> obter_mdfe_mais_antigo(const std::vector<EventoMdfe>& eventos, const FuncaoLog& log) {
    // Guards `front()`, which needs at least one element. On a tie, or when no date is readable,
    // the first such event of the input wins.
    if (eventos.empty()) return std::nullopt;
    EventoMdfe primeiro = ordenar_eventos_por_data(eventos, log).front();
    if (log) log("⭐ MDF-e MAIS ANTIGO: Data: " + primeiro.data);
    return primeiro;
}

}  // namespace arbenta::consulta
