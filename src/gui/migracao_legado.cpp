// At start-up: the previous installation's company file, offered for import while the store
// is missing or empty. The rules live in core/backup/legado; this file gives them the main
// window's dialogs and the modal progress window.
#include "core/backup/legado.h"
#include "gui/arbenta_app.h"
#include "gui/comum/janela_progresso.h"

#include <memory>

namespace arbenta::gui {

namespace {

// Carries the import rules' questions, progress and result to the user. It holds the application
// by reference, so it must not outlive it; both uses below keep it local to one call.
class JanelaMigracaoApp : public backup::JanelaMigracao {
public:
    explicit JanelaMigracaoApp(ArbentaApp& app) : app_(app) {}

    bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) override {
        return app_.dialogos().sim_nao(&app_, QString::fromStdString(titulo), QString::fromStdString(texto));
    }

    void abrir_progresso() override {
        // The window has both a Qt parent and this unique_ptr. Deleting it here first removes it
        // from its parent, so it is not deleted twice.
        progresso_ = std::make_unique<JanelaProgresso>(&app_, QStringLiteral("Migrando Dados..."),
                                                       QStringLiteral("Migrando dados da versão anterior..."),
                                                       QStringLiteral("Processando arquivos de configuração..."));
        progresso_->setObjectName(QStringLiteral("janela_migracao"));
        progresso_->abrir();
    }

    void fechar_progresso() override {
        // Closing without an open window does nothing, so the calls need not be paired.
        if (!progresso_) return;
        progresso_->fechar();
        progresso_.reset();
    }

    void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) override {
        const QString t = QString::fromStdString(titulo);
        const QString m = QString::fromStdString(texto);
        switch (tipo) {
            case TipoCaixa::Info: app_.dialogos().informacao(&app_, t, m); break;
            case TipoCaixa::Aviso: app_.dialogos().aviso(&app_, t, m); break;
            case TipoCaixa::Erro: app_.dialogos().erro(&app_, t, m); break;
        }
    }

private:
    ArbentaApp& app_;
    std::unique_ptr<JanelaProgresso> progresso_;
};

}  // namespace

// The rules decide whether to ask, import or do nothing, and call back into janela as they go.
void ArbentaApp::verificar_e_migrar_dados_legado() {
    JanelaMigracaoApp janela(*this);
    backup::verificar_e_migrar_dados_legado(backup::parametros_da_instalacao(), janela);
}

// Runs the import without asking first. The work blocks this thread, so the progress window is
// painted before it starts.
void ArbentaApp::migrar_dados_legado_interface() {
    JanelaMigracaoApp janela(*this);
    janela.abrir_progresso();
    const backup::CaixaResultado r = backup::executar_migracao(backup::parametros_da_instalacao());
    // Closed before the result box opens, so that the progress window does not stay on screen
    // behind it. If the import throws, janela's destructor removes the window instead.
    janela.fechar_progresso();
    janela.mostrar_caixa(r.tipo, r.titulo, r.texto);
}

}  // namespace arbenta::gui
