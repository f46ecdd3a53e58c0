#include "gui/modulos/bloco_utilitarios.h"

#include "core/config.h"
#include "core/servicos/servicos_portal.h"
#include "gui/arbenta_app.h"
#include "gui/comum/abertura_pasta.h"
#include "gui/comum/botao_colorido.h"
#include "gui/comum/caixa_credenciais.h"
#include "gui/comum/execucao_aba.h"
#include "gui/comum/interacao_aba.h"
#include "platform/gerenciador_arquivos.h"

#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace fs = std::filesystem;

namespace arbenta::gui {

namespace {

// One cell of a grid. An empty acao gives a button that is not connected to anything.
struct Botao {
    QString texto;
    std::function<void()> acao;
};

// A titled box holding a grid of equal columns filled row by row; the buttons, in order.
std::vector<QPushButton*> caixa_de_botoes(const QString& titulo, const QString& nome, int colunas, const char* cor,
                                          const char* hover, const std::vector<Botao>& botoes, QWidget* pai,
                                          QVBoxLayout* destino) {
    QVBoxLayout* layout = nullptr;
    // criar_caixa_titulada hands back the box's inner layout through its last argument, and the
    // grid is added to it below.
    auto* caixa = criar_caixa_titulada(titulo, nome, pai, layout);
    auto* grade = new QGridLayout();
    std::vector<QPushButton*> feitos;
    for (const Botao& b : botoes) {
        auto* botao = criar_botao_colorido(b.texto, cor, caixa, hover);
        // Ignored makes the grid disregard the width of the text, so a long label cannot widen its
        // column. Together with the equal stretches below, this keeps the columns the same width.
        botao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        if (b.acao) QObject::connect(botao, &QPushButton::clicked, botao, b.acao);
        // The count of buttons made so far is the index of this one, so it must be read before
        // push_back. With 3 columns the fifth button has i = 4 and lands in row 1, column 1,
        // counting from 0.
        const int i = static_cast<int>(feitos.size());
        grade->addWidget(botao, i / colunas, i % colunas);
        feitos.push_back(botao);
    }
    for (int c = 0; c < colunas; ++c) grade->setColumnStretch(c, 1);
    layout->addLayout(grade);
    destino->addWidget(caixa);
    return feitos;
}

// The buttons of the services started by `acionamento`, in the table's order.
std::vector<Botao> botoes_de(servicos::Acionamento acionamento, const std::function<void(const std::string&)>& acao) {
    std::vector<Botao> r;
    for (const servicos::ServicoPortal& s : servicos::servicos_portal()) {
        if (s.acionamento != acionamento) continue;
        const std::string texto(s.texto);
        // Both captures are copies: the click comes long after this function has returned, and
        // acao may refer to a temporary made for the call.
        r.push_back({QString::fromStdString(texto), [acao, texto] { acao(texto); }});
    }
    return r;
}

}  // namespace

// One click's worker: its robot and the InteracaoAba it speaks through, held by the thread.
struct ExecucaoServico {
    // robo is given the member interacao, so the declaration order below must hold and the object
    // must not be moved once built; iniciar_logic makes it in place with make_shared.
    ExecucaoServico(InteracaoAba i, const robots::utilitarios::TemposUtilitarios& tempos,
                    std::shared_ptr<plataforma::SimuladorTeclado> teclado)
        : interacao(std::move(i)), robo(interacao, tempos, std::move(teclado)) {}
    InteracaoAba interacao;  // outlives the robot that refers to it
    robots::utilitarios::RoboUtilitarios robo;
};

BlocoUtilitarios::BlocoUtilitarios(QWidget* parent_, ArbentaApp* app_) : BlocoComSeletor(parent_, app_) {
    setup_ui();
    // The buttons look iniciar_servico up at the click, so another starter put here later also
    // serves the buttons already built.
    iniciar_servico = [this](const std::string& servico) { iniciar_logic(servico); };
}

// montar_com_seletor must run first, since it sets up cartoes and ties the four util_ holders to
// the picker. The three grids then go into one scrolling column, in the order in which they are
// created.
void BlocoUtilitarios::setup_ui() {
    montar_com_seletor({QStringLiteral("📝 Log Utilitários:"), PrefixoLog::HoraSeta, QStringLiteral("1. Selecione a Empresa:"),
                        QStringLiteral("2. Ferramentas e Atalhos:")},
                       AbaSeletor::Utilitarios, {&util_user, &util_pass, &util_cnpj, &util_ie});

    scroll_opcoes = new QScrollArea(cartoes.direito.frame);
    scroll_opcoes->setObjectName(QStringLiteral("scroll_opcoes"));
    scroll_opcoes->setWidgetResizable(true);
    scroll_opcoes->setFrameShape(QFrame::NoFrame);
    // The content is resized to the visible width and its buttons accept being narrowed, so a
    // sideways bar is not needed.
    scroll_opcoes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No background of its own: the card shows through.
    scroll_opcoes->setStyleSheet(QStringLiteral("QScrollArea#scroll_opcoes { background: transparent; }"));
    scroll_opcoes->viewport()->setAutoFillBackground(false);
    auto* conteudo = new QWidget();
    conteudo->setObjectName(QStringLiteral("conteudo_opcoes"));
    conteudo->setAutoFillBackground(false);
    auto* coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 5, 0);
    coluna->setSpacing(10);
    criar_servicos(conteudo, coluna);
    criar_pastas(conteudo, coluna);
    criar_links(conteudo, coluna);
    coluna->addStretch(1);
    // conteudo was created without a parent; from here on the scroll area owns it and deletes it.
    scroll_opcoes->setWidget(conteudo);
    cartoes.direito.layout->addWidget(scroll_opcoes, 1);

    // This button goes into the card, not into the scrolled content, so it stays in view however
    // far the grids are scrolled.
    btn_clear = criar_botao_colorido(QStringLiteral("🧹 LIMPAR LOG"), "#7f8c8d", cartoes.direito.frame);
    btn_clear->setObjectName(QStringLiteral("btn_clear"));
    btn_clear->setFixedHeight(30);
    QObject::connect(btn_clear, &QPushButton::clicked, btn_clear, [this] { limpar_log(); });
    cartoes.direito.layout->addWidget(btn_clear);
}

// The buttons follow the portal table, so an entry added there as Automacao gets its button here
// with no further change. The clicks go through run_auto, which checks for a company first.
void BlocoUtilitarios::criar_servicos(QWidget* pai, QVBoxLayout* destino) {
    botoes_servicos = caixa_de_botoes(QStringLiteral("🛠️ Serviços Vinculados (Automação)"), QStringLiteral("caixa_servicos"), 2,
                                      "#2980b9", "#3498db",
                                      botoes_de(servicos::Acionamento::Automacao, [this](const std::string& s) { run_auto(s); }),
                                      pai, destino);
}

void BlocoUtilitarios::criar_pastas(QWidget* pai, QVBoxLayout* destino) {
    botoes_pastas = caixa_de_botoes(QStringLiteral("📂 Atalhos de Pastas"), QStringLiteral("caixa_pastas"), 2, "#d35400",
                                    "#e67e22",
                                    {{QStringLiteral("PASTA EMITENTE"), [this] { abrir_emitente(); }},
                                     {QStringLiteral("PASTA DESTINATÁRIO"), [this] { abrir_destinatario(); }},
                                     {QStringLiteral("PASTA CERTIDÃO"), [this] { abrir_certidao(); }},
                                     {QStringLiteral("PASTA DAEs"), [this] { abrir_daes(); }}},
                                    pai, destino);
}

void BlocoUtilitarios::criar_links(QWidget* pai, QVBoxLayout* destino) {
    auto botoes = botoes_de(servicos::Acionamento::Link, [this](const std::string& s) { run_link(s); });
    // This must be added last, because the code below takes botoes_links.back() as the blank
    // button. It also ensures that back() has an element even if the table yields no links.
    botoes.push_back({QString(), nullptr});  // the blank ninth cell
    botoes_links = caixa_de_botoes(QStringLiteral("🔗 Links Rápidos"), QStringLiteral("caixa_links"), 3, "#27ae60", "#2ecc71",
                                   botoes, pai, destino);
    // Never usable, yet in the colours of the others.
    QPushButton* vazio = botoes_links.back();
    vazio->setEnabled(false);
    vazio->setStyleSheet(QStringLiteral("QPushButton, QPushButton:disabled { background-color: #27ae60; }"));
}

void BlocoUtilitarios::run_auto(const std::string& servico) {
    const servicos::ServicoPortal* s = servicos::servico_por_texto(servico);
    // A text not found in the table is treated as needing a company, the stricter choice. One
    // filled value is enough to pass: with just util_ie set, the service starts. util_pass plays
    // no part in the test.
    const bool exige_empresa = !s || s->exige_empresa;
    if (exige_empresa && util_cnpj.empty() && util_ie.empty() && util_user.empty()) {
        app->dialogos().aviso(app, QStringLiteral("Atenção"), QStringLiteral("Selecione uma empresa primeiro na lista à esquerda."));
        return;
    }
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    if (iniciar_servico) iniciar_servico(servico);
}

void BlocoUtilitarios::run_link(const std::string& servico) {
    if (iniciar_servico) iniciar_servico(servico);
}

void BlocoUtilitarios::iniciar_logic(const std::string& servico) {
    // Taken here, once, with the settings snapshot: a later pick does not reach a service under way.
    const robots::utilitarios::ValoresServico valores{servico, util_cnpj, util_ie, util_user, util_pass};
    // A new robot is made per click and nothing here looks for an earlier one, so two quick clicks
    // give two workers with separate objects. They do share the keyboard that teclado points to.
    auto run = std::make_shared<ExecucaoServico>(criar_interacao(), tempos_servicos, teclado);
    // The switches are asked for anew at each click, which lets the function return different ones
    // each time. When it is empty, the robot keeps its own setting.
    if (argumentos_extras_navegador) run->robo.argumentos_extras_navegador = argumentos_extras_navegador();
    Trabalho t;
    // The task's copy of run keeps the robot and its InteracaoAba alive until the task is
    // released; the tab keeps no reference to them.
    t.executar = [run, valores] { run->robo.logic(valores); };
    // No run flag and no hold at the program's end: the browser registers itself (a window left
    // for the user stays open).
    if (!iniciar_trabalhador(ponte(), std::move(t))) {
        // A refused start is reported both in the log and in a box, as no worker exists that could
        // report it.
        log_msg("❌ Erro Geral: não foi possível iniciar a tarefa");
        app->dialogos().erro(app, QStringLiteral("Erro"),
                             QString::fromStdString("Ocorreu um erro ao executar " + servico +
                                                    ":\n\nnão foi possível iniciar a tarefa"));
    }
}

void BlocoUtilitarios::abrir_pasta(const fs::path& pasta) {
    std::error_code ec;
    if (fs::exists(pasta, ec)) {
        abrir_pasta_com_aviso(app->arquivos(), app->dialogos(), app, pasta);
    } else {
        app->dialogos().informacao(app, QStringLiteral("Info"), QStringLiteral("Pasta não existe."));
    }
}

// The four shortcuts ask config for the path at the click, so none of them keeps a path in the
// tab.
void BlocoUtilitarios::abrir_emitente() { abrir_pasta(config::EMITENTE_DIR()); }
void BlocoUtilitarios::abrir_destinatario() { abrir_pasta(config::DESTINATARIO_DIR()); }
void BlocoUtilitarios::abrir_certidao() { abrir_pasta(config::CERTIDAO_DIR()); }
void BlocoUtilitarios::abrir_daes() { abrir_pasta(config::DAE_DIR()); }

}  // namespace arbenta::gui
