#include "gui/modulos/modulo_backup.h"

#include "core/backup/copias.h"
#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "gui/arbenta_app.h"
#include "gui/comum/abertura_pasta.h"
#include "gui/comum/botao_colorido.h"
#include "gui/comum/ponte_aba.h"
#include "gui/comum/tecla_solta.h"
#include "gui/modulos/janela_restauracao.h"
#include "platform/gerenciador_arquivos.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <system_error>

namespace arbenta::gui {

namespace fs = std::filesystem;

namespace {

const char* const COR_VERDE = "#27ae60";
const char* const COR_VERMELHO = "#e74c3c";
// Holds accented UTF-8 text, so it is converted with fromUtf8; the colour codes above are plain
// ASCII and go through fromLatin1.
const char* const STATUS_DESATIVADO = "Status: Backup automático desativado";

QString q(const std::string& texto) { return QString::fromStdString(texto); }

// A tamanho of 0 keeps the label's inherited font size; only a positive value replaces it.
QLabel* rotulo(const QString& texto, QWidget* pai, int tamanho = 0, bool negrito = false) {
    auto* l = new QLabel(texto, pai);
    QFont fonte = l->font();
    if (tamanho > 0) fonte.setPointSize(tamanho);
    fonte.setBold(negrito);
    l->setFont(fonte);
    return l;
}

// The style rule is tied to the object name because QLabel and QPlainTextEdit derive from QFrame.
// A bare QFrame selector would also give the background and rounded corners to the widgets inside
// the panel.
QFrame* painel(QWidget* pai) {
    auto* f = new QFrame(pai);
    f->setObjectName(QStringLiteral("painel_backup"));
    f->setStyleSheet(QStringLiteral("QFrame#painel_backup { background-color: #2b2b2b; border-radius: 8px; }"));
    return f;
}

QLineEdit* entrada_horario(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setFixedWidth(60);
    e->setPlaceholderText(QStringLiteral("00:00"));
    return e;
}

std::string texto_erro(const std::exception& e) { return e.what(); }

}  // namespace

ModuloBackup::ModuloBackup(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) {
    pasta_backups = config::BACKUPS_MANUAIS_DIR();
    std::error_code ec;
    fs::create_directories(pasta_backups, ec);
    criar_agendador(std::chrono::seconds(10), std::chrono::seconds(60));
    criar_frame_backup();
    if (ec) {
        // Like the application folders: the program stops with a readable message.
        const QString texto = QStringLiteral("Não foi possível criar a pasta de backups em %1:\n%2\n\nO sistema será fechado.")
                                  .arg(q(caminho_exibido(pasta_backups)), q(ec.message()));
        QTimer::singleShot(0, app, [a = app, texto] {
            a->dialogos().erro(a, QStringLiteral("Erro"), texto);
            a->destruir();
        });
    }
}

ModuloBackup::~ModuloBackup() {
    // The loop thread ends before the widgets and the snapshot it uses go away.
    agendador_.reset();
}

// Builds a scheduler without starting it and replaces any earlier one. Paths, clock and pauses are
// handed over here, so later changes to pasta_backups or relogio_ need another call to reach it.
void ModuloBackup::criar_agendador(std::chrono::milliseconds pausa, std::chrono::milliseconds pausa_longa) {
    // The scheduler's thread reaches the tab only through the bridge, and is joined before the
    // tab goes (destructor).
    backup::AgendadorBackup::Ligacoes l;
    l.arquivo_loja = config::FILE_EMPRESAS();
    l.pasta_backups = pasta_backups;
    l.relogio = relogio_;
    // Runs on the scheduler's thread, hence the locked copy instead of a read from the widgets.
    l.ler_valores = [this] { return valores_agendamento(); };
    l.log = [this](const std::string& m) { adicionar_log_backup(m); };
    l.ao_criar_copia = [this] { ponte().postar([this] { atualizar_info_ultimo_backup(); }); };
    // Called as the loop ends; the button may only be touched on the UI thread, so the work is
    // posted. The state is tested again when the posted call runs: if another run has begun by
    // then, the start button stays disabled.
    l.ao_terminar = [this] {
        ponte().postar([this] {
            if (agendador_ && !agendador_->em_execucao()) btn_iniciar_backup_auto->setEnabled(true);
        });
    };
    l.pausa = pausa;
    l.pausa_longa = pausa_longa;
    agendador_ = std::make_unique<backup::AgendadorBackup>(std::move(l));
}

// Does nothing while the loop is running. Otherwise the scheduler is rebuilt, since setting
// relogio_ alone would change the stamps of manual copies but leave the scheduler with its former
// clock.
void ModuloBackup::definir_relogio(backup::Relogio relogio, std::chrono::milliseconds pausa,
                                   std::chrono::milliseconds pausa_longa) {
    if (agendador_em_execucao()) return;
    relogio_ = std::move(relogio);
    criar_agendador(pausa, pausa_longa);
}

// Uses the same clock as the scheduler, so a clock set by definir_relogio also decides the stamps
// of manual copies and restores.
std::string ModuloBackup::carimbo() const { return backup::carimbo_de(relogio_()); }

// Builds the tab from top to bottom: title, manual panel, scheduling panel with its log. The order
// matters in places: handlers that read several fields are connected after those fields exist, and
// the first mode is chosen only when the three mode groups are ready.
void ModuloBackup::criar_frame_backup() {
    auto* layout = new QVBoxLayout(parent);

    auto* titulo = rotulo(QStringLiteral("Módulo de Backup e Segurança"), parent, 18, true);
    layout->addWidget(titulo, 0, Qt::AlignLeft);

    // Manual copies and maintenance.
    auto* manual = painel(parent);
    auto* layout_manual = new QVBoxLayout(manual);
    layout_manual->addWidget(rotulo(QStringLiteral("💾 Backup Manual e Manutenção"), manual, 13, true));
    auto* botoes = new QHBoxLayout();
    btn_criar_backup = criar_botao_colorido(QStringLiteral("📤 Criar Backup Agora"), "#2980b9", manual);
    btn_restaurar_backup = criar_botao_colorido(QStringLiteral("📥 Restaurar Backup"), "#e67e22", manual);
    btn_abrir_pasta = criar_botao_colorido(QStringLiteral("📂 Abrir Pasta"), "#7f8c8d", manual);
    btn_limpar_backups = criar_botao_colorido(QStringLiteral("🗑️ Limpar Backups Antigos"), "#c0392b", manual);
    for (auto* b : {btn_criar_backup, btn_restaurar_backup, btn_abrir_pasta, btn_limpar_backups}) botoes->addWidget(b);
    botoes->addStretch(1);
    layout_manual->addLayout(botoes);
    lbl_ultimo_backup = new QLabel(QStringLiteral("Carregando informações..."), manual);
    lbl_ultimo_backup->setObjectName(QStringLiteral("lbl_ultimo_backup"));
    lbl_ultimo_backup->setStyleSheet(QStringLiteral("color: #f39c12;"));
    layout_manual->addWidget(lbl_ultimo_backup);
    layout->addWidget(manual);

    QObject::connect(btn_criar_backup, &QPushButton::clicked, [this] { criar_backup_manual(); });
    QObject::connect(btn_restaurar_backup, &QPushButton::clicked, [this] { restaurar_backup(); });
    QObject::connect(btn_abrir_pasta, &QPushButton::clicked, [this] { abrir_pasta_backup(); });
    QObject::connect(btn_limpar_backups, &QPushButton::clicked, [this] { limpar_backups(); });

    // Scheduling.
    auto* agenda = painel(parent);
    auto* layout_agenda = new QVBoxLayout(agenda);
    auto* cabecalho = new QHBoxLayout();
    cabecalho->addWidget(rotulo(QStringLiteral("⏰ Agendamento de Backup Automático"), agenda, 13, true));
    cabecalho->addStretch(1);
    lbl_status_backup = new QLabel(agenda);
    lbl_status_backup->setObjectName(QStringLiteral("lbl_status_backup"));
    cabecalho->addWidget(lbl_status_backup);
    layout_agenda->addLayout(cabecalho);
    // Needs lbl_status_backup, created just above; a stop later restores this same text and
    // colour.
    mostrar_status(QString::fromUtf8(STATUS_DESATIVADO), COR_VERMELHO);

    auto* controles = new QHBoxLayout();
    controles->addWidget(rotulo(QStringLiteral("Modo:"), agenda, 0, true));
    rb_diario = new QRadioButton(QStringLiteral("Diário"), agenda);
    rb_semanal = new QRadioButton(QStringLiteral("Semanal"), agenda);
    rb_mensal = new QRadioButton(QStringLiteral("Mensal"), agenda);
    auto* grupo_modo = new QButtonGroup(agenda);
    const std::pair<QRadioButton*, const char*> modos[] = {{rb_diario, "diario"}, {rb_semanal, "semanal"}, {rb_mensal, "mensal"}};
    // The second item of each pair is the text stored in modo_backup. It must match the strings
    // compared in _atualizar_modo_backup and understood by backup::ler_modo.
    for (const auto& [botao, valor] : modos) {
        grupo_modo->addButton(botao);
        controles->addWidget(botao);
        QObject::connect(botao, &QRadioButton::toggled, [this, v = QString::fromLatin1(valor)](bool marcado) {
            // A change of mode fires toggled twice. Going from Diário to Semanal, rb_diario
            // reports false and is ignored here, while rb_semanal reports true and sets "semanal".
            if (!marcado) return;
            modo_backup = v;
            _atualizar_modo_backup();
        });
    }

    ent_backup_horario = entrada_horario(agenda, "ent_backup_horario");
    ent_backup_horario_semanal = entrada_horario(agenda, "ent_backup_horario_semanal");
    ent_backup_horario_mensal = entrada_horario(agenda, "ent_backup_horario_mensal");
    for (auto* e : {ent_backup_horario, ent_backup_horario_semanal, ent_backup_horario_mensal}) {
        // Each entry passes itself to the handler, so one formatter serves all three modes.
        ao_soltar_tecla_nomeada(e, [this, e](const std::string& tecla) { formatar_horario(e, tecla); });
    }

    combo_backup_dia_semana = new QComboBox(agenda);
    combo_backup_dia_semana->setObjectName(QStringLiteral("combo_backup_dia_semana"));
    combo_backup_dia_semana->addItems({QStringLiteral("Segunda-feira"), QStringLiteral("Terça-feira"),
                                       QStringLiteral("Quarta-feira"), QStringLiteral("Quinta-feira"),
                                       QStringLiteral("Sexta-feira"), QStringLiteral("Sábado"), QStringLiteral("Domingo")});
    combo_backup_dia_mes = new QComboBox(agenda);
    combo_backup_dia_mes->setObjectName(QStringLiteral("combo_backup_dia_mes"));
    for (int d = 1; d <= 31; ++d) combo_backup_dia_mes->addItem(QString::number(d));
    // No day is chosen at start.
    combo_backup_dia_semana->setCurrentIndex(-1);
    // Adding the first item to an empty combo box selects it, so the index is reset after filling.
    // With -1, currentText is empty, and that is what the snapshot and validar_inicio receive
    // until the user chooses a day.
    combo_backup_dia_mes->setCurrentIndex(-1);

    // Puts the widgets in one container, in list order, so that a single setVisible shows or hides
    // a whole mode. The labels are created without a parent and become owned by the container
    // through setParent.
    auto grupo = [agenda](std::initializer_list<QWidget*> itens) {
        auto* g = new QWidget(agenda);
        auto* l = new QHBoxLayout(g);
        l->setContentsMargins(0, 0, 0, 0);
        for (auto* w : itens) {
            w->setParent(g);
            l->addWidget(w);
        }
        return g;
    };
    grupo_diario = grupo({new QLabel(QStringLiteral("Horário (HH:MM):")), ent_backup_horario});
    grupo_semanal = grupo({new QLabel(QStringLiteral("Dia:")), combo_backup_dia_semana, new QLabel(QStringLiteral("Horário:")),
                           ent_backup_horario_semanal});
    grupo_mensal = grupo({new QLabel(QStringLiteral("Dia:")), combo_backup_dia_mes, new QLabel(QStringLiteral("Horário:")),
                          ent_backup_horario_mensal});
    // All three groups sit side by side in the same row; since only one is visible at a time, they
    // appear to occupy one place.
    for (auto* g : {grupo_diario, grupo_semanal, grupo_mensal}) controles->addWidget(g);
    controles->addStretch(1);
    controles->addWidget(rotulo(QStringLiteral("Manter últimos:"), agenda, 0, true));
    // Has to exist before the connections below: atualizar_valores_agendamento reads this field
    // and both combo boxes on every call, whichever of them changed.
    ent_qtd_backups = new QLineEdit(agenda);
    ent_qtd_backups->setObjectName(QStringLiteral("ent_qtd_backups"));
    ent_qtd_backups->setFixedWidth(40);
    controles->addWidget(ent_qtd_backups);
    layout_agenda->addLayout(controles);

    // The scheduler reads these on its own thread: keep its snapshot current.
    QObject::connect(combo_backup_dia_semana, &QComboBox::currentTextChanged, [this] { atualizar_valores_agendamento(); });
    QObject::connect(combo_backup_dia_mes, &QComboBox::currentTextChanged, [this] { atualizar_valores_agendamento(); });
    QObject::connect(ent_qtd_backups, &QLineEdit::textChanged, [this] { atualizar_valores_agendamento(); });

    auto* botoes_agenda = new QHBoxLayout();
    btn_iniciar_backup_auto = criar_botao_colorido(QStringLiteral("▶️ ATIVAR BACKUP AUTOMÁTICO"), COR_VERDE, agenda);
    btn_parar_backup_auto = criar_botao_colorido(QStringLiteral("⏹️ PARAR BACKUP AUTOMÁTICO"), "#c0392b", agenda);
    // Stop is available only between a successful start and the request to stop.
    btn_parar_backup_auto->setEnabled(false);
    botoes_agenda->addWidget(btn_iniciar_backup_auto, 1);
    botoes_agenda->addWidget(btn_parar_backup_auto, 1);
    layout_agenda->addLayout(botoes_agenda);
    QObject::connect(btn_iniciar_backup_auto, &QPushButton::clicked, [this] { iniciar_backup_automatico(); });
    QObject::connect(btn_parar_backup_auto, &QPushButton::clicked, [this] { parar_backup_automatico(); });

    layout_agenda->addWidget(rotulo(QStringLiteral("📝 Log de Backup:"), agenda, 0, true));
    txt_log_backup = new QPlainTextEdit(agenda);
    txt_log_backup->setObjectName(QStringLiteral("txt_log_backup"));
    txt_log_backup->setReadOnly(true);
    QFont mono(QStringLiteral("Consolas"), 12);
    // Lets Qt choose another fixed-width font where Consolas is not installed.
    mono.setStyleHint(QFont::Monospace);
    txt_log_backup->setFont(mono);
    layout_agenda->addWidget(txt_log_backup, 1);
    layout->addWidget(agenda, 1);

    // Checking the button emits toggled, whose handler shows and hides the mode groups, so this
    // cannot move above their creation. The calls after it give the snapshot its first values and
    // replace the placeholder text about the last backup.
    rb_diario->setChecked(true);
    _atualizar_modo_backup();
    atualizar_valores_agendamento();
    atualizar_info_ultimo_backup();
}

// modo_backup holds one of the three strings, so exactly one group stays visible. The hidden
// entries keep their text, and a time typed for one mode is still there after switching back.
void ModuloBackup::_atualizar_modo_backup() {
    grupo_diario->setVisible(modo_backup == QStringLiteral("diario"));
    grupo_semanal->setVisible(modo_backup == QStringLiteral("semanal"));
    grupo_mensal->setVisible(modo_backup == QStringLiteral("mensal"));
}

void ModuloBackup::mostrar_status(const QString& texto, const char* cor) {
    lbl_status_backup->setText(texto);
    lbl_status_backup->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(cor)));
}

// UI thread only, since it reads widgets. The values are collected before the lock is taken, so
// the scheduler's thread waits at most for the move.
void ModuloBackup::atualizar_valores_agendamento() {
    backup::ValoresAgendamento v{combo_backup_dia_semana->currentText().toStdString(),
                                 combo_backup_dia_mes->currentText().toStdString(),
                                 ent_qtd_backups->text().toStdString()};
    std::lock_guard lock(mutex_valores_);
    valores_ = std::move(v);
}

// Returns a copy made while the lock is held, so the caller can go on using it while the UI thread
// stores newer values.
backup::ValoresAgendamento ModuloBackup::valores_agendamento() const {
    std::lock_guard lock(mutex_valores_);
    return valores_;
}

void ModuloBackup::adicionar_log_backup(const std::string& mensagem) {
    // The time is taken in the calling thread, so a line posted by the scheduler shows when the
    // event happened, not when the UI got to it. Both arguments are replaced in one arg call, so a
    // "%1" inside mensagem is left as it is.
    const QString linha = QStringLiteral("[%1] %2\n").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), q(mensagem));
    auto acrescentar = [this, linha] {
        if (!txt_log_backup) return;
        // A separate cursor appends at the end without moving the box's own cursor or losing a
        // selection the user has made.
        QTextCursor cursor(txt_log_backup->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(linha);
        // Scrolls to the bottom so that the newest line is in view.
        txt_log_backup->verticalScrollBar()->setValue(txt_log_backup->verticalScrollBar()->maximum());
    };
    // On the UI thread the line appears before the call returns; from another thread the lambda
    // carries its own copy of the line and runs later through the bridge.
    if (na_thread_ui()) {
        acrescentar();
    } else {
        ponte().postar(acrescentar);
    }
}

// When there is no text to show, the label keeps its previous contents.
void ModuloBackup::atualizar_info_ultimo_backup() {
    if (const auto texto = backup::texto_ultimo_backup(pasta_backups)) lbl_ultimo_backup->setText(q(*texto));
}

// Reads the field directly and therefore belongs to the UI thread; the scheduler gets the same
// number from the snapshot. The text is passed as typed, and its interpretation is left to
// core/backup.
void ModuloBackup::_limpar_backups_antigos() {
    backup::limpar_backups_antigos(pasta_backups, ent_qtd_backups->text().toStdString(),
                                   [this](const std::string& m) { adicionar_log_backup(m); });
}

void ModuloBackup::criar_backup_manual() {
    const fs::path loja = config::FILE_EMPRESAS();
    std::error_code ec;
    if (!fs::exists(loja, ec)) {
        app->dialogos().aviso(app, QStringLiteral("Aviso"), QStringLiteral("Não há dados para backup!"));
        return;
    }
    try {
        const fs::path copia = backup::criar_copia(loja, pasta_backups, backup::TipoCopia::Manual, carimbo());
        _limpar_backups_antigos();
        const std::string nome = nome_arquivo_utf8(copia);
        adicionar_log_backup("✅ Backup manual criado: " + nome);
        atualizar_info_ultimo_backup();
        app->dialogos().informacao(app, QStringLiteral("Sucesso"),
                                   QStringLiteral("Backup criado com sucesso!\n\nArquivo: %1\nPasta: %2")
                                       .arg(q(nome), q(caminho_exibido(pasta_backups))));
    } catch (const std::exception& e) {
        adicionar_log_backup("❌ Erro ao criar backup: " + texto_erro(e));
        app->dialogos().erro(app, QStringLiteral("Erro"), QStringLiteral("Falha ao criar backup: ") + q(texto_erro(e)));
    }
}

// Lists the copies before opening anything, so an error or an empty folder ends in a box and no
// window. show() returns at once; the restore itself happens later, when the window calls
// ao_restaurar.
void ModuloBackup::restaurar_backup() {
    std::vector<backup::CopiaBackup> copias;
    try {
        copias = backup::copias_para_restaurar(pasta_backups);
    } catch (const std::exception& e) {
        app->dialogos().erro(app, QStringLiteral("Erro"), QStringLiteral("Erro ao listar backups: ") + q(texto_erro(e)));
        return;
    }
    if (copias.empty()) {
        app->dialogos().aviso(app, QStringLiteral("Aviso"), QStringLiteral("Nenhum backup encontrado para restaurar!"));
        return;
    }
    // Closes an earlier window, so its possibly outdated list is not left open beside the new one.
    if (janela_restauracao) janela_restauracao->close();
    janela_restauracao = new JanelaRestauracao(app, std::move(copias));
    janela_restauracao->ao_restaurar = [this] { confirmar_restauracao(); };
    janela_restauracao->show();
}

// Nothing is written until a copy is chosen and the question is answered yes. On failure the
// window stays open, so the user can pick another copy. After success the register is reloaded
// from the replaced store before the log and label are updated.
void ModuloBackup::confirmar_restauracao() {
    if (!janela_restauracao) return;
    const backup::CopiaBackup* escolhida = janela_restauracao->copia_escolhida();
    if (!escolhida) {
        app->dialogos().aviso(janela_restauracao, QStringLiteral("Aviso"), QStringLiteral("Selecione um backup!"));
        return;
    }
    if (!app->dialogos().sim_nao(janela_restauracao, QStringLiteral("Confirmar"),
                                 QStringLiteral("Tem certeza que deseja restaurar este backup?\n\n"
                                                "ATENÇÃO: Todos os dados atuais serão SUBSTITUÍDOS!"))) {
        return;
    }
    // Takes the path and name out of the window's list, so the log line further down does not
    // depend on the window.
    const backup::CopiaBackup copia = *escolhida;
    try {
        backup::restaurar_copia(copia.caminho, config::FILE_EMPRESAS(), pasta_backups, configuracoes()->chave_loja,
                                carimbo());
    } catch (const std::exception& e) {
        // A file that is not a store changes nothing; other failures leave what was done.
        app->dialogos().erro(janela_restauracao, QStringLiteral("Erro"),
                             QStringLiteral("Falha ao restaurar backup: ") + q(texto_erro(e)));
        return;
    }
    // The pickers and the register's cards refresh on the register's announcement.
    app->cadastro().recarregar();
    adicionar_log_backup("✅ Dados restaurados do backup: " + copia.nome);
    atualizar_info_ultimo_backup();
    app->dialogos().informacao(janela_restauracao, QStringLiteral("Sucesso"),
                               QStringLiteral("Backup restaurado com sucesso! Os dados foram recarregados."));
    // Tested again because the window may have been destroyed while the box was shown; the
    // QPointer is null in that case.
    if (janela_restauracao) janela_restauracao->close();
}

void ModuloBackup::abrir_pasta_backup() {
    std::error_code ec;
    if (fs::exists(pasta_backups, ec)) {
        abrir_pasta_com_aviso(app->arquivos(), app->dialogos(), app, pasta_backups);
    } else {
        app->dialogos().aviso(app, QStringLiteral("Aviso"), QStringLiteral("Pasta de backups não encontrada!"));
    }
}

// Ignores the retention count: every copy the core function covers is deleted. The count it
// returns, say 7, appears in both the log line and the box.
void ModuloBackup::limpar_backups() {
    if (!app->dialogos().sim_nao(app, QStringLiteral("Confirmar"),
                                 QStringLiteral("Tem certeza que deseja remover TODOS os backups?\n\n"
                                                "Esta ação não pode ser desfeita!"))) {
        return;
    }
    try {
        const std::size_t n = backup::apagar_todas_copias(pasta_backups);
        adicionar_log_backup("🗑️ Todos os backups foram removidos (" + std::to_string(n) + " arquivos)");
        atualizar_info_ultimo_backup();
        app->dialogos().informacao(app, QStringLiteral("Sucesso"),
                                   QString::number(n) + QStringLiteral(" backups removidos com sucesso!"));
    } catch (const std::exception& e) {
        app->dialogos().erro(app, QStringLiteral("Erro"), QStringLiteral("Falha ao remover backups: ") + q(texto_erro(e)));
    }
}

// Validates the fields, starts the loop, and only then changes the buttons and the status, so a
// refused start leaves the tab as it was.
void ModuloBackup::iniciar_backup_automatico() {
    if (agendador_em_execucao()) return;
    const std::string modo_texto = modo_backup.toStdString();
    // A text that ler_modo does not recognise falls back to the daily mode.
    const auto modo = backup::ler_modo(modo_texto).value_or(backup::ModoBackup::Diario);
    // Each mode has its own time field; only the one belonging to the chosen mode is validated.
    const QLineEdit* entrada = modo == backup::ModoBackup::Semanal  ? ent_backup_horario_semanal
                               : modo == backup::ModoBackup::Mensal ? ent_backup_horario_mensal
                                                                    : ent_backup_horario;
    // The day of the month is passed in every mode. The weekday is not an argument; it reaches the
    // scheduler through the snapshot. When no schedule comes back, the result carries the title
    // and text for the warning.
    const backup::ResultadoInicio r =
        backup::validar_inicio(modo, entrada->text().toStdString(), combo_backup_dia_mes->currentText().toStdString());
    if (!r.agendamento) {
        app->dialogos().aviso(app, q(r.titulo), q(r.texto));
        return;
    }
    // Refreshed before the thread starts, so its first pass sees the fields as they are now.
    atualizar_valores_agendamento();
    if (!agendador_->iniciar(*r.agendamento)) return;
    btn_iniciar_backup_auto->setEnabled(false);
    btn_parar_backup_auto->setEnabled(true);
    mostrar_status(QStringLiteral("Status: Backup automático ATIVO (%1)").arg(q(backup::texto_modo(modo))), COR_VERDE);
}

// Asks the loop to end without waiting for it here. The status changes at once, while the start
// button stays disabled as long as the loop is still running; if it has already ended, the button
// is enabled directly at the end of this method.
void ModuloBackup::parar_backup_automatico() {
    agendador_->parar();
    btn_parar_backup_auto->setEnabled(false);
    mostrar_status(QString::fromUtf8(STATUS_DESATIVADO), COR_VERMELHO);
    // The start button comes back when the loop has ended (ao_terminar).
    if (!agendador_->em_execucao()) btn_iniciar_backup_auto->setEnabled(true);
}

void ModuloBackup::formatar_horario(QLineEdit* entrada, const std::string& nome) {
    if (!entrada) return;
    const QString novo = q(backup::formatar_horario(entrada->text().toStdString(), nome));
    // setText moves the cursor to the end, so it is skipped when formatting changes nothing;
    // otherwise an arrow key released in the middle of the time would throw the cursor to the end.
    if (novo != entrada->text()) entrada->setText(novo);
}

}  // namespace arbenta::gui
