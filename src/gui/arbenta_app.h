#pragma once
// The main window and application object: start-up, the company register, the tabs, the tray.
#include "core/cadastro/cadastro_empresas.h"
#include "core/empresa.h"
#include "gui/comum/bandeja.h"
#include "gui/comum/dialogos.h"
#include "gui/modulos/bloco_aba.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTabWidget;
class QCloseEvent;

namespace arbenta::plataforma {
class GerenciadorArquivos;
}

namespace arbenta::gui {


inline constexpr const char* TITULO_JANELA = "Arbenta Fiscal - SEFAZ/BA (Multi-Empresa)";
// The console line once start-up has ended and the window is shown.
inline constexpr const char* TEXTO_SISTEMA_INICIADO = "✓ Sistema iniciado.";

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

    // The register, read and changed on the UI thread only. Every saved or reloaded change is
    // announced by cadastro().alterada, on which the pickers refresh.
    cadastro::CadastroEmpresas& cadastro() { return *cadastro_; }
    ListaEmpresas& lista_empresas() { return cadastro_->lista(); }
    const ListaEmpresas& lista_empresas() const { return cadastro_->lista(); }

    // The stored list (empty when missing or unreadable, or when the key setting is invalid).
    ListaEmpresas carregar_empresas() const;
    // Rolling copy, encrypted atomic write of the register, pickers refreshed; false (after an
    // "Erro" box) on failure.
    bool salvar_empresas_json();
    // atualizar_lista() of the five tabs with a company picker, those that exist, in tab order.
    void atualizar_dropdowns_empresas();

    void minimizar_para_tray();
    void mostrar_janela();
    void _restaurar_janela();
    void fechar_sistema_tray();
    void mostrar_notificacao_tray(const QString& titulo, const QString& mensagem);
    // Stops the tray icon and closes the window for good, which ends the event loop.
    void destruir();

    // The previous installation's company file, offered while the store is missing or empty.
    void verificar_e_migrar_dados_legado();
    void migrar_dados_legado_interface();

    // The tray icon, or nullptr when building it failed.
    Bandeja* tray_icon() const { return tray_icon_.get(); }
    QTabWidget* tabview() const { return tabview_; }
    // The tab object of that class, or nullptr (before it is built).
    template <class T>
    T* bloco() const {
        for (const auto& b : blocos_) {
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        }
        return nullptr;
    }

    Dialogos& dialogos() { return *servicos_.dialogos; }
    plataforma::GerenciadorArquivos& arquivos() { return *servicos_.arquivos; }
    // False when the [store] key setting is not a valid key: nothing is loaded or saved.
    bool loja_disponivel() const { return cadastro_->disponivel(); }

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void criar_tray_icon();
    QImage _criar_imagem_tray() const;
    QString caminho_logo() const;
    void criar_abas();

    ServicosApp servicos_;
    std::unique_ptr<Bandeja> tray_icon_;
    std::unique_ptr<cadastro::CadastroEmpresas> cadastro_;
    QTabWidget* tabview_ = nullptr;
    // In the order they were built; destroyed in the reverse order, before the tab frames.
    std::vector<std::unique_ptr<BlocoAba>> blocos_;
    bool destruindo_ = false;
};

// True when the first argument (after the program's name) is exactly "--minimized".
bool argumentos_pedem_minimizar(const QStringList& argumentos);

}  // namespace arbenta::gui
