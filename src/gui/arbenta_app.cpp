#include "gui/arbenta_app.h"

#include "core/config.h"
#include "core/configuracoes.h"
#include "core/loja.h"
#include "gui/modulos/backup.h"
#include "gui/modulos/cte.h"
#include "gui/modulos/efiscalizacao.h"
#include "gui/modulos/empresa.h"
#include "gui/modulos/informacoes.h"
#include "gui/modulos/mdfe.h"
#include "gui/modulos/processador.h"
#include "gui/modulos/sefaz.h"
#include "gui/modulos/utilitarios.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <iostream>

namespace arbenta::gui {

bool argumentos_pedem_minimizar(const QStringList& argumentos) {
    return argumentos.size() >= 2 && argumentos.at(1) == QStringLiteral("--minimized");
}

ArbentaApp::ArbentaApp(ServicosApp servicos) : servicos_(std::move(servicos)) {
    // 1. Window, title, size.
    setWindowTitle(QString::fromUtf8(TITULO_JANELA));
    resize(1150, 850);

    // 2. Window icon, only when the file exists.
    if (const QString logo = caminho_logo(); QFile::exists(logo)) {
        QIcon icone(logo);
        if (!icone.isNull()) setWindowIcon(icone);
    }

    // 3. Tray icon. 4. The close button hides the window (closeEvent).
    tray_icon.reset();
    criar_tray_icon();

    // 5. Folders: the caller (main) reports a failure here before the window exists.
    config::criar_diretorios();

    // 6. Previous installation.
    loja_disponivel_ = configuracoes().chave_loja_valida;
    if (loja_disponivel_) verificar_e_migrar_dados_legado();

    // 7. The register.
    lista_empresas = carregar_empresas();

    // 8. Tab view with a margin of 20 pixels.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(20, 20, 20, 20);
    tabview = new QTabWidget(central);
    layout->addWidget(tabview);
    setCentralWidget(central);

    const char* titulos[] = {"Empresas", "SEFAZ (NFe)", "MDF-e", "CT-e", "e-Fiscalização",
                             "Proc. CSV", "Utilitários", "Backup", "Suporte", "Sobre"};
    QWidget* frames[10];
    for (int i = 0; i < 10; ++i) {
        frames[i] = new QWidget();
        tabview->addTab(frames[i], QString::fromUtf8(titulos[i]));
    }
    tabview->setCurrentIndex(0);

    // 9. Tab objects, in this order.
    bloco_empresa = std::make_unique<BlocoEmpresa>(frames[0], this);
    bloco_sefaz = std::make_unique<BlocoSefaz>(frames[1], this);
    bloco_mdfe = std::make_unique<BlocoMdfe>(frames[2], this);
    bloco_cte = std::make_unique<BlocoCte>(frames[3], this);
    bloco_efiscalizacao = std::make_unique<BlocoEfiscalizacao>(frames[4], this);
    bloco_util = std::make_unique<BlocoUtilitarios>(frames[6], this);
    bloco_processador = std::make_unique<BlocoProcessador>(frames[5], this);
    bloco_info = std::make_unique<BlocoInformacoes>(frames[8], frames[9], this);
    bloco_backup = std::make_unique<ModuloBackup>(frames[7], this);

    // 10. Pickers. 11. Notification.
    atualizar_dropdowns_empresas();
    mostrar_notificacao_tray(QStringLiteral("Sistema Iniciado"), QStringLiteral("O Arbenta SEFAZ está pronto para uso."));

    if (!loja_disponivel_) {
        QTimer::singleShot(0, this, [this] {
            dialogos().erro(this, QStringLiteral("Erro"),
                            QStringLiteral("A chave do cadastro de empresas em Config/arbenta.ini ([store] key) "
                                           "não é uma chave válida.\n\nNenhuma empresa foi carregada e o cadastro "
                                           "não será salvo até que a chave seja corrigida."));
        });
    }
}

ArbentaApp::~ArbentaApp() = default;

QString ArbentaApp::caminho_logo() const {
    return servicos_.pasta_dados.isEmpty() ? QString() : servicos_.pasta_dados + QStringLiteral("/logo.ico");
}

QImage ArbentaApp::_criar_imagem_tray() const { return criar_imagem_bandeja(caminho_logo()); }

void ArbentaApp::criar_tray_icon() {
    try {
        AcoesBandeja acoes{[this] { mostrar_janela(); }, [this] { fechar_sistema_tray(); }};
        const QImage imagem = _criar_imagem_tray();
        tray_icon = servicos_.criar_bandeja ? servicos_.criar_bandeja(imagem, std::move(acoes))
                                            : criar_bandeja_qt(imagem, std::move(acoes));
    } catch (const std::exception& e) {
        std::cout << "Erro ao criar tray icon: " << e.what() << std::endl;
        tray_icon.reset();
    }
}

ListaEmpresas ArbentaApp::carregar_empresas() {
    if (!loja_disponivel_) return {};
    return loja::carregar_empresas(config::FILE_EMPRESAS(), configuracoes().chave_loja);
}

bool ArbentaApp::salvar_empresas_json() {
    if (!loja_disponivel_) {
        dialogos().erro(this, QStringLiteral("Erro"),
                        QStringLiteral("Falha ao salvar empresas: a chave do cadastro em Config/arbenta.ini não é "
                                       "válida; o arquivo de empresas não foi alterado."));
        return false;
    }
    (void)loja::criar_backup_automatico(config::FILE_EMPRESAS(), config::BACKUP_DIR());
    try {
        loja::gravar_empresas(config::FILE_EMPRESAS(), configuracoes().chave_loja, lista_empresas, config::BACKUP_DIR());
        atualizar_dropdowns_empresas();
    } catch (const std::exception& e) {
        dialogos().erro(this, QStringLiteral("Erro"),
                        QStringLiteral("Falha ao salvar empresas: ") + QString::fromStdString(e.what()));
        return false;
    }
    std::cout << "✓ Empresas salvas com segurança: " << lista_empresas.size() << std::endl;
    return true;
}

void ArbentaApp::atualizar_dropdowns_empresas() {
    if (bloco_sefaz) bloco_sefaz->atualizar_lista();
    if (bloco_mdfe) bloco_mdfe->atualizar_lista();
    if (bloco_cte) bloco_cte->atualizar_lista();
    if (bloco_efiscalizacao) bloco_efiscalizacao->atualizar_lista();
    if (bloco_util) bloco_util->atualizar_lista();
}

void ArbentaApp::closeEvent(QCloseEvent* evento) {
    if (destruindo_) {
        evento->accept();
        return;
    }
    evento->ignore();
    if (tray_icon) {
        minimizar_para_tray();
        return;
    }
    // Without a tray icon nothing could bring a hidden window back: ask and end instead.
    if (dialogos().sim_nao(this, QStringLiteral("Confirmar"), QStringLiteral("Deseja realmente fechar o sistema?"))) {
        destroy();
    }
}

void ArbentaApp::minimizar_para_tray() {
    hide();
    mostrar_notificacao_tray(QStringLiteral("Arbenta SEFAZ"),
                             QStringLiteral("O sistema continua rodando em segundo plano.\nClique no ícone para restaurar."));
}

void ArbentaApp::mostrar_janela() {
    QTimer::singleShot(0, this, [this] { _restaurar_janela(); });
}

void ArbentaApp::_restaurar_janela() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void ArbentaApp::fechar_sistema_tray() {
    QTimer::singleShot(0, this, [this] {
        if (dialogos().sim_nao(this, QStringLiteral("Confirmar"), QStringLiteral("Deseja realmente fechar o sistema?"))) {
            if (tray_icon) {
                try {
                    tray_icon->parar();
                } catch (...) {
                }
            }
            QTimer::singleShot(0, this, [this] { destroy(); });
        }
    });
}

void ArbentaApp::mostrar_notificacao_tray(const QString& titulo, const QString& mensagem) {
    if (!tray_icon) return;
    try {
        tray_icon->mostrar_notificacao(titulo, mensagem);
    } catch (const std::exception& e) {
        std::cout << "Erro ao mostrar notificação: " << e.what() << std::endl;
    }
}

void ArbentaApp::destroy() {
    if (tray_icon) {
        try {
            tray_icon->parar();
        } catch (...) {
        }
    }
    destruindo_ = true;
    close();
    hide();  // also when called from inside closeEvent, where close() does nothing
    QCoreApplication::quit();
}

}  // namespace arbenta::gui
