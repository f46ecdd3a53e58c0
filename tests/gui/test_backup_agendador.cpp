// The backup tab's scheduler panel: start checks, the time entries' formatter, and runs of the
// real scheduler thread under an injected clock.
#include "ambiente_app.h"
#include "core/backup/agendador.h"
#include "core/caminhos.h"
#include "gui/modulos/modulo_backup.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

using namespace arbenta;
using teste::AmbienteApp;
using teste::processar_eventos;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Painel {
    AmbienteApp amb;
    gui::ModuloBackup* m = nullptr;

    explicit Painel(bool com_loja = true) {
        if (com_loja) amb.gravar_loja({nova_empresa("Alfa", "", "", "u", "s")});
        amb.iniciar();
        m = amb.app->bloco<gui::ModuloBackup>();
    }
    ~Painel() {
        if (m->agendador_ativo()) m->parar_backup_automatico();
    }
    // The scheduler sees this instant at every pass; short pauses.
    void relogio(backup::DataHora d) {
        m->definir_relogio([d] { return d; }, 5ms, 5ms);
    }
    QString log() const { return m->txt_log_backup->toPlainText(); }
    std::vector<std::string> copias_auto() const {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(m->pasta_backups)) {
            const std::string nome = nome_arquivo_utf8(e.path());
            if (nome.rfind("backup_auto_", 0) == 0) r.push_back(nome);
        }
        return r;
    }
    // Runs the UI thread until cond holds or the time is up.
    bool esperar(const std::function<bool()>& cond, std::chrono::milliseconds limite = 60s) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (!cond() && std::chrono::steady_clock::now() < fim) processar_eventos(10);
        return cond();
    }
};

int contar(const QString& texto, const QString& trecho) { return static_cast<int>(texto.count(trecho)); }

}  // namespace

// 24:00 and 23:60 lie just past the valid range, and 9:30 is accepted and logged as 09:30. A
// missing day is handled differently by mode: weekly falls back to Sunday, monthly refuses to
// start.
TEST(AgendadorBackupAba, InicioValidaOHorarioDoModo) {
    struct Caso {
        const char* modo;
        const char* horario;
        const char* dia_mes;     // "" = none chosen
        const char* titulo;      // "" = starts
        const char* horario_log;
    };
    const std::vector<Caso> casos = {
        {"diario", "", "", "Formato Inválido", ""},
        {"diario", "24:00", "", "Formato Inválido", ""},
        {"diario", "23:60", "", "Formato Inválido", ""},
        {"diario", "9:30", "", "", "09:30"},
        {"semanal", "07:15", "", "", "07:15"},  // no weekday chosen: Sunday
        {"mensal", "23:00", "", "Aviso", ""},   // no month day chosen: refused
        {"mensal", "23:00", "31", "", "23:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " '" + c.horario + "'");
        Painel p;
        // Noon matches none of the accepted times (09:30, 07:15 and 23:00), so no backup falls due
        // and adds log lines or dialogs while the start is being checked.
        p.relogio({2026, 6, 10, 12, 0, 0});
        const std::string modo = c.modo;
        QRadioButton* radio = modo == "diario" ? p.m->rb_diario : modo == "semanal" ? p.m->rb_semanal : p.m->rb_mensal;
        // Only the entry of the chosen mode is filled. A start that read another mode's entry
        // would find it empty and be refused.
        QLineEdit* entrada = modo == "diario"    ? p.m->ent_backup_horario
                             : modo == "semanal" ? p.m->ent_backup_horario_semanal
                                                 : p.m->ent_backup_horario_mensal;
        radio->click();
        entrada->setText(QString::fromLatin1(c.horario));
        // Tests the first character, which is the terminating zero for "". The combo then stays
        // without a choice, as it is when the tab opens.
        if (*c.dia_mes) p.m->combo_backup_dia_mes->setCurrentText(QString::fromLatin1(c.dia_mes));
        p.m->btn_iniciar_backup_auto->click();

        if (*c.titulo) {
            ASSERT_EQ(p.amb.dialogos.vistas.size(), 1u);
            EXPECT_EQ(p.amb.dialogos.vistas[0].tipo, QStringLiteral("aviso"));
            EXPECT_EQ(p.amb.dialogos.vistas[0].titulo, QString::fromUtf8(c.titulo));
            if (std::string(c.titulo) == "Formato Inválido") {
                EXPECT_EQ(p.amb.dialogos.vistas[0].texto, QStringLiteral("Informe o horário no formato HH:MM (ex: 23:00)"));
            }
            // A refused start must leave the panel as it was: no scheduler, the start button still
            // enabled, the status unchanged and nothing logged.
            EXPECT_FALSE(p.m->agendador_ativo());
            EXPECT_TRUE(p.m->btn_iniciar_backup_auto->isEnabled());
            EXPECT_EQ(p.m->lbl_status_backup->text(), QStringLiteral("Status: Backup automático desativado"));
            EXPECT_TRUE(p.log().isEmpty());
            continue;
        }
        EXPECT_TRUE(p.amb.dialogos.vistas.empty());
        EXPECT_TRUE(p.m->agendador_ativo());
        EXPECT_FALSE(p.m->btn_iniciar_backup_auto->isEnabled());
        EXPECT_TRUE(p.m->btn_parar_backup_auto->isEnabled());
        EXPECT_EQ(p.m->lbl_status_backup->text(), QStringLiteral("Status: Backup automático ATIVO (%1)").arg(c.modo));
        EXPECT_TRUE(p.log().contains(QStringLiteral("⏰ Backup automático ATIVADO - Modo: %1 - Horário: %2")
                                         .arg(c.modo, c.horario_log)))
            << p.log().toStdString();
    }
}

// The colon appears with the third digit and not after the second: typing 2300 gives 2, 23, 23:0
// and 23:00.
TEST(AgendadorBackupAba, FormatadorDosHorarios) {
    Painel p;
    QLineEdit* e = p.m->ent_backup_horario;
    std::vector<QString> vistos;
    for (char c : std::string("2300")) {
        QTest::keyClick(e, c);
        vistos.push_back(e->text());
    }
    EXPECT_EQ(vistos, (std::vector<QString>{"2", "23", "23:0", "23:00"}));

    struct Caso {
        const char* antes;
        std::function<void(QLineEdit*)> teclas;
        const char* depois;
    };
    // Characters other than digits are dropped and at most four digits are kept, so 123456 becomes
    // 12:34. In that case the End key adds no text; it merely gives the entry a key event after
    // setText(). Backspace on 23:0 leaves 23: with its colon. 99:99 passes because the formatter
    // only shapes the text; the range is checked at the start.
    const std::vector<Caso> casos = {
        {"12", [](QLineEdit* x) { QTest::keyClick(x, ':'); }, "12"},
        {"", [](QLineEdit* x) { x->setText("123456"); QTest::keyClick(x, Qt::Key_End); }, "12:34"},
        {"23:0", [](QLineEdit* x) { QTest::keyClick(x, Qt::Key_Backspace); }, "23:"},
        {"23:", [](QLineEdit* x) { QTest::keyClick(x, '5'); }, "23:5"},
        {"99:9", [](QLineEdit* x) { QTest::keyClick(x, '9'); }, "99:99"},
        {"", [](QLineEdit* x) { QTest::keyClicks(x, "a1b"); }, "1"},
    };
    for (QLineEdit* entrada : {p.m->ent_backup_horario, p.m->ent_backup_horario_semanal, p.m->ent_backup_horario_mensal}) {
        SCOPED_TRACE(entrada->objectName().toStdString());
        entrada->show();
        for (const auto& c : casos) {
            entrada->setText(QString::fromLatin1(c.antes));
            // Puts the cursor at the end with nothing selected, so the keys append to the text or
            // delete its last character.
            entrada->end(false);
            c.teclas(entrada);
            EXPECT_EQ(entrada->text(), QString::fromLatin1(c.depois)) << "antes: '" << c.antes << "'";
        }
    }
}

TEST(AgendadorBackupAba, UmaCopiaNoMinutoMarcadoEParaLogo) {
    Painel p;
    p.relogio({2026, 6, 10, 23, 0, 5});
    p.m->ent_backup_horario->setText("23:00");
    p.m->btn_iniciar_backup_auto->click();
    ASSERT_TRUE(p.esperar([&] { return contar(p.log(), QStringLiteral("⏳ Monitorando...")) >= 3; }));

    EXPECT_EQ(p.copias_auto(), std::vector<std::string>{"backup_auto_20260610_230005.json"});
    const QString log = p.log();
    EXPECT_EQ(contar(log, QStringLiteral("🎯 Executando backup automático programado")), 1);
    EXPECT_EQ(contar(log, QStringLiteral("💾 Backup criado: backup_auto_20260610_230005.json")), 1);
    EXPECT_EQ(contar(log, QStringLiteral("✅ Backup concluído")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("🔄 Monitoramento iniciado - Modo: diario - Horário: 23:00")));
    EXPECT_TRUE(log.contains(QStringLiteral("⏳ Monitorando... Próximo backup: 11/06/2026 23:00")));
    EXPECT_TRUE(p.esperar([&] { return p.m->lbl_ultimo_backup->text().endsWith("(backup_auto_20260610_230005.json)"); }));

    p.m->btn_parar_backup_auto->click();
    EXPECT_EQ(p.m->lbl_status_backup->text(), QStringLiteral("Status: Backup automático desativado"));
    EXPECT_FALSE(p.m->btn_parar_backup_auto->isEnabled());
    ASSERT_TRUE(p.esperar([&] { return p.m->btn_iniciar_backup_auto->isEnabled(); }));
    EXPECT_FALSE(p.m->agendador_em_execucao());
    EXPECT_TRUE(p.log().contains(QStringLiteral("⏹️ Backup automático DESATIVADO")));
}

TEST(AgendadorBackupAba, DiaDaSemanaEManterUltimosLidosACadaPassada) {
    Painel p;
    // Wednesday.
    p.relogio({2026, 6, 10, 8, 0, 20});
    for (const char* nome : {"backup_20200101_000000.json", "backup_20200102_000000.json"}) {
        teste::escrever_arquivo(p.m->pasta_backups / nome, "x");
        // One hour old, so both rank behind the automatic copy made later and are the ones that
        // retention removes.
        fs::last_write_time(p.m->pasta_backups / nome, fs::file_time_type::clock::now() - 1h);
    }
    p.m->rb_semanal->click();
    p.m->combo_backup_dia_semana->setCurrentText(QStringLiteral("Domingo"));
    p.m->ent_backup_horario_semanal->setText("08:00");
    p.m->btn_iniciar_backup_auto->click();
    ASSERT_TRUE(p.esperar([&] { return p.log().contains(QStringLiteral("🔄 Monitoramento iniciado")); }));
    // Gives the short passes time to run. Without this wait the folder could be empty merely
    // because the scheduler had not yet looked at the weekday.
    processar_eventos(100);
    EXPECT_TRUE(p.copias_auto().empty()) << "domingo: hoje não";

    // Changed while running: the next pass sees them.
    p.m->ent_qtd_backups->setText("1");
    // Set after the retention limit because this choice is what makes the backup due. In the
    // opposite order the copy could run before the limit of 1 was in place, and the two old files
    // would stay.
    p.m->combo_backup_dia_semana->setCurrentText(QStringLiteral("Quarta-feira"));
    ASSERT_TRUE(p.esperar([&] { return p.log().contains(QStringLiteral("✅ Backup concluído")); }));
    EXPECT_EQ(p.copias_auto(), std::vector<std::string>{"backup_auto_20260610_080020.json"});
    std::vector<std::string> todos;
    for (const auto& e : fs::directory_iterator(p.m->pasta_backups)) todos.push_back(nome_arquivo_utf8(e.path()));
    // Retention after an automatic copy also removes manual ones: three files with a limit of 1
    // leave the new copy and log two removals.
    EXPECT_EQ(todos, std::vector<std::string>{"backup_auto_20260610_080020.json"}) << "Manter últimos = 1";
    EXPECT_EQ(contar(p.log(), QStringLiteral("🗑️ Backup antigo removido: ")), 2);
}

TEST(AgendadorBackupAba, SemLojaNaHoraMarcadaNaoDizConcluido) {
    Painel p(false);
    p.relogio({2026, 6, 30, 23, 0, 15});  // June has 30 days: a monthly day 31 runs today
    p.m->rb_mensal->click();
    p.m->combo_backup_dia_mes->setCurrentText(QStringLiteral("31"));
    p.m->ent_backup_horario_mensal->setText("23:00");
    p.m->btn_iniciar_backup_auto->click();
    const QString linha(50, QLatin1Char('='));
    // A run is framed by two of these separator lines, so the second one marks its end. The extra
    // events after it give a wrongly added success line the chance to appear.
    ASSERT_TRUE(p.esperar([&] { return contar(p.log(), linha) >= 2; }));
    processar_eventos(50);

    QStringList mensagens;
    // Drops the prefix that ends with the first "] " and keeps the rest of the line, so messages
    // can be compared without their time stamps.
    for (const QString& l : p.log().split('\n', Qt::SkipEmptyParts)) mensagens << l.section(QStringLiteral("] "), 1);
    const auto i = mensagens.indexOf(linha);
    ASSERT_GE(i, 0);
    // Makes sure four messages exist from the first separator on, so a log that is too short fails
    // here and not in a confusing list comparison.
    ASSERT_GE(mensagens.size(), i + 4);
    EXPECT_EQ(mensagens.mid(i, 4), (QStringList{linha, QStringLiteral("🎯 Executando backup automático programado"),
                                               QStringLiteral("⚠️ Nenhum dado para backup!"), linha}));
    EXPECT_FALSE(p.log().contains(QStringLiteral("✅ Backup concluído")));
    EXPECT_TRUE(p.copias_auto().empty());
}
