#pragma once
// The main window and application object: start-up, the company list, the tabs, the tray.
#include "core/empresa.h"
#include "gui/comum/bandeja.h"
#include "gui/comum/dialogos.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QTabWidget;
class QCloseEvent;

namespace arbenta::plataforma {
class GerenciadorArquivos;
}

namespace arbenta::gui {

class BlocoEmpresa;
class BlocoSefaz;
class BlocoMdfe;
class BlocoCte;
class BlocoEfiscalizacao;
class BlocoUtilitarios;
class BlocoProcessador;
class BlocoInformacoes;
class ModuloBackup;

inline constexpr const char* TITULO_JANELA = "Arbenta Fiscal - SEFAZ/BA (Multi-Empresa)";

// What the main window uses from outside; tests replace each piece with a fake.
struct ServicosApp {
    Dialogos* dialogos = nullptr;
    plataforma::GerenciadorArquivos* arquivos = nullptr;
    // Builds the tray icon (throws when it cannot). Unset: Qt's tray.
    std::function<std::unique_ptr<Bandeja>(const QImage&, AcoesBandeja)> criar_bandeja;
    // The program's own data folder (where logo.ico lives).
    QString pasta_dados;
};

class ArbentaApp : public QMainWindow {
    Q_OBJECT
public:
    explicit ArbentaApp(ServicosApp servicos);
    ~ArbentaApp() override;

    // The tray icon, or nullptr when building it failed.
    std::unique_ptr<Bandeja> tray_icon;
    // The register, read and changed on the UI thread only.
    ListaEmpresas lista_empresas;
    QTabWidget* tabview = nullptr;

    std::unique_ptr<BlocoEmpresa> bloco_empresa;
    std::unique_ptr<BlocoSefaz> bloco_sefaz;
    std::unique_ptr<BlocoMdfe> bloco_mdfe;
    std::unique_ptr<BlocoCte> bloco_cte;
    std::unique_ptr<BlocoEfiscalizacao> bloco_efiscalizacao;
    std::unique_ptr<BlocoUtilitarios> bloco_util;
    std::unique_ptr<BlocoProcessador> bloco_processador;
    std::unique_ptr<BlocoInformacoes> bloco_info;
    std::unique_ptr<ModuloBackup> bloco_backup;

    // The stored list (empty when missing or unreadable, or when the key setting is invalid).
    ListaEmpresas carregar_empresas();
    // Rolling copy, encrypted atomic write of lista_empresas, pickers refreshed; false (after an
    // "Erro" box) on failure.
    bool salvar_empresas_json();
    // atualizar_lista() of the five tabs with a company picker, those that exist.
    void atualizar_dropdowns_empresas();

    void minimizar_para_tray();
    void mostrar_janela();
    void _restaurar_janela();
    void fechar_sistema_tray();
    void mostrar_notificacao_tray(const QString& titulo, const QString& mensagem);
    void destroy();

    // Previous installation (start-up step 6).
    void verificar_e_migrar_dados_legado();
    void migrar_dados_legado_interface();

    Dialogos& dialogos() { return *servicos_.dialogos; }
    plataforma::GerenciadorArquivos& arquivos() { return *servicos_.arquivos; }
    // False when the [store] key setting is not a valid key: nothing is loaded or saved.
    bool loja_disponivel() const { return loja_disponivel_; }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void criar_tray_icon();
    QImage _criar_imagem_tray() const;
    QString caminho_logo() const;

    ServicosApp servicos_;
    bool loja_disponivel_ = true;
    bool destruindo_ = false;
};

// True when the first argument (after the program's name) is exactly "--minimized".
bool argumentos_pedem_minimizar(const QStringList& argumentos);

}  // namespace arbenta::gui
