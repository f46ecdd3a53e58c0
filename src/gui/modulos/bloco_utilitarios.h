#pragma once
// The "Utilitários" tab: portal services, folder shortcuts, quick links.
#include "gui/modulos/bloco_com_seletor.h"
#include "platform/teclado.h"
#include "robots/utilitarios/robo_utilitarios.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace arbenta::gui {

// The layout, the picker, empresa_selecionada(), atualizar_lista(), log_msg() and limpar_log()
// come from BlocoComSeletor.
class BlocoUtilitarios : public BlocoComSeletor {
public:
    BlocoUtilitarios(QWidget* parent, ArbentaApp* app);
    // Picks a copy of the record (label, credentials, log line).
    void selecionar(const Empresa& empresa) { seletor->selecionar(empresa); }

    // A service button (servico: its text). A service that needs a company refuses to start
    // while util_cnpj, util_ie and util_user are all empty (the "Atenção" box).
    void run_auto(const std::string& servico);
    // A quick link (servico: its text): starts with no test.
    void run_link(const std::string& servico);
    // Starts the worker of one service, on the UI thread at the click (the company values are
    // read from the holders then). By default the service's own worker (logic) on a thread of
    // its own; tests may put another starter here. Empty: the click starts nothing.
    std::function<void(const std::string& servico)> iniciar_servico;
    // The default starter: takes the company values now and starts the worker.
    void iniciar_logic(const std::string& servico);

    // Given to the worker of each click (tests: short waits, a fake keyboard, and switches for a
    // headless browser with a fresh profile per click).
    robots::utilitarios::TemposUtilitarios tempos_servicos;
    std::shared_ptr<plataforma::SimuladorTeclado> teclado;
    std::function<std::vector<std::string>()> argumentos_extras_navegador;

    // The folder shortcuts: the folder in the file manager, or the "Info" box when it is missing.
    void abrir_emitente();
    void abrir_destinatario();
    void abrir_certidao();
    void abrir_daes();

    // The picked company's values for the services (shown in no widget).
    std::string util_cnpj;
    std::string util_ie;
    std::string util_user;
    std::string util_pass;

    QScrollArea* scroll_opcoes = nullptr;
    // In the order of their grids, row by row.
    std::vector<QPushButton*> botoes_servicos;
    std::vector<QPushButton*> botoes_pastas;
    std::vector<QPushButton*> botoes_links;  // the blank ninth cell last
    QPushButton* btn_clear = nullptr;

private:
    void setup_ui();
    void criar_servicos(QWidget* pai, QVBoxLayout* destino);
    void criar_pastas(QWidget* pai, QVBoxLayout* destino);
    void criar_links(QWidget* pai, QVBoxLayout* destino);
    void abrir_pasta(const std::filesystem::path& pasta);
};

}  // namespace arbenta::gui
