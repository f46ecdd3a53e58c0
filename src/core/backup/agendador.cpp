/*
 * Decides from a clock reading whether a scheduled copy is due and when the next one comes, and
 * drives that decision from a thread. The text helpers and date arithmetic feed deve_disparar and
 * proximo_backup_texto, which hold no state; loop calls them on each pass with a fresh reading and
 * fresh field values, then hands a due copy to executar_backup_agendado. The threads share the two
 * atomic flags, the mutex and the condition variable: ativo_ asks the loop to go on, while
 * em_execucao_ tells that it has not ended yet. A new start needs both to be false.
 */
#include "core/backup/agendador.h"

#include "core/caminhos.h"
#include "core/loja.h"
#include "core/tempo_local.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace arbenta::backup {

namespace fs = std::filesystem;
namespace ch = std::chrono;

namespace {

ch::year_month_day data_de(const DataHora& d) {
    return ch::year{d.ano} / ch::month{static_cast<unsigned>(d.mes)} / ch::day{static_cast<unsigned>(d.dia)};
}

// The seconds stay at 0, so a scheduled moment is the very start of its minute.
DataHora com_data(ch::year_month_day ymd, int hora, int minuto) {
    DataHora d;
    d.ano = static_cast<int>(ymd.year());
    d.mes = static_cast<int>(static_cast<unsigned>(ymd.month()));
    d.dia = static_cast<int>(static_cast<unsigned>(ymd.day()));
    d.hora = hora;
    d.minuto = minuto;
    return d;
}

// Seconds since 1970 of a reading taken as UTC: enough to compare two readings.
long long segundos(const DataHora& d) {
    // No time zone enters, so differences are in wall-clock time. For example, 1970-01-02 01:00:00
    // gives 1 * 86400 + 3600 = 90000.
    const auto dias = ch::sys_days(data_de(d)).time_since_epoch().count();
    return static_cast<long long>(dias) * 86400 + d.hora * 3600 + d.minuto * 60 + d.segundo;
}

std::string dois_digitos(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string formatar_proximo(const DataHora& d) {
    return dois_digitos(d.dia) + "/" + dois_digitos(d.mes) + "/" + std::to_string(d.ano) + " " + dois_digitos(d.hora) +
           ":" + dois_digitos(d.minuto);
}

// The day of the month that a monthly schedule uses in a month: the chosen day, or the month's
// last day when the month is shorter.
int dia_efetivo(int dia, int ano, int mes) { return std::min(dia, dias_no_mes(ano, mes)); }

// Needs the padded form that normalizar_horario answers: "08:05" is cut at fixed positions into 8
// and 5, and std::stoi throws on text that does not start with a number.
std::pair<int, int> hora_minuto(const std::string& horario) {
    return {std::stoi(horario.substr(0, 2)), std::stoi(horario.substr(3, 2))};
}

// Empty text answers false, which keeps it away from std::stoi in normalizar_horario.
bool todos_digitos(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

DataHora agora_local() {
    const std::tm t = hora_local_agora();
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

int dia_da_semana(const DataHora& d) {
    // The ISO encoding runs from Monday 1 to Sunday 7; subtracting 1 matches the order of the
    // names in numero_dia_semana, and the two must stay aligned.
    return static_cast<int>(ch::weekday(ch::sys_days(data_de(d))).iso_encoding()) - 1;
}

int dias_no_mes(int ano, int mes) {
    // The calendar type handles leap years: February has 29 days in 2024 and 28 in 2023.
    const ch::year_month_day_last ultimo{ch::year{ano} / ch::month{static_cast<unsigned>(mes)} / ch::last};
    return static_cast<int>(static_cast<unsigned>(ultimo.day()));
}

std::string texto_data(const DataHora& d) {
    return std::to_string(d.ano) + "-" + dois_digitos(d.mes) + "-" + dois_digitos(d.dia);
}

std::string texto_hora_minuto(const DataHora& d) { return dois_digitos(d.hora) + ":" + dois_digitos(d.minuto); }

std::string carimbo_de(const DataHora& d) {
    return std::to_string(d.ano) + dois_digitos(d.mes) + dois_digitos(d.dia) + "_" + dois_digitos(d.hora) +
           dois_digitos(d.minuto) + dois_digitos(d.segundo);
}

std::string texto_modo(ModoBackup modo) {
    switch (modo) {
        case ModoBackup::Diario:
            return "diario";
        case ModoBackup::Semanal:
            return "semanal";
        case ModoBackup::Mensal:
            return "mensal";
    }
    return {};
}

// Compares with what texto_modo writes, so both directions share one spelling. A new mode must
// also be added to this list.
std::optional<ModoBackup> ler_modo(const std::string& texto) {
    for (auto m : {ModoBackup::Diario, ModoBackup::Semanal, ModoBackup::Mensal}) {
        if (texto == texto_modo(m)) return m;
    }
    return std::nullopt;
}

std::optional<std::string> normalizar_horario(const std::string& texto) {
    const auto dois_pontos = texto.find(':');
    if (dois_pontos == std::string::npos) return std::nullopt;
    const std::string h = texto.substr(0, dois_pontos);
    const std::string m = texto.substr(dois_pontos + 1);
    // The length limits also keep std::stoi from overflowing. "7:30" passes and becomes "07:30";
    // "7:5" fails for its one-digit minute, and "7:30:00" fails because everything after the first
    // colon counts as the minute.
    if (h.size() > 2 || m.size() != 2 || !todos_digitos(h) || !todos_digitos(m)) return std::nullopt;
    const int hora = std::stoi(h);
    const int minuto = std::stoi(m);
    if (hora > 23 || minuto > 59) return std::nullopt;
    return dois_digitos(hora) + ":" + m;
}

int numero_dia_semana(const std::string& texto) {
    static const char* const nomes[] = {"Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira",
                                        "Sexta-feira",   "Sábado",      "Domingo"};
    for (int i = 0; i < 7; ++i) {
        if (texto == nomes[i]) return i;
    }
    return 6;
}

std::optional<int> numero_dia_mes(const std::string& texto) {
    // Reuses the integer reader of the copies, so blanks around the number and a leading plus are
    // accepted: " 05 " is day 5. The range is checked before the narrowing cast.
    const auto n = ler_qtd_manter(texto);
    if (!n || *n < 1 || *n > 31) return std::nullopt;
    return static_cast<int>(*n);
}

// The time is checked first, so its message wins when both fields are wrong. The day is only
// checked here, not stored: the loop reads it again on each pass.
ResultadoInicio validar_inicio(ModoBackup modo, const std::string& texto_horario, const std::string& texto_dia_mes) {
    const auto horario = normalizar_horario(texto_horario);
    if (!horario) return {std::nullopt, "Formato Inválido", "Informe o horário no formato HH:MM (ex: 23:00)"};
    if (modo == ModoBackup::Mensal && !numero_dia_mes(texto_dia_mes)) {
        return {std::nullopt, "Aviso", "Selecione o dia do mês para o backup mensal."};
    }
    return {Agendamento{modo, *horario}, {}, {}};
}

bool deve_disparar(const Agendamento& ag, const DataHora& agora, const std::string& ultimo_dia,
                   const ValoresAgendamento& valores) {
    // Compares text, so the schedule's time must be padded: "7:30" would never equal "07:30". Only
    // the exact minute matches, so a pass has to fall inside it; ultimo_dia stops later passes in
    // that minute from firing again.
    if (texto_hora_minuto(agora) != ag.horario || texto_data(agora) == ultimo_dia) return false;
    switch (ag.modo) {
        case ModoBackup::Diario:
            return true;
        case ModoBackup::Semanal:
            return dia_da_semana(agora) == numero_dia_semana(valores.dia_semana);
        case ModoBackup::Mensal: {
            const auto dia = numero_dia_mes(valores.dia_mes);
            // Day 31 fires on April 30, because dia_efetivo lowers it to the month's length. An
            // unreadable day never fires.
            return dia && agora.dia == dia_efetivo(*dia, agora.ano, agora.mes);
        }
    }
    return false;
}

std::optional<std::string> proximo_backup_texto(const Agendamento& ag, const DataHora& agora,
                                                const ValoresAgendamento& valores) {
    const auto [hora, minuto] = hora_minuto(ag.horario);
    const ch::sys_days hoje{data_de(agora)};
    const DataHora hoje_no_horario = com_data(data_de(agora), hora, minuto);
    // Strictly later: at 23:00:00 a 23:00 schedule already counts as past, and the next time is on
    // a later day.
    const bool hoje_ainda_vem = segundos(hoje_no_horario) > segundos(agora);

    switch (ag.modo) {
        case ModoBackup::Diario:
            return formatar_proximo(hoje_ainda_vem ? hoje_no_horario
                                                   : com_data(ch::year_month_day{hoje + ch::days{1}}, hora, minuto));
        case ModoBackup::Semanal: {
            // The remainder of a negative number is negative in C++, so 7 is added before the
            // second remainder. From Friday (4) to Monday (0): -4, then 3, so three days ahead.
            int dias = ((numero_dia_semana(valores.dia_semana) - dia_da_semana(agora)) % 7 + 7) % 7;
            // Today is the chosen weekday but its time has passed, so the next one is a week away.
            if (dias == 0 && !hoje_ainda_vem) dias = 7;
            return formatar_proximo(com_data(ch::year_month_day{hoje + ch::days{dias}}, hora, minuto));
        }
        case ModoBackup::Mensal: {
            const auto dia = numero_dia_mes(valores.dia_mes);
            if (!dia) return std::nullopt;
            DataHora neste{agora.ano, agora.mes, dia_efetivo(*dia, agora.ano, agora.mes), hora, minuto, 0};
            if (segundos(neste) > segundos(agora)) return formatar_proximo(neste);
            // The day is worked out again from the chosen one, not from this month's shortened
            // one: day 31 gives February 28 and then March 31. December moves on to January of the
            // next year.
            const int ano = agora.mes == 12 ? agora.ano + 1 : agora.ano;
            const int mes = agora.mes == 12 ? 1 : agora.mes + 1;
            return formatar_proximo(DataHora{ano, mes, dia_efetivo(*dia, ano, mes), hora, minuto, 0});
        }
    }
    return std::nullopt;
}

// The window is as long as the default pause, so about one pass falls in it; a longer pause can
// step over it.
bool hora_da_linha_de_status(const DataHora& agora) {
    return (agora.minuto == 0 || agora.minuto == 30) && agora.segundo < 10;
}

std::string formatar_horario(const std::string& texto, const std::string& nome_tecla) {
    std::string tecla = nome_tecla;
    std::transform(tecla.begin(), tecla.end(), tecla.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Without this exit, deleting the colon of "12:30" would leave "1230", which the rule below
    // would turn straight back into "12:30".
    if (tecla == "backspace" || tecla == "delete") return texto;

    std::string digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9' && digitos.size() < 4) digitos.push_back(c);
    }
    // "233" becomes "23:3" and "2330" becomes "23:30". Ranges are not checked here;
    // normalizar_horario does that at the start.
    if (digitos.size() >= 3) return digitos.substr(0, 2) + ":" + digitos.substr(2);
    return digitos;
}

bool executar_backup_agendado(const fs::path& arquivo_loja, const fs::path& pasta, const std::string& carimbo,
                              const std::string& texto_qtd, const FuncaoLog& log) {
    std::error_code ec;
    // With the error code this call does not throw, and a path that cannot be examined counts as
    // missing.
    if (!fs::exists(arquivo_loja, ec)) {
        log("⚠️ Nenhum dado para backup!");
        return false;
    }
    try {
        // The copy comes before the retention, so a failed copy removes no older one.
        const fs::path copia = criar_copia(arquivo_loja, pasta, TipoCopia::Agendada, carimbo);
        limpar_backups_antigos(pasta, texto_qtd, log);
        log("💾 Backup criado: " + nome_arquivo_utf8(copia));
        return true;
    } catch (const std::exception& e) {
        log(std::string("❌ Erro ao criar backup: ") + e.what());
        return false;
    }
}

// Fills in the clock and the log so that they can be called without a test. The other callbacks
// may stay empty and are tested where they are used.
AgendadorBackup::AgendadorBackup(Ligacoes ligacoes) : l_(std::move(ligacoes)) {
    if (!l_.relogio) l_.relogio = agora_local;
    if (!l_.log) l_.log = [](const std::string&) {};
}

AgendadorBackup::~AgendadorBackup() {
    {
        // Changing the flag under the mutex keeps the loop from missing the wake-up between
        // testing the flag and going to sleep. The lock must be released before the join, because
        // pausar needs it to return.
        std::lock_guard lock(m_);
        ativo_ = false;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool AgendadorBackup::iniciar(const Agendamento& pedido) {
    const auto horario = normalizar_horario(pedido.horario);
    // em_execucao_ is tested too because parar returns while the loop may still be finishing a
    // copy.
    if (!horario || ativo_ || em_execucao_) return false;
    const Agendamento ag{pedido.modo, *horario};
    // Assigning to a std::thread that is still joinable would terminate the program, even when its
    // function has returned.
    if (thread_.joinable()) thread_.join();  // a loop that has ended
    // Both flags are set before the thread exists; otherwise the loop could find ativo_ false and
    // end at once.
    ativo_ = true;
    em_execucao_ = true;
    l_.log("⏰ Backup automático ATIVADO - Modo: " + texto_modo(ag.modo) + " - Horário: " + ag.horario);
    thread_ = std::thread([this, ag] { loop(ag); });
    return true;
}

void AgendadorBackup::parar() {
    {
        std::lock_guard lock(m_);
        // Already stopped: no second log line.
        if (!ativo_) return;
        ativo_ = false;
    }
    cv_.notify_all();
    l_.log("⏹️ Backup automático DESATIVADO");
}

void AgendadorBackup::aguardar_fim() {
    if (thread_.joinable()) thread_.join();
}

bool AgendadorBackup::pausar(std::chrono::milliseconds duracao) {
    std::unique_lock lock(m_);
    // wait_for answers the predicate's value, so the negation gives true after a full pause and
    // false once the flag is cleared. The predicate also absorbs spurious wake-ups.
    return !cv_.wait_for(lock, duracao, [this] { return !ativo_.load(); });
}

void AgendadorBackup::loop(Agendamento ag) {
    const std::string linha(50, '=');
    l_.log("🔄 Monitoramento iniciado - Modo: " + texto_modo(ag.modo) + " - Horário: " + ag.horario);
    // Belongs to this run of the loop: after a stop and a new start, the same day can fire again.
    std::string ultimo_dia;
    while (ativo_) {
        // Copied on each pass, so an error lengthens only the pause that follows it.
        auto pausa = l_.pausa;
        try {
            const DataHora agora = l_.relogio();
            const ValoresAgendamento valores = l_.ler_valores ? l_.ler_valores() : ValoresAgendamento{};
            if (deve_disparar(ag, agora, ultimo_dia, valores)) {
                // Marked before the copy is tried, so a failed copy is not tried again that day.
                ultimo_dia = texto_data(agora);
                l_.log(linha);
                l_.log("🎯 Executando backup automático programado");
                if (executar_backup_agendado(l_.arquivo_loja, l_.pasta_backups, carimbo_de(agora), valores.qtd_backups,
                                             l_.log)) {
                    if (l_.ao_criar_copia) l_.ao_criar_copia();
                    l_.log("✅ Backup concluído");
                }
                l_.log(linha);
                if (!pausar(l_.pausa_longa)) break;
            }
            if (hora_da_linha_de_status(agora)) {
                if (auto proximo = proximo_backup_texto(ag, agora, valores)) {
                    l_.log("⏳ Monitorando... Próximo backup: " + *proximo);
                }
            }
        } catch (const std::exception& e) {
            // The log itself may be what threw, and an exception leaving the thread's function
            // would terminate the program.
            try {
                l_.log(std::string("❌ Erro no monitoramento: ") + e.what());
            } catch (...) {
                // a failed log line is ignored
            }
            pausa = l_.pausa_longa;
        } catch (...) {
            pausa = l_.pausa_longa;
        }
        if (!pausar(pausa)) break;
    }
    // Cleared before the callback, so a start that it prompts elsewhere is accepted. That start
    // then joins this thread, so ao_terminar must not call iniciar itself.
    em_execucao_ = false;
    if (l_.ao_terminar) l_.ao_terminar();
}

}  // namespace arbenta::backup
