#pragma once
// The "SEFAZ (NFe)" tab: NF-e spreadsheet download.
#include "core/empresa.h"
#include "gui/comum/cartoes.h"
#include "gui/comum/seletor_empresas.h"
#include "gui/modulos/bloco_aba.h"
#include "robots/sefaz/robo_nfe.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace arbenta::gui {

class BlocoSefaz : public BlocoAba {
public:
    BlocoSefaz(QWidget* parent, ArbentaApp* app);
    ~BlocoSefaz() override;

    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
    // Picks a copy of the record (label, credentials, log line).
    void selecionar_empresa(const Empresa& empresa);
    // The picked company; nothing until the first pick.
    const std::optional<Empresa>& empresa_selecionada() const { return seletor->empresa_selecionada; }

    // One line in the log box; callable from any thread.
    void log_msg(const std::string& mensagem) { caixa_log->log_msg(mensagem); }
    void limpar_log();

    // The start button: checks the pick, takes the run's values and starts the worker.
    void run_thread();
    // The stop button: clears the run flag and closes the run's browser without blocking.
    void parar_robo();
    // True from the start button until the worker has ended (UI thread).
    bool execucao_em_andamento() const { return em_andamento_; }

    // Given to the robot of each run (tests: short waits, a headless browser).
    robots::sefaz::TemposRoboNfe tempos_robo;
    std::vector<std::string> argumentos_extras_navegador;

    // The kind ("Destinatário" or "Emitente") and the two period texts, as the tab shows them.
    std::string sefaz_tipo() const;
    std::string sefaz_start() const;
    std::string sefaz_end() const;

    // The picked company's login and password, shown read-only by the tab.
    std::string sefaz_user;
    std::string sefaz_pass;

    // The two cards (add the tab's widgets to cartoes.esquerdo.layout / cartoes.direito.layout)
    // and the log strip.
    AbaTrabalho cartoes;
    CaixaLog* caixa_log = nullptr;
    SeletorEmpresas* seletor = nullptr;

    QLineEdit* ent_user = nullptr;
    QLineEdit* ent_pass = nullptr;
    QButtonGroup* seg_sefaz = nullptr;
    QLineEdit* ent_data_ini = nullptr;
    QLineEdit* ent_data_fim = nullptr;
    QPushButton* btn_run = nullptr;
    QPushButton* btn_stop = nullptr;
    QPushButton* btn_clear = nullptr;

    struct Estado;    // what outlives the tab for a worker still running
    struct Execucao;  // one run: its robot, held by the worker thread

private:
    void setup_ui();
    void criar_credenciais();
    void criar_tipo();
    void criar_periodo();
    void criar_botoes();
    // The typing mask of the two date fields, at every key release.
    // The typing mask, at every key release in a date field (tecla: the key's name).
    void _formatar_data(QLineEdit* campo, const std::string& tecla);
    void fim_da_execucao();

    std::shared_ptr<Estado> estado_;
    std::shared_ptr<Execucao> execucao_;  // the last run's robot (the stop button's)
    bool em_andamento_ = false;
};

}  // namespace arbenta::gui
