#include "gui/modulos/bloco_sefaz.h"

#include "core/mascara_data.h"
#include "gui/arbenta_app.h"
#include "gui/comum/botao_colorido.h"
#include "gui/comum/interacao_aba.h"
#include "gui/comum/tecla_solta.h"
#include "gui/comum/tema.h"
#include "robots/navegador.h"

#include <QButtonGroup>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>

namespace arbenta::gui {

using robots::sefaz::TIPO_DESTINATARIO;
using robots::sefaz::TIPO_EMITENTE;

namespace {

// Starts from the widget's own font, so the family is kept and just weight and size change. The
// size is in pixels, not points, to fit buttons whose height is also fixed in pixels.
QFont fonte_negrito(const QWidget* w, int tamanho) {
    QFont f = w->font();
    f.setBold(true);
    f.setPixelSize(tamanho);
    return f;
}

}  // namespace

struct BlocoSefaz::Execucao {
    // The initialiser passes the member interacao, not the parameter i, which has already been
    // moved from. Members are built in declaration order, so interacao must stay declared before
    // robo. As the robot refers to that member, an Execucao has to stay where it was built;
    // run_thread creates it in place with make_shared.
    Execucao(InteracaoAba i, std::shared_ptr<std::atomic<bool>> flag, const robots::sefaz::TemposRoboNfe& tempos)
        : interacao(std::move(i)), robo(interacao, std::move(flag), tempos) {}
    InteracaoAba interacao;  // outlives the robot that refers to it
    robots::sefaz::RoboNfe robo;
};

BlocoSefaz::BlocoSefaz(QWidget* parent_, ArbentaApp* app_) : BlocoComSeletor(parent_, app_) { setup_ui(); }

BlocoSefaz::~BlocoSefaz() {
    // A run still under way is stopped; its worker keeps its own robot until it returns.
    if (execucao_.em_andamento() && ultima_) ultima_->robo.parar_robo();
}

// montar_com_seletor has to come first, because the later steps add their widgets to
// cartoes.direito. Those steps run from top to bottom of the card, and the stretch before
// criar_botoes pushes the button row to its lower edge.
void BlocoSefaz::setup_ui() {
    montar_com_seletor({QStringLiteral("📝 Log Sefaz:"), PrefixoLog::Seta, QStringLiteral("1. Selecione a Empresa para Login:"),
                        QStringLiteral("2. Configurações do Robô:")},
                       AbaSeletor::Sefaz, {&sefaz_user, &sefaz_pass});
    // The list is filled by the main window once every tab is built.

    cartoes.direito.layout->addSpacing(10);
    adicionar_credenciais();
    ent_user = credenciais.ent_user;
    ent_pass = credenciais.ent_pass;
    criar_tipo();
    criar_periodo();
    cartoes.direito.layout->addStretch(1);
    criar_botoes();
}

void BlocoSefaz::criar_tipo() {
    auto* segmentos = new QFrame(cartoes.direito.frame);
    segmentos->setObjectName(QStringLiteral("seg_sefaz"));
    auto* linha = new QHBoxLayout(segmentos);
    linha->setContentsMargins(0, 10, 0, 10);
    linha->setSpacing(2);
    seg_sefaz = new QButtonGroup(segmentos);
    seg_sefaz->setExclusive(true);
    // Rule order matters here: :hover and :checked weigh the same, so the later one wins and a
    // checked segment would not react to the mouse without the combined last rule.
    const QString estilo = QStringLiteral(
        "QPushButton { background-color: #4a4d50; border-radius: 6px; }"
        "QPushButton:hover { background-color: #5b5f63; }"
        "QPushButton:checked { background-color: %1; }"
        "QPushButton:checked:hover { background-color: %2; }")
                               .arg(QString::fromLatin1(COR_ACENTO), QString::fromLatin1(COR_ACENTO_HOVER));
    for (const char* tipo : {TIPO_DESTINATARIO, TIPO_EMITENTE}) {
        auto* botao = new QPushButton(QString::fromUtf8(tipo), segmentos);
        // This compares addresses, not text; it works because the loop takes its pointers from the
        // same two constants.
        botao->setObjectName(tipo == TIPO_DESTINATARIO ? QStringLiteral("seg_destinatario") : QStringLiteral("seg_emitente"));
        botao->setCheckable(true);
        botao->setStyleSheet(estilo);
        seg_sefaz->addButton(botao);
        linha->addWidget(botao, 1);
    }
    // One segment is checked from the start, and the exclusive group does not let a click uncheck
    // it, so sefaz_tipo normally finds a checked button.
    seg_sefaz->buttons().first()->setChecked(true);
    cartoes.direito.layout->addWidget(segmentos);
}

void BlocoSefaz::criar_periodo() {
    QVBoxLayout* layout = nullptr;
    auto* caixa = criar_caixa_titulada(QStringLiteral("📅 Período de Consulta:"), QStringLiteral("caixa_periodo"),
                                       cartoes.direito.frame, layout);
    // Computed once, when the tab is built: the period of the day the program started.
    const QDate hoje = QDate::currentDate();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    auto criar_data = [&](const QString& nome, const QDate& data) {
        auto* campo = new QLineEdit(data.toString(formato), caixa);
        campo->setObjectName(nome);
        campo->setFixedWidth(100);
        campo->setAlignment(Qt::AlignCenter);
        // The inner lambda takes campo by value since it runs long after criar_data has returned.
        ao_soltar_tecla_nomeada(campo, [this, campo](const std::string& tecla) { _formatar_data(campo, tecla); });
        return campo;
    };
    // The period runs from the first of the current month to today: a tab built on 17 March starts
    // with 01/03 and 17/03 of that year.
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

// The field is rewritten only when formatar_data returns a text. This matters because setText
// moves the cursor to the end, which would disturb typing if it were done at each key release.
void BlocoSefaz::_formatar_data(QLineEdit* campo, const std::string& tecla) {
    if (auto novo = formatar_data(campo->text().toStdString(), tecla)) {
        campo->setText(QString::fromStdString(*novo));
    }
}

// The kind is read back from the button's label, so the labels must remain the robot's own
// constants. With no button checked it falls back to TIPO_DESTINATARIO.
std::string BlocoSefaz::sefaz_tipo() const {
    auto* marcado = seg_sefaz->checkedButton();
    return marcado ? marcado->text().toStdString() : TIPO_DESTINATARIO;
}

std::string BlocoSefaz::sefaz_start() const { return ent_data_ini->text().toStdString(); }

std::string BlocoSefaz::sefaz_end() const { return ent_data_fim->text().toStdString(); }

void BlocoSefaz::run_thread() {
    if (!empresa_selecionada()) {
        app->dialogos().aviso(app, QStringLiteral("Aviso"), QStringLiteral("Selecione uma empresa na lista primeiro."));
        return;
    }
    if (execucao_.em_andamento()) return;  // the button is disabled meanwhile

    // The run's values, taken here once, the settings snapshot with them: later changes in the tab
    // do not reach a run under way.
    robots::sefaz::ValoresExecucaoNfe valores{*empresa_selecionada(), sefaz_tipo(), sefaz_start(), sefaz_end()};
    // The login and password held by the tab replace whatever the record has under these two keys,
    // so the robot logs in with the values of the current pick.
    valores.empresa["usuario"] = sefaz_user;
    valores.empresa["senha"] = sefaz_pass;

    auto run = std::make_shared<Execucao>(criar_interacao(), execucao_.robo_rodando(), tempos_robo);
    run->robo.argumentos_extras_navegador = argumentos_extras_navegador;
    Trabalho t;
    // The task holds a strong reference, so the robot lives as long as the task does, even after
    // ultima_ has moved on to another run or the tab is gone.
    t.executar = [run, valores = std::move(valores)] { run->robo.logic(valores); };
    // Ending the program: the browser is ended before the process exits.
    t.encerrar_programa = [fraca = std::weak_ptr<Execucao>(run)] {
        if (auto e = fraca.lock()) {
            // The browser is fetched before the stop, so having it at hand for the closing call
            // does not depend on what parar_robo does to the robot.
            auto navegador = e->robo.driver();
            e->robo.parar_robo();
            if (navegador) navegador->fechar();
        }
    };
    t.ao_terminar = [this] { btn_run->setEnabled(true); };
    // If the start is refused, ultima_ still points to the earlier run and the button stays
    // enabled for another try.
    if (!execucao_.iniciar(std::move(t))) return;
    ultima_ = std::move(run);
    btn_run->setEnabled(false);
}

void BlocoSefaz::parar_robo() {
    // ultima_ is not cleared when a run ends, so the message below appears just until the first
    // successful start; after that the stop goes to the latest robot.
    if (ultima_) {
        ultima_->robo.parar_robo();
    } else {
        log_msg("⚠️ Não há processo em execução no momento.");
    }
}

}  // namespace arbenta::gui
