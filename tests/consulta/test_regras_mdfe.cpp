// The MDF-e tab's event rules: the authorised filter, the portal's dates, oldest first.
#include "core/consulta/regras_mdfe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace arbenta::consulta {

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of DataHora and outside the unnamed one below. Without it a failed comparison would not print a
// readable date.
void PrintTo(const DataHora& d, std::ostream* os) {
    *os << d.dia << '/' << d.mes << '/' << d.ano << ' ' << d.hora << ':' << d.minuto << ':' << d.segundo;
}

namespace {

TEST(RegrasMdfe, DataDeAutorizacao) {
    struct Caso {
        std::string texto;
        std::optional<DataHora> esperado;
    };
    // DataHora lists year, month and day, while the texts put the day first. A cleaned text is
    // tried as date with time, then as a date found anywhere in it, which gives midnight. That
    // second step takes four year digits and ignores what follows, so "05/03/20245" is read as
    // 2024. A date absent from the calendar gives no value, even with a good time beside it.
    const Caso casos[] = {
        {"05/03/2024 às 14:22:10-03:00", DataHora{2024, 3, 5, 14, 22, 10}},
        {"05/03/2024 14:22", DataHora{2024, 3, 5, 14, 22, 0}},
        {"05/03/2024", DataHora{2024, 3, 5, 0, 0, 0}},
        {"  5/3/2024   9:05:07-02:00 ", DataHora{2024, 3, 5, 9, 5, 7}},
        {"05/03/2024\t\u00a014:22", DataHora{2024, 3, 5, 14, 22, 0}},  // any run of white space
        {"05/03/2024às 14:22:10", DataHora{2024, 3, 5, 0, 0, 0}},  // "às " goes, the time sticks to the year
        {"29/02/2024 23:59:59", DataHora{2024, 2, 29, 23, 59, 59}},
        // The offset -04:00 stays after cleaning: no pattern, the date at midnight.
        {"05/03/2024 às 14:22:10-04:00", DataHora{2024, 3, 5, 0, 0, 0}},
        // Not a real time: the patterns fail, the date alone remains.
        {"05/03/2024 24:00:00", DataHora{2024, 3, 5, 0, 0, 0}},
        {"05/03/2024 14:60", DataHora{2024, 3, 5, 0, 0, 0}},
        {"Autorizado em 07/08/2023, 10h", DataHora{2023, 8, 7, 0, 0, 0}},
        {"05/03/20245", DataHora{2024, 3, 5, 0, 0, 0}},
        {"", std::nullopt},
        {"sem data", std::nullopt},
        {"5/3/24", std::nullopt},
        {"31/02/2024", std::nullopt},
        {"29/02/2023 10:00", std::nullopt},
        {"00/01/2024", std::nullopt},
        {"15/13/2024", std::nullopt},
        {"01/01/0000", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(parse_data_autorizacao(c.texto), c.esperado);
    }
}

TEST(RegrasMdfe, DataInexistenteRegistraOMotivoComOTextoLimpo) {
    std::vector<std::string> linhas;
    const auto log = [&](const std::string& l) { linhas.push_back(l); };
    EXPECT_EQ(parse_data_autorizacao(" 31/02/2024 às 10:00 ", log), std::nullopt);
    // A text without any date gives no value and no log line. That is why three calls leave two
    // lines: only a date that was found but does not exist is reported.
    EXPECT_EQ(parse_data_autorizacao("sem data", log), std::nullopt);
    EXPECT_EQ(parse_data_autorizacao("05/13/2024", log), std::nullopt);
    EXPECT_EQ(linhas, (std::vector<std::string>{"⚠️ Erro ao parsear data: 31/02/2024 10:00 - dia fora do intervalo do mês",
                                                "⚠️ Erro ao parsear data: 05/13/2024 - mês deve estar entre 1 e 12"}));
}

// Reduces events to their protocols, so one comparison checks both which events came back and in
// what order.
std::vector<std::string> protocolos(const std::vector<EventoMdfe>& eventos) {
    std::vector<std::string> r;
    for (const auto& e : eventos) r.push_back(e.protocolo);
    return r;
}

TEST(RegrasMdfe, FiltroDoAutorizadoComCte) {
    // The phrase may stand anywhere in the event name, but its letter case must match. Entry 3 has
    // text on both sides and passes; entries 4 and 5 each differ by the case of one letter and are
    // dropped.
    const std::vector<EventoMdfe> eventos = {
        {"MDF-e Autorizado com CT-e", "1", ""},
        {"MDF-e Cancelado", "2", ""},
        {"Evento: MDF-e Autorizado com CT-e (Rodoviário)", "3", ""},
        {"MDF-e autorizado com CT-e", "4", ""},
        {"MDF-e Autorizado com CT-E", "5", ""},
    };
    EXPECT_EQ(protocolos(filtrar_eventos_mdfe_autorizado(eventos)), (std::vector<std::string>{"1", "3"}));
    EXPECT_TRUE(filtrar_eventos_mdfe_autorizado({}).empty());
}

TEST(RegrasMdfe, OrdemPorDataEstavelComIlegiveisNoFim) {
    // The protocols describe each event's part in the test. "mar-10h" and "mar-10h-bis" are the
    // same instant written in two ways, so they must keep their given order. A date without time
    // counts as midnight and comes before both. The three events without a usable date go last,
    // also in their given order.
    const std::vector<EventoMdfe> eventos = {
        {"a", "sem-data-1", ""},
        {"b", "mar-10h", "05/03/2024 10:00"},
        {"c", "fev", "28/02/2024 às 23:00:00-03:00"},
        {"d", "invalida", "31/02/2024"},
        {"e", "mar-10h-bis", "05/03/2024 às 10:00:00"},
        {"f", "mar-meia-noite", "05/03/2024"},
        {"g", "sem-data-2", "xx"},
    };
    std::vector<std::string> linhas;
    const auto ordem = ordenar_eventos_por_data(eventos, [&](const std::string& l) { linhas.push_back(l); });
    EXPECT_EQ(protocolos(ordem), (std::vector<std::string>{"fev", "mar-meia-noite", "mar-10h", "mar-10h-bis", "sem-data-1",
                                                           "invalida", "sem-data-2"}));
    // Only "31/02/2024" is reported, and once. Reading dates inside the sort's comparisons could
    // repeat that line.
    EXPECT_EQ(linhas.size(), 1u) << "cada data é lida uma vez";
    EXPECT_TRUE(ordenar_eventos_por_data({}).empty());
    EXPECT_EQ(protocolos(eventos).front(), "sem-data-1") << "a lista dada não muda";
}

TEST(RegrasMdfe, MaisAntigo) {
    std::vector<std::string> linhas;
    const auto log = [&](const std::string& l) { linhas.push_back(l); };
    // With no events there is no oldest one, and nothing is logged either.
    EXPECT_EQ(obter_mdfe_mais_antigo({}, log), std::nullopt);
    EXPECT_TRUE(linhas.empty());

    const auto unico = obter_mdfe_mais_antigo({{"MDF-e Autorizado com CT-e", "1", "05/03/2024 às 14:22:10-03:00"}}, log);
    ASSERT_TRUE(unico);
    EXPECT_EQ(unico->protocolo, "1");
    // The oldest event stands last in the list and an undated one first, so neither position nor a
    // missing date may win.
    const auto antigo = obter_mdfe_mais_antigo({{"x", "sem", ""}, {"x", "novo", "02/03/2024"}, {"x", "velho", "01/03/2024 23:59"}}, log);
    ASSERT_TRUE(antigo);
    EXPECT_EQ(antigo->protocolo, "velho");
    // When no date can be read, the stable order leaves the first given event in front, and that
    // one is returned.
    const auto sem_data = obter_mdfe_mais_antigo({{"x", "primeiro", ""}, {"x", "segundo", "?"}}, log);
    EXPECT_EQ(sem_data->protocolo, "primeiro");
    // One line for each call that had events, showing the date text as received: the offset stays
    // in the first, and the last is empty.
    EXPECT_EQ(linhas, (std::vector<std::string>{"⭐ MDF-e MAIS ANTIGO: Data: 05/03/2024 às 14:22:10-03:00",
                                                "⭐ MDF-e MAIS ANTIGO: Data: 01/03/2024 23:59",
                                                "⭐ MDF-e MAIS ANTIGO: Data: "}));
}

}  // namespace
}  // namespace arbenta::consulta
