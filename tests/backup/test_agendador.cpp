#include "core/backup/agendador.h"
#include "core/fernet.h"
#include "core/loja.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace arbenta;
using namespace arbenta::backup;
namespace fs = std::filesystem;
namespace ch = std::chrono;

namespace {

DataHora dh(int ano, int mes, int dia, int hora, int minuto, int segundo = 0) {
    return {ano, mes, dia, hora, minuto, segundo};
}

DataHora somar_segundos(const DataHora& d, int s) {
    const ch::sys_days dias{ch::year{d.ano} / d.mes / d.dia};
    // Added on a continuous time line, so carries need no special case: 31/12/2026 23:59:55 plus
    // 10 s gives 01/01/2027 00:00:05.
    const auto t = ch::sys_seconds{dias} + ch::hours{d.hora} + ch::minutes{d.minuto} + ch::seconds{d.segundo + s};
    // Rounding down to whole days gives the date; the remainder is the time of day.
    const auto dia = ch::floor<ch::days>(t);
    const ch::year_month_day ymd{dia};
    const ch::hh_mm_ss hms{t - dia};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

// Must match the separator the scheduler logs, all 50 characters, because the logs are compared as
// whole strings.
const std::string LINHA(50, '=');

}  // namespace

TEST(Agendador, ValidacaoDoInicio) {
    struct Caso {
        ModoBackup modo;
        std::string horario;
        std::string dia_mes;
        std::optional<std::string> aceito;  // the normalised time, or refused
        std::string titulo;
    };
    // A one-digit hour is accepted and gains a zero, a one-digit minute is refused, and so are
    // surrounding spaces. The monthly rows separate the two refusals: a valid time without a day
    // gives "Aviso", a bad time with a day gives the format title.
    const std::vector<Caso> casos = {
        {ModoBackup::Diario, "", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, "24:00", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, "23:60", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, "99:99", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, "9:5", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, "123:00", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, " 9:30", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, "9:30 ", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, "0930", "", std::nullopt, "Formato Inválido"},
        {ModoBackup::Diario, "9:30", "", "09:30", ""},
        {ModoBackup::Diario, "0:00", "", "00:00", ""},
        {ModoBackup::Diario, "23:59", "", "23:59", ""},
        {ModoBackup::Semanal, "08:00", "", "08:00", ""},  // no weekday: Sunday
        {ModoBackup::Mensal, "23:00", "", std::nullopt, "Aviso"},
        {ModoBackup::Mensal, "23:00", "31", "23:00", ""},
        {ModoBackup::Mensal, "24:00", "5", std::nullopt, "Formato Inválido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(texto_modo(c.modo) + " '" + c.horario + "' '" + c.dia_mes + "'");
        const auto r = validar_inicio(c.modo, c.horario, c.dia_mes);
        if (c.aceito) {
            // An assertion, because the next lines read through the optional.
            ASSERT_TRUE(r.agendamento);
            EXPECT_EQ(r.agendamento->horario, *c.aceito);
            EXPECT_EQ(r.agendamento->modo, c.modo);
        } else {
            EXPECT_FALSE(r.agendamento);
            EXPECT_EQ(r.titulo, c.titulo);
        }
    }
    EXPECT_EQ(validar_inicio(ModoBackup::Diario, "", "").texto, "Informe o horário no formato HH:MM (ex: 23:00)");
}

TEST(Agendador, DisparoDiario) {
    const Agendamento ag{ModoBackup::Diario, "23:00"};
    const ValoresAgendamento v;
    // Any second of the marked minute fires, so a polling loop need not hit second 0.
    EXPECT_TRUE(deve_disparar(ag, dh(2026, 6, 10, 23, 0, 5), "", v));
    EXPECT_TRUE(deve_disparar(ag, dh(2026, 6, 10, 23, 0, 59), "2026-06-09", v));
    // The third argument is the day of the last run; the same day blocks a second copy within the
    // minute.
    EXPECT_FALSE(deve_disparar(ag, dh(2026, 6, 10, 23, 0, 15), "2026-06-10", v));
    // One second before the minute, then the first second after it.
    EXPECT_FALSE(deve_disparar(ag, dh(2026, 6, 10, 22, 59, 59), "", v));
    EXPECT_FALSE(deve_disparar(ag, dh(2026, 6, 10, 23, 1, 0), "", v));
    EXPECT_TRUE(deve_disparar({ModoBackup::Diario, "09:30"}, dh(2026, 6, 10, 9, 30, 0), "", v));
}

TEST(Agendador, DisparoSemanalPorNomeDoDia) {
    // 8 June 2026 is a Monday.
    const std::vector<std::string> nomes = {"Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira",
                                            "Sexta-feira",   "Sábado",      "Domingo"};
    const Agendamento ag{ModoBackup::Semanal, "08:00"};
    // All 49 pairs of name and date are tried; Quarta-feira (i = 2) must fire on 8 + 2 = 10 June
    // and on no other day of that week.
    for (int i = 0; i < 7; ++i) {
        for (int dia = 8; dia <= 14; ++dia) {
            SCOPED_TRACE(nomes[i] + " dia " + std::to_string(dia));
            EXPECT_EQ(deve_disparar(ag, dh(2026, 6, dia, 8, 0), "", {nomes[i], "", ""}), dia == 8 + i);
        }
    }
    // An empty, lower-case or shortened name counts as Sunday: the 14th fires, Saturday the 13th
    // does not.
    for (const std::string outro : {"", "domingo", "Segunda"}) {
        SCOPED_TRACE(outro);
        EXPECT_TRUE(deve_disparar(ag, dh(2026, 6, 14, 8, 0), "", {outro, "", ""}));
        EXPECT_FALSE(deve_disparar(ag, dh(2026, 6, 13, 8, 0), "", {outro, "", ""}));
    }
}

TEST(Agendador, DisparoMensalNoUltimoDiaDeMesCurto) {
    struct Caso {
        std::string dia_mes;
        DataHora agora;
        bool dispara;
    };
    // A day the month lacks moves to its last day: 31 fires on 30 June, 29 on 28 February 2026. In
    // the leap year 2028 the 29th exists, so the 28th must stay quiet. An empty day does not fire,
    // even at the end of a month.
    const std::vector<Caso> casos = {
        {"15", dh(2026, 6, 15, 23, 0), true},  {"15", dh(2026, 6, 14, 23, 0), false},
        {"31", dh(2026, 6, 30, 23, 0), true},  {"31", dh(2026, 6, 29, 23, 0), false},
        {"31", dh(2026, 7, 31, 23, 0), true},  {"31", dh(2026, 7, 30, 23, 0), false},
        {"29", dh(2026, 2, 28, 23, 0), true},  {"29", dh(2028, 2, 29, 23, 0), true},
        {"29", dh(2028, 2, 28, 23, 0), false}, {"30", dh(2026, 2, 28, 23, 0), true},
        {"", dh(2026, 6, 1, 23, 0), false},    {"", dh(2026, 6, 30, 23, 0), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dia_mes + " em " + texto_data(c.agora));
        EXPECT_EQ(deve_disparar({ModoBackup::Mensal, "23:00"}, c.agora, "", {"", c.dia_mes, ""}), c.dispara);
    }
}

TEST(Agendador, TextoDoProximoBackup) {
    struct Caso {
        ModoBackup modo;
        std::string horario;
        ValoresAgendamento valores;
        DataHora agora;
        std::string esperado;
    };
    // A Wednesday at noon: 08:00 has passed that day and 13:00 is still ahead, which decides
    // between today and next week.
    const DataHora quarta = dh(2026, 6, 10, 12, 0);
    // A Thursday night, so each next date falls in the following year and Friday is the very next
    // day.
    const DataHora reveillon = dh(2026, 12, 31, 23, 30);
    // The next backup is strictly later than now: at 12:00 a daily 12:00 moves to the 11th while
    // 12:01 stays on the 10th. Day 31 is fitted to the month it lands in, so from 31 January at
    // 23:30 it gives 28 February.
    const std::vector<Caso> casos = {
        {ModoBackup::Semanal, "08:00", {"Domingo", "", ""}, quarta, "14/06/2026 08:00"},
        {ModoBackup::Semanal, "08:00", {"Quarta-feira", "", ""}, quarta, "17/06/2026 08:00"},
        {ModoBackup::Mensal, "23:00", {"", "15", ""}, quarta, "15/06/2026 23:00"},
        {ModoBackup::Mensal, "23:00", {"", "5", ""}, quarta, "05/07/2026 23:00"},
        {ModoBackup::Semanal, "13:00", {"Quarta-feira", "", ""}, quarta, "10/06/2026 13:00"},
        {ModoBackup::Semanal, "08:00", {"", "", ""}, quarta, "14/06/2026 08:00"},
        {ModoBackup::Diario, "12:00", {}, quarta, "11/06/2026 12:00"},
        {ModoBackup::Diario, "12:01", {}, quarta, "10/06/2026 12:01"},
        {ModoBackup::Diario, "23:00", {}, dh(2026, 6, 10, 23, 0, 5), "11/06/2026 23:00"},
        {ModoBackup::Mensal, "23:00", {"", "31", ""}, quarta, "30/06/2026 23:00"},
        {ModoBackup::Mensal, "23:00", {"", "31", ""}, dh(2026, 1, 31, 23, 30), "28/02/2026 23:00"},
        {ModoBackup::Diario, "08:00", {}, reveillon, "01/01/2027 08:00"},
        {ModoBackup::Mensal, "23:00", {"", "5", ""}, reveillon, "05/01/2027 23:00"},
        {ModoBackup::Semanal, "08:00", {"Sexta-feira", "", ""}, reveillon, "01/01/2027 08:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(texto_modo(c.modo) + " " + c.horario + " " + c.valores.dia_semana + c.valores.dia_mes);
        EXPECT_EQ(proximo_backup_texto({c.modo, c.horario}, c.agora, c.valores), c.esperado);
    }
    // Without a day of the month there is no date to show, so the result is empty.
    EXPECT_FALSE(proximo_backup_texto({ModoBackup::Mensal, "23:00"}, quarta, {"", "", ""}));
}

TEST(Agendador, MomentoDaLinhaDeStatus) {
    // The line is due in the first ten seconds of a full or half hour: 14:30:09 still counts,
    // 14:30:10 does not.
    EXPECT_TRUE(hora_da_linha_de_status(dh(2026, 6, 10, 14, 0, 0)));
    EXPECT_TRUE(hora_da_linha_de_status(dh(2026, 6, 10, 14, 30, 9)));
    EXPECT_FALSE(hora_da_linha_de_status(dh(2026, 6, 10, 14, 30, 10)));
    EXPECT_FALSE(hora_da_linha_de_status(dh(2026, 6, 10, 14, 15, 0)));
}

TEST(Agendador, RelogioLocalEhODoCarimboDaLoja) {
    // Two readings of the store's stamp around one reading of the clock; retried when a second
    // boundary falls between them.
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        const std::string antes = loja::carimbo_agora();
        const DataHora agora = agora_local();
        if (loja::carimbo_agora() != antes) continue;
        // Equal stamps on both sides mean the clock was read within that same second, so its own
        // stamp must be equal too.
        EXPECT_EQ(carimbo_de(agora), antes);
        EXPECT_GE(agora.mes, 1);
        EXPECT_LE(agora.dia, dias_no_mes(agora.ano, agora.mes));
        return;
    }
    FAIL() << "the clock never stood still for one reading";
}

TEST(Agendador, FormatadorDoHorario) {
    // Each step: the key released and the entry's text before the rule ran.
    const auto digitar = [](const std::string& teclas) {
        std::vector<std::string> vistos;
        std::string texto;
        for (char c : teclas) {
            // Imitates the entry field: the character is already in the text when the rule runs,
            // and the corrected text is the base for the next key.
            texto += c;
            texto = formatar_horario(texto, std::string(1, c));
            vistos.push_back(texto);
        }
        return vistos;
    };
    // The colon appears with the third digit: "230" becomes "23:0".
    EXPECT_EQ(digitar("2300"), (std::vector<std::string>{"2", "23", "23:0", "23:00"}));
    // A typed colon is removed at once and comes back with the next digit, so both ways of typing
    // end in the same text.
    EXPECT_EQ(digitar("23:00"), (std::vector<std::string>{"2", "23", "23", "23:0", "23:00"}));
    EXPECT_EQ(digitar("9a3"), (std::vector<std::string>{"9", "9", "93"}));
    // Digits after the fourth are cut off.
    EXPECT_EQ(formatar_horario("123456", "v"), "12:34");
    // The formatter only shapes the text; a time out of range is left for validar_inicio to
    // refuse.
    EXPECT_EQ(formatar_horario("99:99", "9"), "99:99");
    // After a deletion key the text stays as it is, whatever the case of the key's name.
    for (const std::string tecla : {"BackSpace", "backspace", "Delete", "DELETE"}) {
        EXPECT_EQ(formatar_horario("23:", tecla), "23:") << tecla;
    }
    // The same text after a digit key loses its trailing colon, which shows that the key's name
    // makes the difference.
    EXPECT_EQ(formatar_horario("23:", "1"), "23");
}

namespace {

// A clock that moves 10 seconds at every reading until it reaches a limit; the loop runs with
// millisecond pauses.
class Execucao {
public:
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in order of declaration.
    teste::PastaTemporaria tmp;
    fs::path loja = tmp / "Config/empresas.enc";
    fs::path backups = tmp / "Backups";
    std::mutex m;
    std::condition_variable cv;
    DataHora atual;
    DataHora limite;
    int leituras = 0;
    ValoresAgendamento valores;
    std::function<void(const DataHora&, ValoresAgendamento&)> ao_ler;  // under m
    bool falhar_uma_leitura = false;
    std::vector<std::string> log;
    int copias_avisadas = 0;
    int terminos = 0;

    Execucao(DataHora inicio, DataHora fim) : atual(inicio), limite(fim) {
        // Creates the folder but not the store, so a test that skips criar_loja runs without one.
        fs::create_directories(loja.parent_path());
    }
    void criar_loja() {
        // Before :: only a namespace or type is looked up, so loja:: is the namespace while the
        // argument is the field. The key is not kept, as nothing in ligacoes passes one to the
        // loop.
        loja::gravar_atomico(loja, fernet::criptografar(fernet::gerar_chave(), "[]"));
    }

    AgendadorBackup::Ligacoes ligacoes() {
        AgendadorBackup::Ligacoes l;
        l.arquivo_loja = loja;
        l.pasta_backups = backups;
        l.relogio = [this] {
            std::lock_guard lock(m);
            const DataHora r = atual;
            ++leituras;
            const DataHora seguinte = somar_segundos(atual, 10);
            // The clock stops at the last step not past the limit. rodar waits for the limit
            // itself, so it must lie a multiple of 10 seconds after the start: 22:59:30 to
            // 23:02:00 takes 15 steps.
            if (texto_data(seguinte) + carimbo_de(seguinte) <= texto_data(limite) + carimbo_de(limite)) atual = seguinte;
            cv.notify_all();
            return r;
        };
        l.ler_valores = [this] {
            std::lock_guard lock(m);
            if (falhar_uma_leitura) {
                // Cleared before the throw, so exactly one reading fails and the next pass works
                // again.
                falhar_uma_leitura = false;
                throw std::runtime_error("campo indisponível");
            }
            // The hook receives the time the next clock reading will return. Its changes to
            // valores last, and it must not lock m, which is already held.
            if (ao_ler) ao_ler(atual, valores);
            return valores;
        };
        l.log = [this](const std::string& s) {
            std::lock_guard lock(m);
            log.push_back(s);
        };
        l.ao_criar_copia = [this] {
            std::lock_guard lock(m);
            ++copias_avisadas;
        };
        l.ao_terminar = [this] {
            std::lock_guard lock(m);
            ++terminos;
            cv.notify_all();
        };
        l.pausa = ch::milliseconds(1);
        l.pausa_longa = ch::milliseconds(2);
        return l;
    }

    // Runs until the clock has reached its limit and been read a few more times, then stops.
    void rodar(AgendadorBackup& a, const Agendamento& ag) {
        ASSERT_TRUE(a.iniciar(ag));
        {
            std::unique_lock lock(m);
            ASSERT_TRUE(cv.wait_for(lock, ch::seconds(60), [&] {
                return carimbo_de(atual) == carimbo_de(limite) && leituras > 40;
            }));
        }
        a.parar();
        a.aguardar_fim();
    }

    std::vector<std::string> copias() const {
        std::vector<std::string> r;
        for (const auto& c : listar_copias(backups)) r.push_back(c.nome);
        return r;
    }
};

}  // namespace

TEST(Agendador, UmaCopiaNoMinutoMarcado) {
    // Readings ten seconds apart put six of them, 23:00:00 to 23:00:50, inside the marked minute,
    // yet only one copy may result.
    Execucao e(dh(2026, 6, 10, 22, 59, 30), dh(2026, 6, 10, 23, 2));
    e.criar_loja();
    e.valores.qtd_backups = "";
    {
        AgendadorBackup a(e.ligacoes());
        e.rodar(a, {ModoBackup::Diario, "23:00"});
        EXPECT_FALSE(a.em_execucao());
    }
    // The name carries the simulated time of the first reading in that minute, not the machine's
    // clock.
    EXPECT_EQ(e.copias(), (std::vector<std::string>{"backup_auto_20260610_230000.json"}));
    // The whole log is compared in order, so an extra or missing line fails the test. Just one
    // reading, 23:00:00, lies in the status window, and one Monitorando line is expected. The loop
    // has ended by now, so the log is read without m.
    EXPECT_EQ(e.log, (std::vector<std::string>{
                         "⏰ Backup automático ATIVADO - Modo: diario - Horário: 23:00",
                         "🔄 Monitoramento iniciado - Modo: diario - Horário: 23:00",
                         LINHA,
                         "🎯 Executando backup automático programado",
                         "💾 Backup criado: backup_auto_20260610_230000.json",
                         "✅ Backup concluído",
                         LINHA,
                         "⏳ Monitorando... Próximo backup: 11/06/2026 23:00",
                         "⏹️ Backup automático DESATIVADO",
                     }));
    EXPECT_EQ(e.copias_avisadas, 1);
    EXPECT_EQ(e.terminos, 1);
}

TEST(Agendador, SemanalLeODiaACadaPassagemEAplicaARetencao) {
    // Wednesday; the weekday box says Monday until 22:59:50, then Wednesday.
    Execucao e(dh(2026, 6, 10, 22, 59, 20), dh(2026, 6, 10, 23, 1));
    e.criar_loja();
    fs::create_directories(e.backups);
    teste::escrever_arquivo(e.backups / "backup_antigo.json", "x");
    // Dated an hour back so that it is clearly older than the new copy, whatever the resolution of
    // file times.
    fs::last_write_time(e.backups / "backup_antigo.json", fs::file_time_type::clock::now() - ch::hours(1));
    // The last value keeps a single copy, so the new one must push out the old file.
    e.valores = {"Segunda-feira", "", "1"};
    // The first reading of the fields fails; the copy expected below proves that the loop logs the
    // error and goes on.
    e.falhar_uma_leitura = true;
    e.ao_ler = [](const DataHora& agora, ValoresAgendamento& v) {
        // A loop that kept the weekday read at the start would still hold Monday at 23:00 on
        // Wednesday and make no copy.
        if (agora.minuto == 59 && agora.segundo >= 50) v.dia_semana = "Quarta-feira";
    };
    AgendadorBackup a(e.ligacoes());
    e.rodar(a, {ModoBackup::Semanal, "23:00"});

    EXPECT_EQ(e.copias(), (std::vector<std::string>{"backup_auto_20260610_230000.json"}));
    // Looks only for the presence of a line, so its place in the log is not tested.
    const auto tem = [&](const std::string& s) { return std::find(e.log.begin(), e.log.end(), s) != e.log.end(); };
    EXPECT_TRUE(tem("❌ Erro no monitoramento: campo indisponível"));
    EXPECT_TRUE(tem("🗑️ Backup antigo removido: backup_antigo.json"));
    EXPECT_TRUE(tem("✅ Backup concluído"));
}

TEST(Agendador, SemLojaNaoDizConcluido) {
    Execucao e(dh(2026, 6, 10, 22, 59, 50), dh(2026, 6, 10, 23, 1));
    AgendadorBackup a(e.ligacoes());
    e.rodar(a, {ModoBackup::Diario, "23:00"});
    // Skips the two opening lines and takes the four of the run; the log must hold at least six
    // lines for this range to exist.
    const std::vector<std::string> disparo(e.log.begin() + 2, e.log.begin() + 6);
    // Without a store the warning takes the place of the copy and the separators still frame the
    // run.
    EXPECT_EQ(disparo, (std::vector<std::string>{LINHA, "🎯 Executando backup automático programado",
                                                 "⚠️ Nenhum dado para backup!", LINHA}));
    EXPECT_EQ(std::count(e.log.begin(), e.log.end(), "✅ Backup concluído"), 0);
    EXPECT_EQ(e.copias_avisadas, 0);
    EXPECT_TRUE(e.copias().empty());
}

TEST(Agendador, PararEncerraAPausaNaHora) {
    Execucao e(dh(2026, 6, 10, 12, 0, 15), dh(2026, 6, 10, 12, 0, 15));
    auto l = e.ligacoes();
    l.pausa = ch::seconds(10);
    l.pausa_longa = ch::seconds(60);
    AgendadorBackup a(l);
    ASSERT_TRUE(a.iniciar({ModoBackup::Diario, "23:00"}));
    EXPECT_FALSE(a.iniciar({ModoBackup::Diario, "22:00"}));  // one loop at a time
    {
        std::unique_lock lock(e.m);
        ASSERT_TRUE(e.cv.wait_for(lock, ch::seconds(60), [&] { return e.leituras >= 1; }));
    }
    const auto t0 = ch::steady_clock::now();
    a.parar();
    a.aguardar_fim();
    EXPECT_LT(ch::steady_clock::now() - t0, ch::seconds(2));
    EXPECT_FALSE(a.ativo());
    EXPECT_EQ(e.terminos, 1);
    // Once ended, a new start is accepted, with the hour written in two digits.
    EXPECT_FALSE(a.iniciar({ModoBackup::Diario, "24:00"}));
    EXPECT_TRUE(a.iniciar({ModoBackup::Diario, "9:30"}));
    a.parar();
    a.aguardar_fim();
    std::lock_guard lock(e.m);
    EXPECT_EQ(std::count(e.log.begin(), e.log.end(), "🔄 Monitoramento iniciado - Modo: diario - Horário: 09:30"), 1);
}
