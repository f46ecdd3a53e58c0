#include "gui/modulos/bloco_processador.h"

#include "core/caminhos.h"
#include "core/config.h"
#include "core/processador/motor.h"
#include "gui/arbenta_app.h"
#include "gui/comum/abertura_pasta.h"
#include "gui/comum/botao_colorido.h"
#include "gui/comum/interacao_aba.h"
#include "gui/comum/rotulos.h"
#include "gui/comum/tema.h"
#include "gui/modulos/aba_processador_gui.h"
#include "platform/gerenciador_arquivos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

namespace arbenta::gui {

namespace {

// These texts are both the button captions and the values ao_mudar_modo compares, so a caption
// must be changed here and not on the button.
const QString SEGMENTO_PASTA = QStringLiteral("Processar Pasta");
const QString SEGMENTO_ARQUIVO = QStringLiteral("Processar Arquivo");

constexpr const char* COR_CINZA = "gray";
constexpr const char* COR_VERDE = "#2ecc71";
constexpr const char* COR_LARANJA = "orange";
constexpr const char* COR_VERMELHO = "#e74c3c";

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Centred label with an optional object name; a null nome leaves it unnamed. The call inside is
// qualified with gui:: because this function hides the shared one of the same name.
QLabel* criar_rotulo(const QString& texto, int tamanho, bool negrito, const char* nome, QWidget* pai) {
    auto* rotulo = gui::criar_rotulo(texto, tamanho, negrito, pai);
    if (nome) rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setAlignment(Qt::AlignHCenter);
    return rotulo;
}

// Replaces the label's whole style sheet, so any other style rule set on the label itself would be
// lost.
void mostrar_rotulo(QLabel* rotulo, const QString& texto, const char* cor) {
    rotulo->setText(texto);
    rotulo->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(cor)));
}

// "📂 RESULTADOS": grey while it cannot be used, blue once a run has handled a spreadsheet.
void pintar_resultados(QPushButton* botao, bool usavel) {
    // The disabled rule uses the same base colour, so the look follows usavel and not the enabled
    // state. Callers have to change both together.
    const QColor base(QString::fromLatin1(usavel ? "#3498db" : "#7f8c8d"));
    botao->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }"
                                        "QPushButton:hover { background-color: %2; }"
                                        "QPushButton:disabled { background-color: %1; color: #d5d8dc; }")
                             .arg(base.name(), base.darker(125).name()));
}

// One segment of the mode switch: checked in the accent colour.
QPushButton* criar_segmento(const QString& texto, const char* nome, QWidget* pai) {
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setCheckable(true);
    botao->setFixedHeight(30);
    botao->setStyleSheet(QStringLiteral("QPushButton { background-color: #4a4a4a; border-radius: 0; }"
                                        "QPushButton:hover { background-color: #5a5a5a; }"
                                        "QPushButton:checked { background-color: %1; }"
                                        "QPushButton:checked:hover { background-color: %2; }")
                             .arg(QString::fromLatin1(COR_ACENTO), QString::fromLatin1(COR_ACENTO_HOVER)));
    return botao;
}

}  // namespace

BlocoProcessador::BlocoProcessador(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoProcessador::setup_ui() {
    // The log box and both cards come from this call, so it must precede the two montar_ methods,
    // which fill the cards it returns.
    cartoes = montar_aba_trabalho(parent, {QStringLiteral("📝 Log Processador:"), PrefixoLog::Hora,
                                           QStringLiteral("1. Configuração de Origem:"),
                                           QStringLiteral("2. Opções e Execução:"), 13});
    caixa_log = cartoes.caixa_log;
    montar_origem(cartoes.esquerdo);
    montar_opcoes(cartoes.direito);
}

void BlocoProcessador::montar_origem(Cartao& cartao) {
    QWidget* card = cartao.frame;
    QVBoxLayout* l = cartao.layout;
    l->addSpacing(10);
    l->addWidget(criar_rotulo(QStringLiteral("Modo de Processamento:"), 12, false, nullptr, card));

    seg_modo_proc = new QWidget(card);
    seg_modo_proc->setObjectName(QStringLiteral("seg_modo_proc"));
    auto* segmentos = new QHBoxLayout(seg_modo_proc);
    segmentos->setContentsMargins(20, 0, 20, 0);
    segmentos->setSpacing(0);
    btn_modo_pasta = criar_segmento(SEGMENTO_PASTA, "btn_modo_pasta", seg_modo_proc);
    btn_modo_arquivo = criar_segmento(SEGMENTO_ARQUIVO, "btn_modo_arquivo", seg_modo_proc);
    segmentos->addWidget(btn_modo_pasta, 1);
    segmentos->addWidget(btn_modo_arquivo, 1);
    grupo_modo = new QButtonGroup(seg_modo_proc);
    grupo_modo->setExclusive(true);
    grupo_modo->addButton(btn_modo_pasta);
    grupo_modo->addButton(btn_modo_arquivo);
    // Checked before the signal is connected. Otherwise ao_mudar_modo would run now and use the
    // origin buttons and labels, which are created further down.
    btn_modo_pasta->setChecked(true);
    // Only a change of segment calls the handler.
    QObject::connect(grupo_modo, &QButtonGroup::buttonToggled, seg_modo_proc, [this](QAbstractButton* b, bool marcado) {
        // A change of segment emits the signal twice, once for the button released and once for
        // the one checked. Reacting only to the checked one runs the handler once, with the new
        // caption.
        if (marcado) ao_mudar_modo(b->text());
    });
    l->addWidget(seg_modo_proc);

    l->addSpacing(10);
    l->addWidget(criar_rotulo(QStringLiteral("Selecione os Dados de Origem:"), 12, false, nullptr, card));

    auto* origens = new QHBoxLayout;
    origens->setContentsMargins(10, 0, 10, 0);
    btn_destinatario = criar_botao_colorido(QStringLiteral("📁 Destinatário"), "#2980b9", card);
    btn_destinatario->setObjectName(QStringLiteral("btn_destinatario"));
    btn_emitente = criar_botao_colorido(QStringLiteral("📁 Emitente"), "#27ae60", card);
    btn_emitente->setObjectName(QStringLiteral("btn_emitente"));
    for (QPushButton* b : {btn_destinatario, btn_emitente}) {
        b->setFixedHeight(38);
        // Ignoring the caption's width, together with stretch 1, gives both buttons the same
        // width. The captions can then change icon with the mode without moving the layout.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        origens->addWidget(b, 1);
    }
    QObject::connect(btn_destinatario, &QPushButton::clicked, card, [this] { acao_selecionar_destinatario(); });
    QObject::connect(btn_emitente, &QPushButton::clicked, card, [this] { acao_selecionar_emitente(); });
    l->addLayout(origens);

    l->addSpacing(15);
    lbl_status = criar_rotulo(QString(), 0, true, "lbl_status", card);
    lbl_status->setWordWrap(true);
    mostrar_rotulo(lbl_status, QStringLiteral("Nenhuma origem selecionada"), COR_CINZA);
    l->addWidget(lbl_status);

    l->addSpacing(10);
    lbl_info_empresa = criar_rotulo(QString(), 12, true, "lbl_info_empresa", card);
    lbl_info_empresa->setWordWrap(true);
    mostrar_rotulo(lbl_info_empresa, QString(), COR_LARANJA);
    l->addWidget(lbl_info_empresa);
    l->addStretch(1);
}

void BlocoProcessador::montar_opcoes(Cartao& cartao) {
    QWidget* card = cartao.frame;
    QVBoxLayout* l = cartao.layout;
    l->addSpacing(10);

    auto* caixa = new QFrame(card);
    caixa->setObjectName(QStringLiteral("caixa_opcoes"));
    // Tied to the object name so that the background does not spread to the labels inside, since
    // QLabel is a QFrame too.
    caixa->setStyleSheet(QStringLiteral("QFrame#caixa_opcoes { background-color: %1; border-radius: 6px; }")
                             .arg(QString::fromLatin1(COR_CARTAO)));
    auto* grade = new QGridLayout(caixa);
    grade->setContentsMargins(15, 10, 15, 10);
    grade->setVerticalSpacing(10);
    auto* titulo = criar_rotulo(QStringLiteral("📋 Opções de Processamento:"), 12, true, nullptr, caixa);
    // The local criar_rotulo centres its text; this heading lines up with the tick boxes instead.
    titulo->setAlignment(Qt::AlignLeft);
    grade->addWidget(titulo, 0, 0, 1, 2);
    chk_gerar_txt = new QCheckBox(QStringLiteral("Relatório TXT"), caixa);
    chk_gerar_txt->setObjectName(QStringLiteral("chk_gerar_txt"));
    chk_gerar_pdf = new QCheckBox(QStringLiteral("Relatório PDF (Fora BA)"), caixa);
    chk_gerar_pdf->setObjectName(QStringLiteral("chk_gerar_pdf"));
    chk_gerar_total = new QCheckBox(QStringLiteral("Relatório SEFAZ Total (Entrada/Saída/Cancelada)"), caixa);
    chk_gerar_total->setObjectName(QStringLiteral("chk_gerar_total"));
    // Every report is on by default, so a run started without touching the boxes asks for all
    // three.
    for (QCheckBox* c : {chk_gerar_txt, chk_gerar_pdf, chk_gerar_total}) c->setChecked(true);
    grade->addWidget(chk_gerar_txt, 1, 0);
    grade->addWidget(chk_gerar_pdf, 1, 1);
    grade->addWidget(chk_gerar_total, 2, 0, 1, 2);
    l->addWidget(caixa);
    l->addStretch(1);

    auto* botoes = new QHBoxLayout;
    btn_iniciar = criar_botao_colorido(QStringLiteral("▶️ INICIAR"), "#2ecc71", card);
    btn_iniciar->setObjectName(QStringLiteral("btn_iniciar"));
    btn_abrir_res = new QPushButton(QStringLiteral("📂 RESULTADOS"), card);
    btn_abrir_res->setObjectName(QStringLiteral("btn_abrir_res"));
    // Stays off until habilitar_resultados is called; the grey paint on the next line has to match
    // this state.
    btn_abrir_res->setEnabled(false);
    pintar_resultados(btn_abrir_res, false);
    btn_clear = criar_botao_colorido(QStringLiteral("🧹 LIMPAR"), "#7f8c8d", card);
    btn_clear->setObjectName(QStringLiteral("btn_clear"));
    for (QPushButton* b : {btn_iniciar, btn_abrir_res, btn_clear}) {
        b->setFixedHeight(35);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        definir_fonte(b, 11, true);
        botoes->addWidget(b, 1);
    }
    QObject::connect(btn_iniciar, &QPushButton::clicked, card, [this] { iniciar_proc(); });
    QObject::connect(btn_abrir_res, &QPushButton::clicked, card, [this] { abrir_pasta_res(); });
    QObject::connect(btn_clear, &QPushButton::clicked, card, [this] { limpar_log(); });
    l->addLayout(botoes);
}

// Switches between folder and file input. A caption other than SEGMENTO_PASTA counts as file mode.
// Dropping both paths forces a new choice: a folder picked earlier would otherwise be passed on
// together with the mode "arquivo".
void BlocoProcessador::ao_mudar_modo(const QString& valor) {
    const bool pasta = valor == SEGMENTO_PASTA;
    proc_modo = pasta ? "pasta" : "arquivo";
    btn_destinatario->setText(pasta ? QStringLiteral("📁 Destinatário") : QStringLiteral("📄 Destinatário"));
    btn_emitente->setText(pasta ? QStringLiteral("📁 Emitente") : QStringLiteral("📄 Emitente"));
    mostrar_rotulo(lbl_status, QStringLiteral("Aguardando seleção..."), COR_CINZA);
    lbl_info_empresa->clear();
    proc_pasta_sel.clear();
    proc_arq_sel.clear();
}

void BlocoProcessador::acao_selecionar_destinatario() {
    realizar_selecao(config::DESTINATARIO_DIR(), QStringLiteral("Destinatário"));
}

void BlocoProcessador::acao_selecionar_emitente() { realizar_selecao(config::EMITENTE_DIR(), QStringLiteral("Emitente")); }

void BlocoProcessador::realizar_selecao(const std::filesystem::path& diretorio_inicial, const QString& tipo) {
    std::error_code erro;
    std::filesystem::create_directories(diretorio_inicial, erro);
    if (erro) {
        // The click fails; the selection and the labels stay as they were.
        std::cerr << "Erro ao criar a pasta " << caminho_exibido(diretorio_inicial) << ": " << erro.message() << "\n";
        return;
    }
    const QString inicial = q(utf8_caminho(diretorio_inicial));

    if (proc_modo == "pasta") {
        const QString pasta =
            app->dialogos().escolher_pasta(app, QStringLiteral("Selecione a Pasta - %1").arg(tipo), inicial);
        if (pasta.isEmpty()) return;
        proc_pasta_sel = caminho_utf8(pasta.toStdString());
        mostrar_rotulo(lbl_status, texto_status_pasta(tipo, pasta), COR_VERDE);
        mostrar_rotulo(lbl_info_empresa, QStringLiteral("📦 Lote: Múltiplas Empresas"), COR_LARANJA);
        log_msg(QStringLiteral("Pasta de %1 selecionada: %2").arg(tipo, pasta).toStdString());
        return;
    }

    const QString arquivo = app->dialogos().abrir_arquivo(app, QStringLiteral("Selecione o Arquivo - %1").arg(tipo),
                                                          inicial, QStringLiteral("CSV (*.csv)"));
    if (arquivo.isEmpty()) return;
    proc_arq_sel = caminho_utf8(arquivo.toStdString());
    proc_pasta_sel = proc_arq_sel.parent_path();
    mostrar_rotulo(lbl_status, texto_status_arquivo(tipo, q(nome_arquivo_utf8(proc_arq_sel))), COR_VERDE);
    log_msg(QStringLiteral("Arquivo de %1 selecionado: %2").arg(tipo, arquivo).toStdString());
    mostrar_info_arquivo(proc_arq_sel);
}

// Shows which company a chosen file belongs to, judging by its name alone; the content is not
// read. A name without a recognisable CNPJ gives a red warning but keeps the selection, so the run
// can still be started.
void BlocoProcessador::mostrar_info_arquivo(const std::filesystem::path& arquivo) {
    const auto cnpj = processador::extrair_cnpj_nome_arquivo(nome_arquivo_utf8(arquivo));
    if (!cnpj) {
        mostrar_rotulo(lbl_info_empresa, QStringLiteral("⚠️ CNPJ não identificado no nome"), COR_VERMELHO);
        return;
    }
    mostrar_rotulo(lbl_info_empresa,
                   QStringLiteral("🏢 %1\nCNPJ: %2").arg(q(buscar_razao_social_por_cnpj(*cnpj)), q(*cnpj)),
                   COR_LARANJA);
}

// Checks the selection first, then whether a run is already going, and only then builds the job.
// The mode and both paths are handed over as they stand at the click.
void BlocoProcessador::iniciar_proc() {
    if (proc_pasta_sel.empty()) {
        app->dialogos().aviso(app, QStringLiteral("Aviso"), QStringLiteral("Selecione a origem dos dados primeiro."));
        return;
    }
    if (execucao_.em_andamento()) return;  // the button is disabled meanwhile
    auto aba = std::make_shared<AbaProcessadorGui>(ponte(), this,
                                                   processador::SelecaoProcessador{proc_modo, proc_pasta_sel, proc_arq_sel});
    auto ui = std::make_shared<InteracaoAba>(ponte(), caixa_log->registrador(), app->dialogos(), app);
    Trabalho t;
    // The lambda holds shared pointers to both adapters, so they live as long as the job's
    // function does, beyond the end of this method.
    t.executar = [aba, ui] { processador::logic(*aba, *ui); };
    t.ao_terminar = [this] { ao_terminar_execucao(); };
    // A refused start returns before the button is disabled, so the user can simply try again.
    if (!execucao_.iniciar(std::move(t))) {
        app->dialogos().erro(app, QStringLiteral("Erro"), QStringLiteral("Não foi possível iniciar o processamento."));
        return;
    }
    btn_iniciar->setEnabled(false);
}

void BlocoProcessador::abrir_pasta_res() {
    const auto pasta = pasta_resultados(proc_pasta_sel, proc_gerar_total());
    if (pasta) abrir_pasta_com_aviso(app->arquivos(), app->dialogos(), app, *pasta);
}

// Searches the application's company list as it is at the time of the call, so companies
// registered after this tab was built are found too.
std::string BlocoProcessador::buscar_razao_social_por_cnpj(const std::string& cnpj) const {
    return processador::buscar_razao_social_por_cnpj(app->lista_empresas(), cnpj);
}

void BlocoProcessador::limpar_log() { caixa_log->limpar_log(); }

// These three getters read the tick boxes at the moment of the call and keep no copy, so the
// answer can change if a box is clicked between two calls.
bool BlocoProcessador::proc_gerar_txt() const { return chk_gerar_txt->isChecked(); }
bool BlocoProcessador::proc_gerar_pdf() const { return chk_gerar_pdf->isChecked(); }
bool BlocoProcessador::proc_gerar_total() const { return chk_gerar_total->isChecked(); }

// Enables and repaints in one place, because the blue colour does not follow from the enabled
// state by itself.
void BlocoProcessador::habilitar_resultados() {
    btn_abrir_res->setEnabled(true);
    pintar_resultados(btn_abrir_res, true);
}

// Set as the job's ao_terminar in iniciar_proc, this undoes the disabling done there. Without it a
// second run could not be started from the button.
void BlocoProcessador::ao_terminar_execucao() { btn_iniciar->setEnabled(true); }

}  // namespace arbenta::gui
