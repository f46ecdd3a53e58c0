#include "gui/modulos/bloco_efiscalizacao.h"

#include "core/caminhos.h"
#include "core/config.h"
#include "gui/arbenta_app.h"
#include "gui/comum/abertura_pasta.h"
#include "gui/comum/botao_colorido.h"
#include "gui/comum/caixa_credenciais.h"
#include "gui/comum/janela_carregamento.h"
#include "gui/comum/rotulos.h"
#include "gui/modulos/aba_efiscalizacao_gui.h"
#include "platform/gerenciador_arquivos.h"
#include "robots/efiscalizacao/regras_efiscalizacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace arbenta::gui {

namespace {

QString q(const std::string& texto) { return QString::fromStdString(texto); }

}  // namespace

struct BlocoEfiscalizacao::Execucao {
    Execucao(PonteAba ponte, BlocoEfiscalizacao* bloco, InteracaoAba interacao, std::shared_ptr<std::atomic<bool>> flag,
             const robots::efiscalizacao::TemposRoboEfiscalizacao& tempos)
        : aba(std::move(ponte), bloco, std::move(interacao)), robo(aba, std::move(flag), tempos) {}
    AbaEfiscalizacaoGui aba;  // outlives the robot that refers to it
    robots::efiscalizacao::RoboEfiscalizacao robo;
};

BlocoEfiscalizacao::BlocoEfiscalizacao(QWidget* parent_, ArbentaApp* app_) : BlocoComSeletor(parent_, app_) { setup_ui(); }

BlocoEfiscalizacao::~BlocoEfiscalizacao() { delete loading_window_.data(); }

void BlocoEfiscalizacao::setup_ui() {
    montar_com_seletor({QStringLiteral("📝 Log e-Fiscalização:"), PrefixoLog::Seta, QStringLiteral("1. Selecione a Empresa para Login:"),
                        QStringLiteral("2. Opções do Módulo:")},
                       AbaSeletor::Efiscalizacao, {&efisc_user, &efisc_pass});
    // The list is filled by the main window once every tab is built.

    cartoes.direito.layout->addSpacing(10);
    adicionar_credenciais(28);
    ent_user = credenciais.ent_user;
    ent_pass = credenciais.ent_pass;
    criar_modulo();
    cartoes.direito.layout->addStretch(1);
    criar_botoes();
}

void BlocoEfiscalizacao::criar_modulo() {
    QVBoxLayout* layout = nullptr;
    auto* caixa = criar_caixa_titulada(QStringLiteral("⚙️ Selecione o Módulo/Relatório:"), QStringLiteral("caixa_modulo"),
                                       cartoes.direito.frame, layout);

    chk_minimizar = new QCheckBox(QStringLiteral("🌑 Minimizar após Login"), caixa);
    chk_minimizar->setObjectName(QStringLiteral("chk_minimizar"));
    chk_minimizar->setChecked(true);
    QPalette acento = chk_minimizar->palette();
    acento.setColor(QPalette::Text, QColor(QStringLiteral("#3498db")));  // the check mark
    chk_minimizar->setPalette(acento);
    layout->addWidget(chk_minimizar);

    cbox_modulo = new QComboBox(caixa);
    cbox_modulo->setObjectName(QStringLiteral("cbox_modulo"));
    cbox_modulo->setFixedHeight(28);
    // Qt's own handler of the finished edit selects an item whose text was typed exactly; that
    // is still typing, not a pick, so the flag is up around it (slots run in connection order).
    auto* edicao = new QLineEdit(cbox_modulo);
    QObject::connect(edicao, &QLineEdit::editingFinished, cbox_modulo, [this] { editando_destino_ = true; });
    cbox_modulo->setLineEdit(edicao);
    QObject::connect(edicao, &QLineEdit::editingFinished, cbox_modulo, [this] { editando_destino_ = false; });
    // A typed text stays as typed: never added to the list, never completed.
    cbox_modulo->setInsertPolicy(QComboBox::NoInsert);
    cbox_modulo->setCompleter(nullptr);
    for (const char* destino : DESTINOS_EFISCALIZACAO) cbox_modulo->addItem(QString::fromUtf8(destino));
    cbox_modulo->setCurrentIndex(cbox_modulo->findText(QString::fromUtf8(DESTINO_PADRAO_EFISCALIZACAO)));
    QObject::connect(cbox_modulo, &QComboBox::textActivated, cbox_modulo, [this](const QString& escolha) {
        if (!editando_destino_) ao_mudar_modulo(escolha);
    });
    layout->addWidget(cbox_modulo);

    frame_ano_dae = new QFrame(caixa);
    frame_ano_dae->setObjectName(QStringLiteral("frame_ano_dae"));
    auto* linha = new QHBoxLayout(frame_ano_dae);
    linha->setContentsMargins(0, 5, 0, 0);
    linha->addWidget(criar_rotulo(QStringLiteral("Ano do DAE:"), 0, true, frame_ano_dae));
    entry_ano_dae = new QLineEdit(QString::number(QDate::currentDate().year()), frame_ano_dae);
    entry_ano_dae->setObjectName(QStringLiteral("entry_ano_dae"));
    entry_ano_dae->setFixedSize(100, 28);
    entry_ano_dae->setAlignment(Qt::AlignCenter);
    linha->addWidget(entry_ano_dae);
    linha->addStretch(1);
    layout->addWidget(frame_ano_dae);

    cartoes.direito.layout->addWidget(caixa);
}

void BlocoEfiscalizacao::criar_botoes() {
    auto* card = cartoes.direito.frame;
    auto criar = [card](const QString& texto, const char* cor, const char* hover, const QString& nome, QWidget* pai) {
        auto* botao = criar_botao_colorido(texto, cor, pai ? pai : card, hover);
        botao->setObjectName(nome);
        botao->setFixedHeight(35);
        botao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        definir_fonte(botao, 11, true);
        return botao;
    };

    frame_btn_dae = new QFrame(card);
    frame_btn_dae->setObjectName(QStringLiteral("frame_btn_dae"));
    auto* linha_dae = new QHBoxLayout(frame_btn_dae);
    linha_dae->setContentsMargins(0, 0, 0, 5);
    btn_abrir_dae = criar(QStringLiteral("📂 ABRIR PASTA DAEs"), "#7f8c8d", "#95a5a6", QStringLiteral("btn_abrir_dae"),
                          frame_btn_dae);
    linha_dae->addWidget(btn_abrir_dae);
    QObject::connect(btn_abrir_dae, &QPushButton::clicked, btn_abrir_dae, [this] { abrir_pasta_daes(); });
    cartoes.direito.layout->addWidget(frame_btn_dae);

    auto* linha = new QHBoxLayout();
    btn_run = criar(QStringLiteral("⬇️ ACESSAR"), "#2c3e50", "#34495e", QStringLiteral("btn_run"), nullptr);
    btn_stop = criar(QStringLiteral("🛑 PARAR"), "#e74c3c", nullptr, QStringLiteral("btn_stop"), nullptr);
    btn_clear = criar(QStringLiteral("🧹 LIMPAR"), "#7f8c8d", nullptr, QStringLiteral("btn_clear"), nullptr);
    for (QPushButton* b : {btn_run, btn_stop, btn_clear}) linha->addWidget(b, 1);
    QObject::connect(btn_run, &QPushButton::clicked, btn_run, [this] { run_thread(); });
    QObject::connect(btn_stop, &QPushButton::clicked, btn_stop, [this] { parar_robo(); });
    QObject::connect(btn_clear, &QPushButton::clicked, btn_clear, [this] { limpar_log(); });
    cartoes.direito.layout->addLayout(linha);
}

void BlocoEfiscalizacao::ao_mudar_modulo(const QString& escolha) {
    const bool dae = escolha.contains(QStringLiteral("Relação de DAEs"));
    frame_ano_dae->setVisible(dae);
    btn_abrir_dae->setEnabled(dae);
}

void BlocoEfiscalizacao::abrir_pasta_daes() {
    try {
        const fs::path pasta = config::DAE_DIR();
        const std::string caminho = caminho_exibido(fs::absolute(pasta));
        if (!fs::exists(pasta)) {
            app->dialogos().informacao(app, QStringLiteral("Informação"),
                                       QStringLiteral("A pasta %1 não existe ainda.").arg(q(caminho)));
            return;
        }
        if (abrir_pasta_com_aviso(app->arquivos(), app->dialogos(), app, pasta)) log_msg("Pasta aberta: " + caminho);
    } catch (const std::exception& e) {
        app->dialogos().erro(app, QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

void BlocoEfiscalizacao::atencao(const QString& texto) { app->dialogos().aviso(app, QStringLiteral("Atenção"), texto); }

void BlocoEfiscalizacao::run_thread() {
    namespace ef = robots::efiscalizacao;
    if (!empresa_selecionada()) {
        atencao(QStringLiteral("Selecione uma empresa."));
        return;
    }
    if (execucao_.em_andamento()) return;  // the button is disabled meanwhile

    // The run's values, taken here together: the company (its CNPJ, and the login and password
    // the tab shows), the destination and the year, and the settings snapshot. Later changes in
    // the tab do not reach it.
    ef::ValoresEfiscalizacao valores;
    valores.empresa = *empresa_selecionada();
    if (!valores.empresa.is_object()) valores.empresa = Empresa::object();
    valores.empresa["usuario"] = efisc_user;
    valores.empresa["senha"] = efisc_pass;
    valores.destino = destino();
    if (ef::execucao_dae(valores.destino)) {
        valores.ano = ano_dae();
        // The year names the list's folder and goes into the file name; an empty year only opens
        // the list's page for the user.
        if (!valores.ano.empty() && !ef::ano_dae_valido(valores.ano)) {
            atencao(QStringLiteral("Informe o ano do DAE com quatro dígitos (por exemplo, %1).")
                        .arg(QDate::currentDate().year()));
            return;
        }
        // The list is filed under the company's CNPJ and asked for by its branch suffix.
        if (!valores.ano.empty() && !ef::sufixo_cnpj(campo(valores.empresa, "cnpj"))) {
            atencao(QStringLiteral("A empresa selecionada não tem um CNPJ com 14 dígitos no cadastro.\n"
                                   "Corrija o CNPJ para baixar a Relação de DAEs."));
            return;
        }
    }

    auto run = std::make_shared<Execucao>(ponte(), this, criar_interacao(), execucao_.robo_rodando(), tempos_robo);
    run->robo.argumentos_extras_navegador = argumentos_extras_navegador;
    Trabalho t;
    // The browser the last run left open stays open for the user but is no longer the tab's: the
    // new run lets it go first, on its own thread (its driver takes a moment to end).
    t.executar = [run, anterior = ultima_, valores = std::move(valores)]() mutable {
        if (anterior) {
            anterior->robo.soltar_navegador();
            anterior.reset();
        }
        run->robo.logic(valores);
    };
    // At the program's end the run's browser stays open for the user: the browser itself lets go.
    t.ao_terminar = [this] {
        _fechar_tela_carregamento();
        btn_run->setEnabled(true);
    };
    if (!execucao_.iniciar(std::move(t))) return;
    ultima_ = std::move(run);
    btn_run->setEnabled(false);
}

void BlocoEfiscalizacao::parar_robo() {
    if (ultima_) {
        ultima_->robo.parar_robo();  // also closes the loading window
        return;
    }
    log_msg("⚠️ Não há processo em execução no momento.");
    fechar_carregamento();
}

std::shared_ptr<robots::Navegador> BlocoEfiscalizacao::driver() const {
    return ultima_ ? ultima_->robo.driver() : nullptr;
}

std::string BlocoEfiscalizacao::destino() const { return cbox_modulo->currentText().toStdString(); }

std::string BlocoEfiscalizacao::ano_dae() const { return entry_ano_dae->text().toStdString(); }

bool BlocoEfiscalizacao::minimizar_pos_login() const { return chk_minimizar->isChecked(); }

void BlocoEfiscalizacao::mostrar_carregamento(const std::string& mensagem) {
    ponte().postar([this, m = q(mensagem)] { _criar_tela_carregamento(m); });
}

void BlocoEfiscalizacao::atualizar_carregamento(const std::string& mensagem) {
    ponte().postar([this, m = q(mensagem)] { _mudar_mensagem_carregamento(m); });
}

void BlocoEfiscalizacao::fechar_carregamento() {
    ponte().postar([this] { _fechar_tela_carregamento(); });
}

JanelaCarregamento* BlocoEfiscalizacao::loading_window() const { return loading_window_.data(); }

void BlocoEfiscalizacao::_criar_tela_carregamento(const QString& mensagem) {
    if (loading_window_) return;
    loading_window_ = new JanelaCarregamento(app, mensagem);
    loading_window_->abrir();
}

void BlocoEfiscalizacao::_mudar_mensagem_carregamento(const QString& mensagem) {
    if (loading_window_ && loading_window_->lbl_loading_msg) loading_window_->definir_mensagem(mensagem);
}

void BlocoEfiscalizacao::_fechar_tela_carregamento() {
    if (!loading_window_) return;
    JanelaCarregamento* janela = loading_window_.data();
    loading_window_.clear();
    janela->hide();  // gives the input back to the program
    delete janela;
}

}  // namespace arbenta::gui
