#pragma once
// What the working tabs with a company picker share: the two cards over the log strip, the
// picker in the left card, the picked company and the log box.
#include "core/empresa.h"
#include "gui/comum/cartoes.h"
#include "gui/comum/seletor_empresas.h"
#include "gui/modulos/bloco_aba.h"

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
    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
    // The picked company (a copy taken at the pick); nothing until the first pick.
    const std::optional<Empresa>& empresa_selecionada() const { return seletor->empresa_selecionada; }

    // One line in the log box; callable from any thread.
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
    void montar_com_seletor(const DefinicaoAbaTrabalho& definicao, AbaSeletor aba, DestinoCredenciais destino);
};

}  // namespace arbenta::gui
