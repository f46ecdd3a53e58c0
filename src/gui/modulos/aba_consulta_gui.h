#pragma once
// What a run of the MDF-e or CT-e tab reaches of its tab (consulta::AbaConsulta): every call is
// answered on the UI thread through the tab's bridge, so never after the tab is gone; from the
// UI thread itself (the report buttons) the calls act at once.
#include "core/consulta/aba_consulta.h"
#include "gui/comum/interacao_aba.h"
#include "gui/comum/ponte_aba.h"

namespace arbenta::gui {

class BlocoConsulta;

class AbaConsultaGui : public consulta::AbaConsulta {
public:
    // bloco is touched only on the UI thread, while the bridge holds.
    AbaConsultaGui(PonteAba ponte, BlocoConsulta* bloco, const consulta::PerfilConsulta& perfil, InteracaoAba interacao);

    const consulta::PerfilConsulta& perfil() const override { return perfil_; }
    InteracaoUsuario& interacao() override { return interacao_; }
    consulta::OpcoesConsulta opcoes() override;
    consulta::LoteConsulta lote() override;
    bool atualizar_item_lote(std::ptrdiff_t indice, std::string status, std::string mensagem,
                             std::optional<consulta::Eventos> eventos) override;
    void exibir_resultado(const std::string& texto) override;
    void log_msg_link(const std::string& msg, const std::filesystem::path& caminho) override;

private:
    // On the UI thread: at once when called there, else queued behind the caller's log lines.
    void na_aba(std::function<void(BlocoConsulta&)> f);

    PonteAba ponte_;
    BlocoConsulta* bloco_;
    const consulta::PerfilConsulta& perfil_;
    InteracaoAba interacao_;
};

}  // namespace arbenta::gui
