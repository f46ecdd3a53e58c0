#pragma once
// The "Utilitários" tab: portal services, folder shortcuts, quick links.
#include "core/empresa.h"
#include "gui/comum/cartoes.h"
#include "gui/comum/seletor_empresas.h"
#include "gui/modulos/bloco_aba.h"

#include <optional>
#include <string>

namespace arbenta::gui {

class BlocoUtilitarios : public BlocoAba {
public:
    BlocoUtilitarios(QWidget* parent, ArbentaApp* app);
    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
    // Picks a copy of the record (label, credentials, log line).
    void selecionar(const Empresa& empresa);
    // The picked company; nothing until the first pick.
    const std::optional<Empresa>& empresa_selecionada() const { return seletor->empresa_selecionada; }

    // One line in the log box; callable from any thread.
    void log_msg(const std::string& mensagem) { caixa_log->log_msg(mensagem); }
    void limpar_log();

    // The picked company's values for the services (shown in no widget).
    std::string util_cnpj;
    std::string util_ie;
    std::string util_user;
    std::string util_pass;

    // The two cards (add the tab's widgets to cartoes.esquerdo.layout / cartoes.direito.layout)
    // and the log strip.
    AbaTrabalho cartoes;
    CaixaLog* caixa_log = nullptr;
    SeletorEmpresas* seletor = nullptr;

private:
    void setup_ui();
};

}  // namespace arbenta::gui
