#pragma once
// What the working tabs with a company picker share: the two cards over the log strip, the
// picker in the left card, the picked company, the log box, and the read-only credentials box.
#include "core/empresa.h"
#include "gui/comum/caixa_credenciais.h"
#include "gui/comum/cartoes.h"
#include "gui/comum/interacao_aba.h"
#include "gui/comum/seletor_empresas.h"
#include "gui/modulos/bloco_aba.h"

#include <functional>
#include <optional>
#include <string>

namespace arbenta::gui {

// Where a pick copies the record's values: the tab's credential variables. cnpj and ie only in
// the tab that keeps them (utilities).
struct DestinoCredenciais {
    std::string* usuario = nullptr;
    std::string* senha = nullptr;
    std::string* cnpj = nullptr;
    std::string* ie = nullptr;
};

class BlocoComSeletor : public BlocoAba {
public:
    // Rebuilds the company picker from the register.
    void atualizar_lista();
    // Picks a copy of the record (label, credentials, log line), as a click on its button does.
    void selecionar_empresa(const Empresa& empresa) { seletor->selecionar(empresa); }
    // The picked company (a copy taken at the pick); nothing until the first pick.
    const std::optional<Empresa>& empresa_selecionada() const { return seletor->empresa_selecionada; }

    // One line in the log box (UI thread; workers log through their InteracaoAba).
    void log_msg(const std::string& mensagem) { caixa_log->log_msg(mensagem); }
    // Empties the log box (UI thread). A tab with a result box also empties that.
    virtual void limpar_log();

    // The two cards (add the tab's widgets to cartoes.esquerdo.layout / cartoes.direito.layout)
    // and the log strip.
    AbaTrabalho cartoes;
    CaixaLog* caixa_log = nullptr;
    SeletorEmpresas* seletor = nullptr;

protected:
    BlocoComSeletor(QWidget* parent, ArbentaApp* app);

    // Builds the layout into the tab's frame and the picker of `aba` into the left card; a pick
    // copies the record into `destino`. The tabs whose picker is filled while they are built
    // (MDF-e, CT-e, utilities) get their list here; the others at the end of start-up.
    // antes_do_seletor, when given, adds the tab's widgets to the left card above the picker.
    void montar_com_seletor(const DefinicaoAbaTrabalho& definicao, AbaSeletor aba, DestinoCredenciais destino,
                            const std::function<void()>& antes_do_seletor = {});
    // Adds the credentials box to the right card; from then on a pick also shows the copied
    // login and password there.
    void adicionar_credenciais(int altura_campos = 0);

    // The tab's InteracaoUsuario for its workers (log lines, boxes through the main window).
    InteracaoAba criar_interacao() const;

    CaixaCredenciais credenciais;
};

}  // namespace arbenta::gui
