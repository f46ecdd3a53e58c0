#include "gui/modulos/bloco_consulta.h"

#include "core/consulta/acoes_relatorio.h"

#include "core/caminhos.h"
#include "core/consulta/chave_acesso.h"
#include "core/consulta/importacao_chaves.h"
#include "core/consulta/modelo_texto.h"
#include "gui/arbenta_app.h"
#include "gui/comum/botao_colorido.h"
#include "gui/comum/caixa_credenciais.h"
#include "gui/comum/caixa_marcacao.h"
#include "gui/comum/rotulos.h"
#include "gui/comum/tema.h"
#include "gui/modulos/aba_consulta_gui.h"
#include "platform/gerenciador_arquivos.h"
#include "robots/consulta/robo_consulta.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace arbenta::gui {

namespace {

constexpr const char* COR_LIMPAR = "#7f8c8d";
constexpr const char* COR_INICIAR_LOTE = "#27ae60";
constexpr const char* COR_PARAR = "#e74c3c";
constexpr const char* LINHA_FECHANDO = "🛑 Fechando navegador...";
constexpr const char* LINHA_FECHADO = "✓ Navegador fechado.";

// The length is passed along because a string_view need not end in a null character.
QString qtexto(std::string_view texto) { return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())); }

// Consolas where it is installed, another fixed-pitch font elsewhere.
QFont fonte_monoespacada(int tamanho) {
    QFont fonte(QStringLiteral("Consolas"));
    fonte.setStyleHint(QFont::Monospace);
    fonte.setFixedPitch(true);
    fonte.setPixelSize(tamanho);
    return fonte;
}

// A box only the program writes: read-only, plain text, monospaced.
QPlainTextEdit* criar_caixa_somente_leitura(const QString& nome, int tamanho_fonte, QWidget* pai) {
    auto* caixa = new QPlainTextEdit(pai);
    caixa->setObjectName(nome);
    caixa->setReadOnly(true);
    caixa->setFont(fonte_monoespacada(tamanho_fonte));
    return caixa;
}

// A row of buttons sharing the width equally.
QPushButton* adicionar_botao(QHBoxLayout* linha, QWidget* pai, const QString& nome, const QString& texto,
                             const CorBotao& cor, int altura) {
    auto* botao = criar_botao_colorido(texto, cor.cor, pai, cor.hover);
    botao->setObjectName(nome);
    botao->setFixedHeight(altura);
    botao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    linha->addWidget(botao, 1);
    return botao;
}

}  // namespace

// What one run owns. The worker closure and atual_ share it, so a run that outlasts the tab still
// has its view and its worker.
struct BlocoConsulta::Execucao {
    std::shared_ptr<AbaConsultaGui> aba;
    // Declared after the view it holds a reference to, so destroyed before it.
    std::unique_ptr<consulta::TrabalhadorConsulta> trabalhador;
};

BlocoConsulta::BlocoConsulta(QWidget* parent_, ArbentaApp* app_, const consulta::PerfilConsulta& perfil,
                             const CoresConsulta& cores, AbaSeletor aba)
    : BlocoComSeletor(parent_, app_), fabrica_trabalhador(robots::consulta::fabrica_robo_consulta()), perfil_(perfil),
      cores_(cores), lote_(perfil) {
    setup_ui(aba);
}

// Runs before the BlocoAba destructor switches the bridge off. Dropping atual_ afterwards does not
// destroy a run still under way, because its closure holds a share of it.
BlocoConsulta::~BlocoConsulta() {
    // A run still under way is stopped; its worker keeps what it holds until it returns.
    if (execucao_.em_andamento() && atual_) {
        execucao_.parar();
        atual_->trabalhador->fechar_navegador(true);
    }
}

// ---- layout -----------------------------------------------------------------------------------

void BlocoConsulta::setup_ui(AbaSeletor aba) {
    // Creates the cards that every later step adds to, so it comes first. The options are built
    // from inside this call, as the callback that places them above the picker. A pick writes to
    // sefaz_user and sefaz_pass, which iniciar_execucao reads.
    montar_com_seletor({qtexto(perfil_.titulo_log), PrefixoLog::Seta, QStringLiteral("1. Selecione a Empresa para Login:"),
                        QStringLiteral("2. Parâmetros da Consulta:")},
                       aba, {&sefaz_user, &sefaz_pass}, [this] { criar_opcoes(); });
    // The picker calls this to clear the key. It uses ent_chave and texto_resultado, which are
    // created further down, so it must not be called before setup_ui has finished.
    seletor->limpar_chave = [this] {
        ent_chave->clear();
        exibir_resultado("");
    };

    adicionar_credenciais(28);
    ent_user = credenciais.ent_user;
    ent_pass = credenciais.ent_pass;
    criar_chave();
    criar_caixa_lote();
    criar_botoes_execucao();
    criar_resultado();

    // Both write to widgets made by criar_caixa_lote, so they have to follow it; they show the
    // state of the batch before anything is imported.
    atualizar_resumo_lote();
    atualizar_lista_lote();
}

void BlocoConsulta::criar_opcoes() {
    QWidget* cartao = cartoes.esquerdo.frame;
    QVBoxLayout* layout = cartoes.esquerdo.layout;
    layout->addWidget(criar_rotulo(QStringLiteral("⚙️ Configurações:"), 12, true, cartao), 0, Qt::AlignLeft);

    const QColor cor(QString::fromLatin1(cores_.marcacao ? cores_.marcacao : COR_ACENTO));
    auto criar = [&](const QString& nome, const QString& texto, bool ligado) {
        QCheckBox* caixa = criar_caixa_marcacao(texto, cor, cartao);
        caixa->setObjectName(nome);
        caixa->setChecked(ligado);
        layout->addWidget(caixa, 0, Qt::AlignLeft);
        return caixa;
    };
    const consulta::OpcoesConsulta padrao;
    chk_headless_login = criar(QStringLiteral("chk_headless_login"), QStringLiteral("🌑 Login minimizado"), padrao.headless_login);
    chk_headless_consulta = criar(QStringLiteral("chk_headless_consulta"),
                                  QStringLiteral("🌑 Consulta minimizada — ignorado por CAPTCHA"), padrao.headless_consulta);
    chk_headless_detalhada = criar(QStringLiteral("chk_headless_detalhada"), QStringLiteral("🌑 NF-e Detalhada minimizada"),
                                   padrao.headless_detalhada);
    chk_headless_relogin =
        criar(QStringLiteral("chk_headless_relogin"), QStringLiteral("🌑 Relogin minimizado"), padrao.headless_relogin);
    chk_headless_extracao =
        criar(QStringLiteral("chk_headless_extracao"), qtexto(perfil_.rotulo_extracao), padrao.headless_extracao);
    chk_gerar_pdf = criar(QStringLiteral("chk_gerar_pdf"), QStringLiteral("📄 Gerar Relatório PDF"), padrao.gerar_pdf);

    auto* separador = new QFrame(cartao);
    separador->setObjectName(QStringLiteral("separador_opcoes"));
    separador->setFixedHeight(2);
    separador->setStyleSheet(QStringLiteral("QFrame#separador_opcoes { background-color: %1; border: none; }")
                                 .arg(QString::fromLatin1(cores_.separador)));
    layout->addSpacing(4);
    layout->addWidget(separador);
    layout->addSpacing(4);
}

void BlocoConsulta::criar_chave() {
    QVBoxLayout* layout = nullptr;
    auto* caixa = criar_caixa_titulada(QStringLiteral("🏷️ Consulta Individual - Chave NF-e:"), QStringLiteral("caixa_chave"),
                                       cartoes.direito.frame, layout);
    ent_chave = new QLineEdit(caixa);
    ent_chave->setObjectName(QStringLiteral("ent_chave"));
    ent_chave->setFixedHeight(35);
    ent_chave->setAlignment(Qt::AlignCenter);
    ent_chave->setPlaceholderText(QStringLiteral("Digite ou cole a chave de 44 dígitos"));
    layout->addWidget(ent_chave);
    cartoes.direito.layout->addWidget(caixa);
}

void BlocoConsulta::criar_caixa_lote() {
    QVBoxLayout* layout = nullptr;
    auto* caixa = criar_caixa_titulada(QStringLiteral("📁 Consulta em Lote por Arquivo:"), QStringLiteral("caixa_lote"),
                                       cartoes.direito.frame, layout);
    // Narrower sides than the other boxes: a line of the list (a 44-digit key after a 20-character
    // status) takes nearly the whole card at the window's normal width.
    layout->setContentsMargins(6, 5, 6, 6);
    auto* linha = new QHBoxLayout();
    btn_importar = adicionar_botao(linha, caixa, QStringLiteral("btn_importar"), QStringLiteral("📥 Importar Arquivo"),
                                   cores_.importar, 30);
    btn_exportar = adicionar_botao(linha, caixa, QStringLiteral("btn_exportar"), QStringLiteral("📤 Gerar TXT"),
                                   cores_.exportar, 30);
    btn_exportar_pdf = adicionar_botao(linha, caixa, QStringLiteral("btn_exportar_pdf"), QStringLiteral("📄 Gerar PDF"),
                                       cores_.exportar_pdf, 30);
    btn_limpar = adicionar_botao(linha, caixa, QStringLiteral("btn_limpar"), QStringLiteral("🧹 Limpar Lote"),
                                 {COR_LIMPAR}, 30);
    linha->setSpacing(4);
    for (QPushButton* b : {btn_importar, btn_exportar, btn_exportar_pdf, btn_limpar}) {
        definir_fonte(b, 12, false);
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { padding: 0px; }"));
    }
    layout->addLayout(linha);
    QObject::connect(btn_importar, &QPushButton::clicked, btn_importar, [this] { importar_arquivo_chaves(); });
    QObject::connect(btn_exportar, &QPushButton::clicked, btn_exportar, [this] { exportar_resultado_lote(); });
    QObject::connect(btn_exportar_pdf, &QPushButton::clicked, btn_exportar_pdf, [this] { exportar_resultado_pdf(); });
    QObject::connect(btn_limpar, &QPushButton::clicked, btn_limpar, [this] { limpar_lote(); });

    lbl_resumo = criar_rotulo(QString(), 11, false, caixa);
    lbl_resumo->setObjectName(QStringLiteral("lbl_resumo"));
    lbl_resumo->setTextFormat(Qt::PlainText);
    lbl_resumo->setStyleSheet(QStringLiteral("color: #bdc3c7;"));
    lbl_resumo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lbl_resumo);

    txt_lote = criar_caixa_somente_leitura(QStringLiteral("txt_lote"), 11, caixa);
    txt_lote->setFixedHeight(85);
    // One entry per line, the whole key in view at the window's normal width.
    txt_lote->setLineWrapMode(QPlainTextEdit::NoWrap);
    txt_lote->setStyleSheet(QStringLiteral("QPlainTextEdit { padding: 0px; }"));
    txt_lote->document()->setDocumentMargin(2);
    // The status column starts at a tab stop past the widest icon: emoji come from another font
    // and are not as wide as each other, and the keys line up all the same.
    const QFontMetricsF medidas(txt_lote->font());
    qreal icone = 0;
    for (std::string_view i : consulta::ICONES_STATUS) icone = std::max(icone, medidas.horizontalAdvance(qtexto(i)));
    txt_lote->setTabStopDistance(std::ceil(medidas.horizontalAdvance(QStringLiteral("000. ")) + icone + 3));
    // A scroll by the user (wheel, bar, keys on the bar) decides whether the list follows the
    // entry being consulted: it does while that entry stays in view.
    QObject::connect(txt_lote->verticalScrollBar(), &QScrollBar::actionTriggered, txt_lote, [this](int) {
        const auto consultando = lote_.linha_consultando();
        seguir_consulta_ = !consultando || linha_visivel(*consultando, txt_lote->verticalScrollBar()->sliderPosition());
    });
    layout->addWidget(txt_lote);
    cartoes.direito.layout->addWidget(caixa);
}

void BlocoConsulta::criar_botoes_execucao() {
    auto* linha = new QHBoxLayout();
    linha->setSpacing(4);
    QWidget* cartao = cartoes.direito.frame;
    btn_buscar = adicionar_botao(linha, cartao, QStringLiteral("btn_buscar"), QStringLiteral("🔍 BUSCAR INDIVIDUAL"),
                                 cores_.buscar, 36);
    btn_lote = adicionar_botao(linha, cartao, QStringLiteral("btn_lote"), QStringLiteral("▶️ INICIAR LOTE"),
                               {COR_INICIAR_LOTE}, 36);
    btn_parar = adicionar_botao(linha, cartao, QStringLiteral("btn_parar"), QStringLiteral("🛑 PARAR"), {COR_PARAR}, 36);
    btn_limpar_log = adicionar_botao(linha, cartao, QStringLiteral("btn_limpar_log"), QStringLiteral("🧹 LIMPAR"),
                                     {COR_LIMPAR}, 36);
    for (QPushButton* b : {btn_buscar, btn_lote, btn_parar, btn_limpar_log}) {
        definir_fonte(b, 11, true);
        // Four bold labels in half the window: no room to spare at the sides.
        QFont fonte = b->font();
        fonte.setStretch(QFont::SemiCondensed);
        b->setFont(fonte);
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { padding: 0px; }"));
    }
    QObject::connect(btn_buscar, &QPushButton::clicked, btn_buscar, [this] { run_thread(); });
    QObject::connect(btn_lote, &QPushButton::clicked, btn_lote, [this] { run_lote_thread(); });
    QObject::connect(btn_parar, &QPushButton::clicked, btn_parar, [this] { parar_robo(); });
    QObject::connect(btn_limpar_log, &QPushButton::clicked, btn_limpar_log, [this] { limpar_log(); });
    cartoes.direito.layout->addSpacing(2);
    cartoes.direito.layout->addLayout(linha);
}

void BlocoConsulta::criar_resultado() {
    QWidget* cartao = cartoes.direito.frame;
    cartoes.direito.layout->addWidget(criar_rotulo(QStringLiteral("📄 Resultado da Busca:"), 12, true, cartao), 0,
                                      Qt::AlignLeft);
    texto_resultado = criar_caixa_somente_leitura(QStringLiteral("texto_resultado"), 12, cartao);
    // 130 high at the window's normal size, where it takes the rest of the card; on a small screen
    // it gives way down to four lines, so that the buttons and the batch stay in view.
    texto_resultado->setMinimumHeight(60);
    cartoes.direito.layout->addWidget(texto_resultado, 1);
}

// ---- result box and log -----------------------------------------------------------------------

void BlocoConsulta::exibir_resultado(const std::string& texto) {
    // Plain text whatever it holds: the portal's words are never read as markup.
    texto_resultado->setPlainText(QString::fromStdString(texto));
}

// Extends the base version, which empties the log alone, so that one click also clears the result
// box.
void BlocoConsulta::limpar_log() {
    caixa_log->limpar_log();
    exibir_resultado("");
}

void BlocoConsulta::log_msg_link(const std::string& msg, const std::filesystem::path& caminho) {
    try {
        log_msg(msg);
        if (!perfil_.regras.aba.linhas_link) return;
        std::error_code erro;
        if (!caminho.empty() && std::filesystem::exists(caminho, erro)) {
            const QString linha = QStringLiteral("   📂 Clique aqui para abrir a pasta: ") +
                                  QString::fromStdString(caminho_exibido(caminho));
            caixa_log->escrever_link(linha, [this, caminho] { abrir_pasta_arquivo(caminho); });
        } else {
            caixa_log->escrever_linha(QStringLiteral("   ⚠️ Arquivo não encontrado ou caminho inválido"));
        }
    } catch (const std::exception&) {
        try {
            log_msg(msg);
            if (!caminho.empty()) caixa_log->escrever_linha(QStringLiteral("   📂 ") + QString::fromStdString(caminho_exibido(caminho)));
        } catch (const std::exception&) {
        }
    }
}

void BlocoConsulta::abrir_pasta_arquivo(const std::filesystem::path& caminho) {
    const QString exibido = QString::fromStdString(caminho_exibido(caminho));
    std::error_code erro;
    if (!std::filesystem::exists(caminho, erro)) {
        app->dialogos().aviso(app, QStringLiteral("Aviso"), QStringLiteral("Arquivo não encontrado:\n") + exibido);
        return;
    }
    std::optional<std::string> falha;
    try {
        falha = app->arquivos().mostrar_arquivo(caminho);
    } catch (const std::exception& e) {
        falha = e.what();
    }
    if (falha) app->dialogos().erro(app, QStringLiteral("Erro"), QStringLiteral("Erro ao abrir pasta:\n") + QString::fromStdString(*falha));
}

// ---- batch --------------------------------------------------------------------------------------

void BlocoConsulta::atualizar_resumo_lote() { lbl_resumo->setText(QString::fromStdString(lote_.texto_resumo())); }

int BlocoConsulta::linhas_visiveis_lote() const {
    const QTextBlock primeira = txt_lote->document()->firstBlock();
    const qreal altura = txt_lote->document()->documentLayout()->blockBoundingRect(primeira).height();
    if (altura <= 0) return 1;
    return std::max(1, static_cast<int>((txt_lote->viewport()->height() - 2 * txt_lote->document()->documentMargin()) / altura));
}

bool BlocoConsulta::linha_visivel(std::size_t linha, int primeira_visivel) const {
    const auto l = static_cast<long long>(linha);
    return l >= primeira_visivel && l < primeira_visivel + linhas_visiveis_lote();
}

void BlocoConsulta::atualizar_lista_lote() {
    QScrollBar* vertical = txt_lote->verticalScrollBar();
    QScrollBar* horizontal = txt_lote->horizontalScrollBar();
    // Another batch starts at its top and is followed again; an update of the same batch keeps
    // where the user left the list.
    const bool outro_lote = lote_.geracao() != geracao_lista_;
    geracao_lista_ = lote_.geracao();
    if (outro_lote) seguir_consulta_ = true;
    const int topo = outro_lote ? 0 : vertical->value();
    const int lado = outro_lote ? 0 : horizontal->value();
    txt_lote->setPlainText(QString::fromStdString(lote_.texto_lista("\t")));
    horizontal->setValue(lado);
    vertical->setValue(topo);
    if (!seguir_consulta_) return;
    const auto linha = lote_.linha_consultando();
    if (!linha || linha_visivel(*linha, vertical->value())) return;
    // The least scroll that brings the entry into view.
    const int l = static_cast<int>(*linha);
    vertical->setValue(l < vertical->value() ? l : l - linhas_visiveis_lote() + 1);
}

bool BlocoConsulta::atualizar_item_lote(std::ptrdiff_t indice, std::string status, std::string mensagem,
                                        std::optional<consulta::Eventos> eventos) {
    // When the batch refuses the update, the method returns false and redraws nothing. On success
    // both views are rebuilt, as the change can affect the counts as well as the item's line.
    if (!lote_.atualizar_item_lote(indice, std::move(status), std::move(mensagem), std::move(eventos))) return false;
    atualizar_resumo_lote();
    atualizar_lista_lote();
    return true;
}

void BlocoConsulta::aviso(std::string_view texto) {
    app->dialogos().aviso(app, qtexto(consulta::TITULO_AVISO), qtexto(texto));
}

void BlocoConsulta::importar_arquivo_chaves() {
    if (importando_) return;  // the button is disabled meanwhile
    if (execucao_.em_andamento()) {
        aviso(perfil_.aviso_importar_ocupado);
        return;
    }
    const auto pastas = consulta::criar_pastas_importacao(perfil_);
    if (!pastas) return;  // no start folder: nothing to open, no box

    std::filesystem::path inicio = pastas->destinatario;
    if (perfil_.regras.importacao.pergunta_origem) {
        const auto origem = app->dialogos().sim_nao_cancelar(app, qtexto(consulta::TITULO_ORIGEM_ARQUIVO),
                                                             qtexto(consulta::TEXTO_ORIGEM_ARQUIVO));
        if (!origem) return;
        if (!*origem) inicio = pastas->emitente;
    }

    QStringList filtros;
    for (const auto& f : consulta::filtros_importacao(perfil_))
        filtros << QString::fromStdString(f.nome) + QStringLiteral(" (") + QString::fromStdString(f.padroes) + QStringLiteral(")");
    const QString escolhido = app->dialogos().abrir_arquivo(app, qtexto(consulta::TITULO_DIALOGO_IMPORTACAO),
                                                            QString::fromStdString(utf8_caminho(inicio)),
                                                            filtros.join(QStringLiteral(";;")));
    if (escolhido.isEmpty()) return;

    iniciar_importacao(caminho_utf8(escolhido.toStdString()));
}

void BlocoConsulta::iniciar_importacao(const std::filesystem::path& arquivo) {
    importando_ = true;
    habilitar_botoes(false);
    log_msg(consulta::preencher_modelo(consulta::LOG_LENDO_ARQUIVO, {{"{arquivo}", nome_arquivo_utf8(arquivo)}}));
    auto resultado = std::make_shared<consulta::ResultadoImportacao>();
    const consulta::PerfilConsulta* perfil = &perfil_;
    Trabalho trabalho;
    trabalho.executar = [resultado, arquivo, perfil] { *resultado = consulta::importar_arquivo_chaves(arquivo, *perfil); };
    trabalho.ao_terminar = [this, resultado] { terminar_importacao(std::move(*resultado)); };
    // Without a thread to spare, the file is read here, as the window waits.
    if (!iniciar_trabalhador(ponte(), std::move(trabalho))) terminar_importacao(consulta::importar_arquivo_chaves(arquivo, perfil_));
}

void BlocoConsulta::terminar_importacao(consulta::ResultadoImportacao r) {
    importando_ = false;
    habilitar_botoes(true);
    if (r.novo_lote) {
        lote_.substituir(std::move(*r.novo_lote));
        atualizar_resumo_lote();
        atualizar_lista_lote();
    }
    for (const std::string& linha : r.linhas_log) log_msg(linha);
    criar_interacao().mostrar_caixa(r.caixa.tipo, r.caixa.titulo, r.caixa.texto);
}

void BlocoConsulta::habilitar_botoes(bool habilitados) {
    for (QPushButton* b : {btn_importar, btn_exportar, btn_exportar_pdf, btn_limpar, btn_buscar, btn_lote, btn_parar,
                           btn_limpar_log})
        b->setEnabled(habilitados);
}

// Gives both report exports the same two outlets: plain log lines, and a line with a link to the
// written file. The callbacks hold this tab, so they are for use on the UI thread while it lives.
consulta::SaidaRelatorio BlocoConsulta::saida_relatorio() {
    return {[this](const std::string& linha) { log_msg(linha); },
            [this](const std::string& mensagem, const std::filesystem::path& arquivo) { log_msg_link(mensagem, arquivo); }};
}

// Both buttons write the batch as it stands now (a run may be going on), filed for the company
// picked now.
void BlocoConsulta::exportar_resultado_lote() {
    auto ui = criar_interacao();
    consulta::exportar_resultado_lote(perfil_, lote_.chaves_lote(), empresa_selecionada(), *configuracoes(),
                                      saida_relatorio(), ui);
}

void BlocoConsulta::exportar_resultado_pdf() {
    auto ui = criar_interacao();
    consulta::exportar_resultado_pdf(perfil_, lote_.chaves_lote(), empresa_selecionada(), *configuracoes(),
                                     saida_relatorio(), ui);
}

void BlocoConsulta::limpar_lote() {
    if (importando_) return;  // the button is disabled meanwhile
    if (execucao_.em_andamento()) {
        aviso(perfil_.aviso_limpar_ocupado);
        return;
    }
    lote_.limpar();
    atualizar_resumo_lote();
    atualizar_lista_lote();
    log_msg(std::string(consulta::LOG_LOTE_LIMPO));
}

// ---- runs -----------------------------------------------------------------------------------

consulta::OpcoesConsulta BlocoConsulta::opcoes() const {
    // Reads the boxes as they are at the moment of the call, so it belongs on the UI thread.
    consulta::OpcoesConsulta o;
    o.headless_login = chk_headless_login->isChecked();
    o.headless_consulta = chk_headless_consulta->isChecked();
    o.headless_detalhada = chk_headless_detalhada->isChecked();
    o.headless_relogin = chk_headless_relogin->isChecked();
    o.headless_extracao = chk_headless_extracao->isChecked();
    o.gerar_pdf = chk_gerar_pdf->isChecked();
    return o;
}

std::string BlocoConsulta::chave_nfe() const { return ent_chave->text().toStdString(); }

void BlocoConsulta::run_thread() {
    if (execucao_.em_andamento() || importando_) return;  // the button is disabled meanwhile
    if (!empresa_selecionada()) {
        aviso(perfil_.aviso_sem_empresa);
        return;
    }
    consulta::ChaveAcesso chave = consulta::limpar_chave(chave_nfe());
    if (chave.size() != consulta::TAMANHO_CHAVE) {
        aviso(perfil_.aviso_chave_44);
        return;
    }
    iniciar_execucao(false, {*empresa_selecionada(), {std::move(chave)}});
}

void BlocoConsulta::run_lote_thread() {
    if (execucao_.em_andamento() || importando_) return;
    if (!empresa_selecionada()) {
        aviso(perfil_.aviso_sem_empresa);
        return;
    }
    switch (lote_.verificar_inicio_lote()) {
        case consulta::InicioLote::LoteVazio: aviso(perfil_.aviso_lote_vazio); return;
        case consulta::InicioLote::PerguntarReinicio:
            if (!app->dialogos().sim_nao(app, qtexto(perfil_.titulo_reiniciar), qtexto(perfil_.texto_reiniciar))) return;
            lote_.reiniciar();
            atualizar_resumo_lote();
            atualizar_lista_lote();
            break;
        case consulta::InicioLote::Iniciar: break;
    }
    iniciar_execucao(true, {*empresa_selecionada(), {}});
}

void BlocoConsulta::iniciar_execucao(bool em_lote, consulta::ValoresConsulta valores) {
    // The run's values, taken here once: the login and password as the tab shows them (the settings
    // snapshot came with the values, made at the click).
    if (!valores.empresa.is_object()) valores.empresa = Empresa::object();
    valores.empresa["usuario"] = sefaz_user;
    valores.empresa["senha"] = sefaz_pass;

    auto run = std::make_shared<Execucao>();
    run->aba = std::make_shared<AbaConsultaGui>(ponte(), this, perfil_, criar_interacao());
    if (fabrica_trabalhador) run->trabalhador = fabrica_trabalhador(*run->aba, execucao_.robo_rodando());
    if (!run->trabalhador) return;

    Trabalho t;
    t.executar = [run, em_lote, valores = std::move(valores), flag = execucao_.robo_rodando(), pausa = pausa_fim,
                  perfil = &perfil_] {
        try {
            if (em_lote) {
                run->trabalhador->logic_lote(valores);
            } else {
                run->trabalhador->logic(valores);
            }
        } catch (...) {
            // the worker reports its own failures; the run ends all the same
        }
        // The end of the run, whatever ended it.
        std::this_thread::sleep_for(pausa);
        flag->store(false);
        if (run->trabalhador->fechar_navegador(false) && perfil->regras.lote.registra_fechamento_navegador) {
            run->aba->interacao().log(LINHA_FECHANDO);
            run->aba->interacao().log(LINHA_FECHADO);
        }
    };
    // Ending the program: the browser is ended before the process exits.
    t.encerrar_programa = [fraca = std::weak_ptr<Execucao>(run)] {
        if (auto e = fraca.lock()) e->trabalhador->fechar_navegador(false);
    };
    t.ao_terminar = [this] { terminar_execucao(); };
    if (!execucao_.iniciar(std::move(t))) return;
    atual_ = std::move(run);
    parada_pedida_ = false;
    btn_buscar->setEnabled(false);
    btn_lote->setEnabled(false);
}

void BlocoConsulta::parar_robo() {
    if (!execucao_.em_andamento() || !atual_) return;  // with no run, the stop changes nothing
    execucao_.parar();
    parada_pedida_ = true;
    if (atual_->trabalhador->fechar_navegador(true) && perfil_.regras.lote.registra_fechamento_navegador) {
        log_msg(LINHA_FECHANDO);
        log_msg(LINHA_FECHADO);
    }
}

void BlocoConsulta::terminar_execucao() {
    // The reason written to consultations still open: the user's stop if PARAR was used, otherwise
    // a failure. A zero count from encerrar_consultas means no item changed, so the redraw is
    // skipped.
    const std::string_view motivo =
        parada_pedida_ ? consulta::MENSAGEM_INTERROMPIDA_USUARIO : consulta::MENSAGEM_INTERROMPIDA_FALHA;
    if (lote_.encerrar_consultas(motivo) > 0) {
        atualizar_resumo_lote();
        atualizar_lista_lote();
    }
    // Gives up only the tab's share; the run is destroyed when its last holder lets go. From here
    // parar_robo finds no run and does nothing.
    atual_.reset();
    parada_pedida_ = false;
    btn_buscar->setEnabled(true);
    btn_lote->setEnabled(true);
}

}  // namespace arbenta::gui
