#pragma once
// The "MDF-e" tab: MDF-e consultation of NF-e access keys.
#include "core/empresa.h"
#include "gui/comum/cartoes.h"
#include "gui/comum/seletor_empresas.h"
#include "gui/modulos/bloco_aba.h"

#include <optional>
#include <string>

namespace arbenta::gui {

class BlocoMdfe : public BlocoAba {
public:
    BlocoMdfe(QWidget* parent, ArbentaApp* app);
    // Rebuilds the company picker from app->lista_empresas.
    void atualizar_lista();
    // Picks a copy of the record (label, credentials, log line).
    void selecionar_empresa(const Empresa& empresa);
    // The picked company; nothing until the first pick.
    const std::optional<Empresa>& empresa_selecionada() const { return seletor->empresa_selecionada; }

    // One line in the log box; callable from any thread.
    void log_msg(const std::string& mensagem) { caixa_log->log_msg(mensagem); }
    void limpar_log();

    // The picked company's login and password, shown read-only by the tab.
    std::string sefaz_user;
    std::string sefaz_pass;

    // The two cards (add the tab's widgets to cartoes.esquerdo.layout / cartoes.direito.layout)
    // and the log strip.
    AbaTrabalho cartoes;
    CaixaLog* caixa_log = nullptr;
    // On the first pick and on a pick with another CNPJ the picker calls seletor->limpar_chave
    // (set it once the key field and the result box exist) and logs the clearing line.
    SeletorEmpresas* seletor = nullptr;

private:
    void setup_ui();
};

}  // namespace arbenta::gui
