#pragma once
// The "SEFAZ (NFe)" tab: NF-e spreadsheet download.
#include "core/empresa.h"
#include "gui/comum/execucao_aba.h"
#include "gui/modulos/bloco_com_seletor.h"
#include "robots/sefaz/robo_nfe.h"

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace arbenta::gui {

class BlocoSefaz : public BlocoComSeletor {
public:
    BlocoSefaz(QWidget* parent, ArbentaApp* app);
    ~BlocoSefaz() override;

    // The start button: checks the pick, takes the run's values and starts the worker.
    void run_thread();
    // The stop button: clears the run flag and closes the run's browser without blocking.
    void parar_robo();
    // True from the start button until the worker has ended (UI thread).
    bool execucao_em_andamento() const { return execucao_.em_andamento(); }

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

    QLineEdit* ent_user = nullptr;
    QLineEdit* ent_pass = nullptr;
    QButtonGroup* seg_sefaz = nullptr;
    QLineEdit* ent_data_ini = nullptr;
    QLineEdit* ent_data_fim = nullptr;
    QPushButton* btn_run = nullptr;
    QPushButton* btn_stop = nullptr;
    QPushButton* btn_clear = nullptr;

    struct Execucao;  // one run: its robot, held by the worker thread

private:
    void setup_ui();
    void criar_tipo();
    void criar_periodo();
    void criar_botoes();
    // The typing mask, at every key release in a date field (tecla: the key's name).
    void _formatar_data(QLineEdit* campo, const std::string& tecla);

    ExecucaoAba execucao_{ponte()};
    std::shared_ptr<Execucao> ultima_;  // the last run's robot (the stop button's)
};

}  // namespace arbenta::gui
