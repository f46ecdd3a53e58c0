#pragma once
// The backup scheduler: daily, weekly on one weekday or monthly on one day, at one time of day.
// The rules are pure functions of a clock reading; AgendadorBackup runs them on its own thread.
#include "core/backup/copias.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace arbenta::backup {

// One reading of the local clock.
struct DataHora {
    int ano = 1970;
    int mes = 1;  // 1-12
    int dia = 1;  // 1-31
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
};

using Relogio = std::function<DataHora()>;

// The local clock now.
DataHora agora_local();
// Monday 0 ... Sunday 6.
int dia_da_semana(const DataHora& d);
int dias_no_mes(int ano, int mes);
// "%Y-%m-%d", "%H:%M" and the copy stamp "%Y%m%d_%H%M%S" of a reading.
std::string texto_data(const DataHora& d);
std::string texto_hora_minuto(const DataHora& d);
std::string carimbo_de(const DataHora& d);

enum class ModoBackup { Diario, Semanal, Mensal };

// "diario", "semanal", "mensal" (the values of the mode radio buttons).
std::string texto_modo(ModoBackup modo);
std::optional<ModoBackup> ler_modo(const std::string& texto);

// A time "H:MM" or "HH:MM" (hour 0-23, minute 00-59, nothing around it) as "HH:MM"; nothing
// otherwise.
std::optional<std::string> normalizar_horario(const std::string& texto);

// The weekday box's text as a weekday number; any other text, the empty one included, is Sunday.
int numero_dia_semana(const std::string& texto);
// The month-day box's text as a day 1-31; nothing for any other text, the empty one included.
std::optional<int> numero_dia_mes(const std::string& texto);

// The schedule of a running loop, fixed at start.
struct Agendamento {
    ModoBackup modo = ModoBackup::Diario;
    std::string horario;  // "HH:MM"
};

// What the start answers: the schedule, or the warning box to show (the scheduler stays stopped).
struct ResultadoInicio {
    std::optional<Agendamento> agendamento;
    std::string titulo;
    std::string texto;
};

// Start checks: the mode's time entry must be a valid time ("Formato Inválido"); a monthly
// schedule needs a day in the month-day box ("Aviso"). The weekday box is not checked.
ResultadoInicio validar_inicio(ModoBackup modo, const std::string& texto_horario, const std::string& texto_dia_mes);

// The fields that the loop reads again on every pass: a snapshot that the UI thread keeps current.
struct ValoresAgendamento {
    std::string dia_semana;   // combo_backup_dia_semana
    std::string dia_mes;      // combo_backup_dia_mes
    std::string qtd_backups;  // "Manter últimos"
};

// Whether a pass fires: the reading's "HH:MM" is the schedule's, its date is not the last firing
// day, and by mode: daily always; weekly on the box's weekday; monthly on the box's day, or on the
// month's last day when the month is shorter.
bool deve_disparar(const Agendamento& ag, const DataHora& agora, const std::string& ultimo_dia,
                   const ValoresAgendamento& valores);

// The next scheduled time after the reading, as "%d/%m/%Y %H:%M"; nothing for a monthly schedule
// without a readable day.
std::optional<std::string> proximo_backup_texto(const Agendamento& ag, const DataHora& agora,
                                                const ValoresAgendamento& valores);

// Whether the reading is in the first 10 seconds of minute 00 or 30 (the status line's moment).
bool hora_da_linha_de_status(const DataHora& agora);

// The time entries' key-release rule: for a key named Backspace or Delete (any letter case, for
// example "BackSpace") the text as it is; otherwise its first four digits, with ":" after the
// second when there are three or four. Answers the entry's new text (equal when nothing changes).
std::string formatar_horario(const std::string& texto, const std::string& nome_tecla);

// One scheduled copy: "backup_auto_<stamp>.json", retention by "Manter últimos", then
// "💾 Backup criado: <name>". Logs "⚠️ Nenhum dado para backup!" when the store is missing and
// "❌ Erro ao criar backup: ..." on failure. True when the copy was made. Never throws.
bool executar_backup_agendado(const std::filesystem::path& arquivo_loja, const std::filesystem::path& pasta,
                              const std::string& carimbo, const std::string& texto_qtd, const FuncaoLog& log);

// The scheduler's thread. Every callback runs on that thread (iniciar and parar log on the
// caller's) and must not wait for the UI thread: log and the refreshes post their work, and
// ler_valores answers a snapshot. Callbacks must stay valid until the destructor returns.
class AgendadorBackup {
public:
    struct Ligacoes {
        std::filesystem::path arquivo_loja;   // FILE_EMPRESAS
        std::filesystem::path pasta_backups;  // the tab's "Backups" folder
        Relogio relogio = agora_local;
        std::function<ValoresAgendamento()> ler_valores;
        FuncaoLog log;
        std::function<void()> ao_criar_copia;  // refresh the newest-copy label
        std::function<void()> ao_terminar;     // the loop has ended: the start button is usable again
        std::chrono::milliseconds pausa{10000};
        std::chrono::milliseconds pausa_longa{60000};  // after a firing or an error
    };

    explicit AgendadorBackup(Ligacoes ligacoes);
    // Ends the loop and waits for it, without logging.
    ~AgendadorBackup();
    AgendadorBackup(const AgendadorBackup&) = delete;
    AgendadorBackup& operator=(const AgendadorBackup&) = delete;

    // Starts the loop with a schedule that validar_inicio answered and logs
    // "⏰ Backup automático ATIVADO ...". False (nothing happens) while a loop is active or still
    // ending, or for a time that is not valid.
    bool iniciar(const Agendamento& ag);
    // Clears the run flag, ends the loop's pause at once and logs "⏹️ Backup automático DESATIVADO".
    // Does not wait for the loop; ao_terminar tells when it has ended.
    void parar();
    // The run flag.
    bool ativo() const { return ativo_.load(); }
    // Whether a loop thread is still running.
    bool em_execucao() const { return em_execucao_.load(); }
    // Waits for the loop to end (never on the UI thread while callbacks could wait for it).
    void aguardar_fim();

private:
    void loop(Agendamento ag);
    // Pauses; false when the flag was cleared.
    bool pausar(std::chrono::milliseconds duracao);

    Ligacoes l_;
    std::atomic<bool> ativo_{false};
    std::atomic<bool> em_execucao_{false};
    std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;
};

}  // namespace arbenta::backup
