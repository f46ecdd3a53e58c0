/*
 * Builds the main window in a fixed order: tray icon, data folders, company register, tabs, and
 * then the link that refreshes the company pickers whenever the register announces a change. Each
 * tab object receives the window itself and reaches dialogs, register and file services through
 * it. Closing has two paths: closeEvent normally hides the window in the tray, while destruir sets
 * destruindo_ first so that the same event is accepted and the event loop ends. Start-up warnings
 * and the tray's callbacks are posted with zero timers, so they run from the event loop and not
 * inside the constructor or the menu's signal.
 */
#include "gui/arbenta_app.h"

#include "core/config.h"
#include "core/configuracoes.h"
#include "core/loja.h"
#include "gui/modulos/modulo_backup.h"
#include "gui/modulos/bloco_com_seletor.h"
#include "gui/modulos/bloco_cte.h"
#include "gui/modulos/bloco_efiscalizacao.h"
#include "gui/modulos/bloco_empresa.h"
#include "gui/modulos/bloco_informacoes.h"
#include "gui/modulos/bloco_mdfe.h"
#include "gui/modulos/bloco_processador.h"
#include "gui/modulos/bloco_sefaz.h"
#include "gui/modulos/bloco_utilitarios.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

#include <iostream>

namespace arbenta::gui {

// The size test comes first because at(1) needs a second element. Only that position counts:
// {"app", "--x", "--minimized"} gives false.
bool argumentos_pedem_minimizar(const QStringList& argumentos) {
    return argumentos.size() >= 2 && argumentos.at(1) == QStringLiteral("--minimized");
}

namespace {

// The tabs as the tab view shows them, left to right.
const char* const TITULOS_ABAS[] = {"Empresas",   "SEFAZ (NFe)", "MDF-e",  "CT-e",    "e-Fiscalização",
                                    "Proc. CSV", "Utilitários", "Backup", "Suporte", "Sobre"};

// The tab objects in the order they are built, each with the tab(s) it fills.
struct DefinicaoBloco {
    // Each title must equal an entry of TITULOS_ABAS byte for byte, since criar_abas finds the
    // frame with frames.at, which throws on an unknown title. The frames reach criar in the order
    // of this list.
    std::vector<const char*> abas;
    std::function<std::unique_ptr<BlocoAba>(const std::vector<QWidget*>& frames, ArbentaApp* app)> criar;
};

// For a class that fills a single tab: T must derive from BlocoAba and take (QWidget*,
// ArbentaApp*). The list holds one title, so f[0] is that tab's frame.
template <class T>
DefinicaoBloco bloco_de(const char* aba) {
    return {{aba}, [](const std::vector<QWidget*>& f, ArbentaApp* app) { return std::make_unique<T>(f[0], app); }};
}

// Build order, which differs from the order on screen: "Utilitários" is built before "Proc. CSV",
// and "Suporte" with "Sobre" before "Backup". Changing it also changes the order of destruction,
// but not where the tabs appear.
std::vector<DefinicaoBloco> definicoes_blocos() {
    return {
        bloco_de<BlocoEmpresa>("Empresas"),
        bloco_de<BlocoSefaz>("SEFAZ (NFe)"),
        bloco_de<BlocoMdfe>("MDF-e"),
        bloco_de<BlocoCte>("CT-e"),
        bloco_de<BlocoEfiscalizacao>("e-Fiscalização"),
        bloco_de<BlocoUtilitarios>("Utilitários"),
        bloco_de<BlocoProcessador>("Proc. CSV"),
        {{"Suporte", "Sobre"},
         [](const std::vector<QWidget*>& f, ArbentaApp* app) { return std::make_unique<BlocoInformacoes>(f[0], f[1], app); }},
        bloco_de<ModuloBackup>("Backup"),
    };
}

}  // namespace

// servicos_ is moved in before the body runs because the logo path and the tray icon already read
// it. Its dialogos pointer must be set by the time a box is shown, as dialogos() dereferences it.
ArbentaApp::ArbentaApp(ServicosApp servicos) : servicos_(std::move(servicos)) {
    setWindowTitle(QString::fromUtf8(TITULO_JANELA));
    resize(1150, 850);

    // The window icon, only when the file exists.
    if (const QString logo = caminho_logo(); QFile::exists(logo)) {
        QIcon icone(logo);
        if (!icone.isNull()) setWindowIcon(icone);
    }

    // The tray icon; the close button hides the window in it (closeEvent).
    criar_tray_icon();

    // The caller (main) reports a failure to make the folders before the window exists.
    config::criar_diretorios();

    const auto c = configuracoes();
    // Must exist before the first loja_disponivel(), which dereferences cadastro_.
    cadastro_ = std::make_unique<cadastro::CadastroEmpresas>(config::FILE_EMPRESAS(), config::BACKUP_DIR(), c->chave_loja,
                                                             c->chave_loja_valida);
    // A previous installation's register is taken over before anything is loaded.
    if (loja_disponivel()) verificar_e_migrar_dados_legado();
    // Loaded before the tabs: the MDF-e, CT-e and utilities pickers fill themselves as they are built.
    // An unreadable store is told once, after the window is built.
    if (const auto motivo = cadastro_->recarregar()) {
        // The text is composed now and captured by value, because motivo is gone by the time the
        // timer fires.
        const QString aviso =
            QString::fromStdString(loja::texto_aviso_loja_ilegivel(config::FILE_EMPRESAS(), config::BACKUP_DIR(), *motivo));
        QTimer::singleShot(0, this, [this, aviso] { dialogos().aviso(this, QStringLiteral("Aviso"), aviso); });
    }

    // The signal is connected only after the tabs are built, so the load above refreshes nothing
    // through it; the direct call that follows does the first refresh.
    criar_abas();
    connect(cadastro_.get(), &cadastro::CadastroEmpresas::alterada, this, [this] { atualizar_dropdowns_empresas(); });
    atualizar_dropdowns_empresas();
    mostrar_notificacao_tray(QStringLiteral("Sistema Iniciado"), QStringLiteral("O Arbenta SEFAZ está pronto para uso."));

    if (!loja_disponivel()) {
        QTimer::singleShot(0, this, [this] {
            dialogos().erro(this, QStringLiteral("Erro"),
                            QStringLiteral("A chave do cadastro de empresas em Config/arbenta.ini ([store] key) "
                                           "não é uma chave válida.\n\nNenhuma empresa foi carregada e o cadastro "
                                           "não será salvo até que a chave seja corrigida."));
        });
    }
}

// Works in two passes: first every frame is added in screen order, then the tab objects are built
// in their own order, each on frames that already exist.
void ArbentaApp::criar_abas() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(20, 20, 20, 20);
    tabview_ = new QTabWidget(central);
    layout->addWidget(tabview_);
    setCentralWidget(central);

    // Keyed by std::string so that titles are compared as text; two equal literals need not share
    // an address.
    std::map<std::string, QWidget*> frames;
    for (const char* titulo : TITULOS_ABAS) {
        auto* frame = new QWidget();
        tabview_->addTab(frame, QString::fromUtf8(titulo));
        frames[titulo] = frame;
    }
    tabview_->setCurrentIndex(0);

    for (const auto& d : definicoes_blocos()) {
        // Keeps the order of d.abas, so BlocoInformacoes gets the "Suporte" frame as f[0] and
        // "Sobre" as f[1].
        std::vector<QWidget*> dele;
        for (const char* aba : d.abas) dele.push_back(frames.at(aba));
        blocos_.push_back(d.criar(dele, this));
    }
}

// Emptied here, while the register, the tab view and the other members still exist, since the tab
// objects hold a pointer to this window. Popping from the back fixes the order, which the vector's
// own destructor does not promise.
ArbentaApp::~ArbentaApp() {
    // The tab objects go first (last built, first gone); their widgets go with the window.
    while (!blocos_.empty()) blocos_.pop_back();
}

// Without a data folder the result is empty, which its callers treat as no logo; joining anyway
// would give "/logo.ico" at the root of the file system.
QString ArbentaApp::caminho_logo() const {
    return servicos_.pasta_dados.isEmpty() ? QString() : servicos_.pasta_dados + QStringLiteral("/logo.ico");
}

QImage ArbentaApp::_criar_imagem_tray() const { return criar_imagem_bandeja(caminho_logo()); }

// A failure is only logged and leaves tray_icon_ null. The rest of the class tests that pointer,
// and closeEvent then asks before ending instead of hiding the window.
void ArbentaApp::criar_tray_icon() {
    try {
        AcoesBandeja acoes{[this] { mostrar_janela(); }, [this] { fechar_sistema_tray(); }};
        const QImage imagem = _criar_imagem_tray();
        tray_icon_ = servicos_.criar_bandeja ? servicos_.criar_bandeja(imagem, std::move(acoes))
                                            : criar_bandeja_qt(imagem, std::move(acoes));
    } catch (const std::exception& e) {
        std::cout << "Erro ao criar tray icon: " << e.what() << std::endl;
        tray_icon_.reset();
    }
}

ListaEmpresas ArbentaApp::carregar_empresas() const { return cadastro_->ler(); }

// With an invalid key it returns before cadastro_->salvar() is reached, so the stored file is left
// alone. Both failures show a box and return false.
bool ArbentaApp::salvar_empresas_json() {
    if (!loja_disponivel()) {
        dialogos().erro(this, QStringLiteral("Erro"),
                        QStringLiteral("Falha ao salvar empresas: a chave do cadastro em Config/arbenta.ini não é "
                                       "válida; o arquivo de empresas não foi alterado."));
        return false;
    }
    try {
        cadastro_->salvar();  // the pickers refresh on its announcement
    } catch (const std::exception& e) {
        dialogos().erro(this, QStringLiteral("Erro"),
                        QStringLiteral("Falha ao salvar empresas: ") + QString::fromStdString(e.what()));
        return false;
    }
    std::cout << "✓ Empresas salvas com segurança: " << lista_empresas().size() << std::endl;
    return true;
}

void ArbentaApp::atualizar_dropdowns_empresas() {
    // The five picker tabs, built in tab order.
    for (const auto& b : blocos_) {
        // Chosen by type and not by title: a tab object derived from BlocoComSeletor is refreshed
        // without being named here, and the others are skipped.
        if (auto* com_seletor = dynamic_cast<BlocoComSeletor*>(b.get())) com_seletor->atualizar_lista();
    }
}

void ArbentaApp::closeEvent(QCloseEvent* evento) {
    if (destruindo_) {
        evento->accept();
        return;
    }
    // Refused up front for both paths below; the window closes for good only through destruir,
    // which sets destruindo_.
    evento->ignore();
    if (tray_icon_) {
        minimizar_para_tray();
        return;
    }
    // Without a tray icon nothing could bring a hidden window back: ask and end instead.
    if (dialogos().sim_nao(this, QStringLiteral("Confirmar"), QStringLiteral("Deseja realmente fechar o sistema?"))) {
        destruir();
    }
}

// Call it only while a tray icon exists, as closeEvent checks first: the window is hidden either
// way, and the icon is what brings it back.
void ArbentaApp::minimizar_para_tray() {
    hide();
    mostrar_notificacao_tray(QStringLiteral("Arbenta SEFAZ"),
                             QStringLiteral("O sistema continua rodando em segundo plano.\nClique no ícone para restaurar."));
}

void ArbentaApp::mostrar_janela() {
    QTimer::singleShot(0, this, [this] { _restaurar_janela(); });
}

void ArbentaApp::_restaurar_janela() {
    // Clears only the minimized bit, so a window that was maximized before being minimized comes
    // back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

// The question is posted so that it opens after the tray's callback has returned. A second timer
// then lets this handler finish before destruir closes the window.
void ArbentaApp::fechar_sistema_tray() {
    QTimer::singleShot(0, this, [this] {
        if (dialogos().sim_nao(this, QStringLiteral("Confirmar"), QStringLiteral("Deseja realmente fechar o sistema?"))) {
            if (tray_icon_) {
                // An icon that fails to stop must not keep the program from ending. destruir calls
                // parar() again, so a Bandeja has to accept a second call.
                try {
                    tray_icon_->parar();
                } catch (...) {
                }
            }
            QTimer::singleShot(0, this, [this] { destruir(); });
        }
    });
}

void ArbentaApp::mostrar_notificacao_tray(const QString& titulo, const QString& mensagem) {
    // Lets callers notify without checking, as the constructor does even when the tray could not
    // be built.
    if (!tray_icon_) return;
    try {
        tray_icon_->mostrar_notificacao(titulo, mensagem);
    } catch (const std::exception& e) {
        std::cout << "Erro ao mostrar notificação: " << e.what() << std::endl;
    }
}

void ArbentaApp::destruir() {
    if (tray_icon_) {
        try {
            tray_icon_->parar();
        } catch (...) {
        }
    }
    // Must be set before close(): otherwise closeEvent would refuse the event and hide the window
    // or ask again.
    destruindo_ = true;
    close();
    hide();  // also when called from inside closeEvent, where close() does nothing
    QCoreApplication::quit();
}

}  // namespace arbenta::gui
