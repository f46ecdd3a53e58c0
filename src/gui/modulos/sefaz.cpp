/*
 * Builds a tab that runs an NF-e robot for the picked company and keeps the window responsive
 * meanwhile. A pick fills the credentials; a start copies all inputs, creates a new Execucao and
 * hands it to a detached worker, whose end is posted back to the UI thread. Worker and tab share
 * ownership of the run and of Estado, so either may go first. The flag viva, cleared by the
 * destructor, tells late callbacks and boxes that the tab no longer exists.
 */
#include "gui/modulos/sefaz.h"

#include "core/mascara_data.h"
#include "gui/arbenta_app.h"
#include "gui/comum/botao_colorido.h"
#include "gui/comum/interacao_aba.h"
#include "gui/comum/ponte_ui.h"
#include "gui/comum/tecla_solta.h"
#include "gui/comum/tema.h"
#include "platform/encerramento.h"
#include "robots/navegador.h"

#include <QButtonGroup>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <thread>

namespace arbenta::gui {

using robots::sefaz::TIPO_DESTINATARIO;
using robots::sefaz::TIPO_EMITENTE;

namespace {

// Starts from the widget's own font, so the family is kept; the size is in pixels, not points.
QFont fonte_negrito(const QWidget* w, int tamanho) {
    QFont f = w->font();
    f.setBold(true);
    f.setPixelSize(tamanho);
    return f;
}

// A framed box with a bold title, inside the right card.
QFrame* criar_caixa(const QString& titulo, const QString& nome, QWidget* pai, QVBoxLayout*& layout) {
    auto* caixa = new QFrame(pai);
    caixa->setObjectName(nome);
    // The selector names this one frame; QLabel derives from QFrame and would otherwise be drawn
    // with the same border.
    caixa->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #565b5e; border-radius: 6px; }").arg(nome));
    // Handed back through the reference parameter, so the caller adds its content below the title.
    layout = new QVBoxLayout(caixa);
    layout->setContentsMargins(10, 8, 10, 10);
    auto* rotulo = new QLabel(titulo, caixa);
    rotulo->setFont(fonte_negrito(rotulo, 12));
    layout->addWidget(rotulo);
    return caixa;
}

QLineEdit* criar_campo_leitura(const QString& nome, QWidget* pai) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(nome);
    campo->setReadOnly(true);
    return campo;
}

// The style's own look, with "*" as the mask character of a password field.
class EstiloSenha : public QProxyStyle {
public:
    int styleHint(StyleHint dica, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override {
        // The hint is returned as a character code; other hints go to the base style and keep
        // their usual look.
        if (dica == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(dica, opcao, widget, retorno);
    }
};

// The tab's interaction for its workers: an InteracaoAba whose boxes are shown only while the
// tab exists (a box asked for after the tab is gone answers Cancel and shows nothing). The check
// runs on the UI thread, where the tab is destroyed.
class InteracaoSefaz : public InteracaoUsuario {
public:
    InteracaoSefaz(InteracaoAba aba, std::shared_ptr<std::atomic<bool>> viva) : aba_(std::move(aba)), viva_(std::move(viva)) {}

    void log(const std::string& mensagem) override { aba_.log(mensagem); }
    bool perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) override {
        // The call returns the answer, so the worker waits here and the captured references stay
        // valid. If the flag is false, the && stops before the box and yields false.
        return executar_na_ui([&] { return *viva_ && aba_.perguntar_ok_cancelar(titulo, texto); });
    }
    bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) override {
        return executar_na_ui([&] { return *viva_ && aba_.perguntar_sim_nao(titulo, texto); });
    }
    void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) override {
        executar_na_ui([&] {
            if (*viva_) aba_.mostrar_caixa(tipo, titulo, texto);
        });
    }

private:
    InteracaoAba aba_;
    std::shared_ptr<std::atomic<bool>> viva_;
};

}  // namespace

// Held by the tab and by each worker's lambda, so viva can still be read after the tab has been
// destroyed.
struct BlocoSefaz::Estado {
    std::shared_ptr<std::atomic<bool>> viva = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<InteracaoSefaz> interacao;
};

// One run: the robot with the interaction it talks to. The robot is built from the member
// interacao, not from the parameter i, which is already empty after the move; this relies on
// interacao being declared before robo.
struct BlocoSefaz::Execucao {
    Execucao(std::shared_ptr<InteracaoSefaz> i, const robots::sefaz::TemposRoboNfe& tempos)
        : interacao(std::move(i)), robo(*interacao, tempos) {}
    std::shared_ptr<InteracaoSefaz> interacao;  // outlives the robot that refers to it
    robots::sefaz::RoboNfe robo;
};

namespace {

// Ending the program while a run is under way: the run flag cleared and the browser ended
// before the process exits.
void encerrar_execucao(BlocoSefaz::Execucao& e) {
    // The browser handle is taken before the stop, so it is at hand for closing whatever the stop
    // does to the robot's own. It is null when there is no browser to close.
    auto navegador = e.robo.driver();
    e.robo.parar_robo();
    if (navegador) navegador->fechar();
}

}  // namespace

// setup_ui comes first because the interaction needs caixa_log. An idle Execucao is created at
// once, so parar_robo has a robot to call even before the first start.
BlocoSefaz::BlocoSefaz(QWidget* parent_, ArbentaApp* app_)
    : BlocoAba(parent_, app_), estado_(std::make_shared<Estado>()) {
    setup_ui();
    estado_->interacao = std::make_shared<InteracaoSefaz>(
        InteracaoAba(caixa_log->registrador(), app->dialogos(), app), estado_->viva);
    execucao_ = std::make_shared<Execucao>(estado_->interacao, tempos_robo);
}

// Clears the flag before anything else, so an end of run or a box that reaches the UI thread later
// skips the tab. Only a run under way needs the stop.
BlocoSefaz::~BlocoSefaz() {
    *estado_->viva = false;
    // A run still under way is stopped; its worker keeps its own robot until it returns.
    if (em_andamento_) execucao_->robo.parar_robo();
}

void BlocoSefaz::setup_ui() {
    cartoes = montar_aba_trabalho(parent, {QStringLiteral("📝 Log Sefaz:"), PrefixoLog::Seta,
                                           QStringLiteral("1. Selecione a Empresa para Login:"),
                                           QStringLiteral("2. Configurações do Robô:")});
    caixa_log = cartoes.caixa_log;
    seletor = adicionar_seletor(cartoes.esquerdo, app->lista_empresas, AbaSeletor::Sefaz, caixa_log);
    // Refers to ent_user and ent_pass, which criar_credenciais creates further down; the fields
    // must exist by the time of the first pick.
    seletor->copiar_credenciais = [this](const Empresa& empresa) {
        sefaz_user = campo(empresa, "usuario");
        sefaz_pass = campo(empresa, "senha");
        ent_user->setText(QString::fromStdString(sefaz_user));
        ent_pass->setText(QString::fromStdString(sefaz_pass));
    };
    // The list is filled by the main window once every tab is built.

    cartoes.direito.layout->addSpacing(10);
    // Each of these calls appends to the right card, so their order is the order on screen. The
    // stretch before the buttons pushes them to the bottom.
    criar_credenciais();
    criar_tipo();
    criar_periodo();
    cartoes.direito.layout->addStretch(1);
    criar_botoes();
}

void BlocoSefaz::criar_credenciais() {
    QVBoxLayout* layout = nullptr;
    auto* caixa = criar_caixa(QStringLiteral("🔑 Credenciais Carregadas:"), QStringLiteral("caixa_credenciais"),
                              cartoes.direito.frame, layout);
    auto* grade = new QGridLayout();
    grade->addWidget(new QLabel(QStringLiteral("Login:"), caixa), 0, 0);
    ent_user = criar_campo_leitura(QStringLiteral("ent_user"), caixa);
    grade->addWidget(ent_user, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Senha:"), caixa), 1, 0);
    ent_pass = criar_campo_leitura(QStringLiteral("ent_pass"), caixa);
    ent_pass->setEchoMode(QLineEdit::Password);
    // One "*" per character, whatever the style's own mask character.
    auto* estilo = new EstiloSenha();
    // setStyle does not take ownership; with the field as parent, the style is deleted together
    // with it.
    estilo->setParent(ent_pass);
    ent_pass->setStyle(estilo);
    grade->addWidget(ent_pass, 1, 1);
    grade->setColumnStretch(1, 1);
    layout->addLayout(grade);
    cartoes.direito.layout->addWidget(caixa);
}

void BlocoSefaz::criar_tipo() {
    auto* segmentos = new QFrame(cartoes.direito.frame);
    segmentos->setObjectName(QStringLiteral("seg_sefaz"));
    auto* linha = new QHBoxLayout(segmentos);
    linha->setContentsMargins(0, 10, 0, 10);
    linha->setSpacing(2);
    seg_sefaz = new QButtonGroup(segmentos);
    seg_sefaz->setExclusive(true);
    const QString estilo = QStringLiteral(
        "QPushButton { background-color: #4a4d50; border-radius: 6px; }"
        "QPushButton:hover { background-color: #5b5f63; }"
        "QPushButton:checked { background-color: %1; }"
        "QPushButton:checked:hover { background-color: %2; }")
                               .arg(QString::fromLatin1(COR_ACENTO), QString::fromLatin1(COR_ACENTO_HOVER));
    // The button's text is also the value that sefaz_tipo hands to the robot, so changing a label
    // here changes the run's input.
    for (const char* tipo : {TIPO_DESTINATARIO, TIPO_EMITENTE}) {
        auto* botao = new QPushButton(QString::fromUtf8(tipo), segmentos);
        // Compares pointers, not text; this works because the loop takes its values from these
        // same constants.
        botao->setObjectName(tipo == TIPO_DESTINATARIO ? QStringLiteral("seg_destinatario") : QStringLiteral("seg_emitente"));
        botao->setCheckable(true);
        botao->setStyleSheet(estilo);
        seg_sefaz->addButton(botao);
        linha->addWidget(botao, 1);
    }
    // Selects the first button added, TIPO_DESTINATARIO, which is also the fallback in sefaz_tipo.
    seg_sefaz->buttons().first()->setChecked(true);
    cartoes.direito.layout->addWidget(segmentos);
}

void BlocoSefaz::criar_periodo() {
    QVBoxLayout* layout = nullptr;
    auto* caixa = criar_caixa(QStringLiteral("📅 Período de Consulta:"), QStringLiteral("caixa_periodo"),
                              cartoes.direito.frame, layout);
    // Computed once, when the tab is built: the period of the day the program started.
    const QDate hoje = QDate::currentDate();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    auto criar_data = [&](const QString& nome, const QDate& data) {
        auto* campo = new QLineEdit(data.toString(formato), caixa);
        campo->setObjectName(nome);
        campo->setFixedWidth(100);
        campo->setAlignment(Qt::AlignCenter);
        ao_soltar_tecla_nomeada(campo, [this, campo](const std::string& tecla) { _formatar_data(campo, tecla); });
        return campo;
    };
    // From the first day of the month to today: a program started on the 17th offers the 1st to
    // the 17th.
    ent_data_ini = criar_data(QStringLiteral("ent_data_ini"), QDate(hoje.year(), hoje.month(), 1));
    ent_data_fim = criar_data(QStringLiteral("ent_data_fim"), hoje);
    auto* linha = new QHBoxLayout();
    linha->addStretch(1);
    linha->addWidget(ent_data_ini);
    linha->addWidget(new QLabel(QStringLiteral("até"), caixa));
    linha->addWidget(ent_data_fim);
    linha->addStretch(1);
    layout->addLayout(linha);
    cartoes.direito.layout->addWidget(caixa);
}

void BlocoSefaz::criar_botoes() {
    auto* linha = new QHBoxLayout();
    auto criar = [&](const QString& texto, const char* cor, const QString& nome) {
        auto* botao = criar_botao_colorido(texto, cor, cartoes.direito.frame);
        botao->setObjectName(nome);
        botao->setFixedHeight(35);
        botao->setFont(fonte_negrito(botao, 11));
        // Equal stretch gives the three buttons the same width.
        linha->addWidget(botao, 1);
        return botao;
    };
    btn_run = criar(QStringLiteral("▶️ INICIAR ROBÔ"), "#2ecc71", QStringLiteral("btn_run"));
    btn_stop = criar(QStringLiteral("🛑 PARAR"), "#e74c3c", QStringLiteral("btn_stop"));
    btn_clear = criar(QStringLiteral("🧹 LIMPAR"), "#7f8c8d", QStringLiteral("btn_clear"));
    QObject::connect(btn_run, &QPushButton::clicked, btn_run, [this] { run_thread(); });
    QObject::connect(btn_stop, &QPushButton::clicked, btn_stop, [this] { parar_robo(); });
    QObject::connect(btn_clear, &QPushButton::clicked, btn_clear, [this] { limpar_log(); });
    cartoes.direito.layout->addLayout(linha);
}

// Without a result from formatar_data the field is left alone, which also keeps the cursor where
// it is.
void BlocoSefaz::_formatar_data(QLineEdit* campo, const std::string& tecla) {
    if (auto novo = formatar_data(campo->text().toStdString(), tecla)) {
        campo->setText(QString::fromStdString(*novo));
    }
}

std::string BlocoSefaz::sefaz_tipo() const {
    auto* marcado = seg_sefaz->checkedButton();
    return marcado ? marcado->text().toStdString() : TIPO_DESTINATARIO;
}

std::string BlocoSefaz::sefaz_start() const { return ent_data_ini->text().toStdString(); }

std::string BlocoSefaz::sefaz_end() const { return ent_data_fim->text().toStdString(); }

// Runs on the UI thread and returns as soon as the worker has started. em_andamento_ is set here
// and cleared in fim_da_execucao, so one run at a time is under way.
void BlocoSefaz::run_thread() {
    if (!empresa_selecionada()) {
        app->dialogos().aviso(app, QStringLiteral("Aviso"), QStringLiteral("Selecione uma empresa na lista primeiro."));
        return;
    }
    if (em_andamento_) return;  // the button is disabled meanwhile

    // The run's values, taken here once: later changes in the tab do not reach a run under way.
    robots::sefaz::ValoresExecucaoNfe valores{*empresa_selecionada(), sefaz_tipo(), sefaz_start(), sefaz_end()};
    // Changes only the run's copy of the company, giving it the credentials stored at the pick;
    // the selector's record stays as it was.
    valores.empresa["usuario"] = sefaz_user;
    valores.empresa["senha"] = sefaz_pass;

    // Every run gets its own robot, so no state is carried over from the one before.
    execucao_ = std::make_shared<Execucao>(estado_->interacao, tempos_robo);
    execucao_->robo.argumentos_extras_navegador = argumentos_extras_navegador;
    // Armed before the thread exists, so a click on stop right after the start comes after the
    // arming and is not undone by it.
    execucao_->robo.armar();
    em_andamento_ = true;
    btn_run->setEnabled(false);

    // A weak reference, so the exit callback does not keep a finished run alive; lock() yields
    // null once the run is gone.
    std::weak_ptr<Execucao> fraca = execucao_;
    const int id_encerramento = plataforma::registrar_ao_encerrar([fraca] {
        if (auto e = fraca.lock()) encerrar_execucao(*e);
    });
    // The lambda owns the run, the values and Estado. It carries this along but uses it only in
    // the posted call, after viva has been checked on the thread that destroys the tab. The exit
    // callback is removed as soon as logic returns.
    std::thread([execucao = execucao_, valores = std::move(valores), estado = estado_, this, id_encerramento] {
        execucao->robo.logic(valores);
        plataforma::remover_ao_encerrar(id_encerramento);
        postar_na_ui([estado, this] {
            if (*estado->viva) fim_da_execucao();
        });
    }).detach();
}

// Only signals the robot. The start button stays disabled until logic has returned and
// fim_da_execucao has run.
void BlocoSefaz::parar_robo() { execucao_->robo.parar_robo(); }

// Reached through the worker's posted call, because it changes a widget and a flag that belong to
// the UI thread.
void BlocoSefaz::fim_da_execucao() {
    em_andamento_ = false;
    btn_run->setEnabled(true);
}

void BlocoSefaz::atualizar_lista() { seletor->atualizar_lista(); }

void BlocoSefaz::selecionar_empresa(const Empresa& empresa) { seletor->selecionar(empresa); }

void BlocoSefaz::limpar_log() { caixa_log->limpar_log(); }

}  // namespace arbenta::gui
