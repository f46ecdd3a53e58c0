/*
 * Lets consultation code on a worker thread use the tab's widgets through the bridge. Calls that
 * need an answer wait for the UI thread, while display calls are queued and return at once. Once
 * the tab is gone, the first kind gives a default and the second does nothing.
 */
#include "gui/modulos/aba_consulta_gui.h"

#include "gui/modulos/bloco_consulta.h"

#include <utility>

namespace arbenta::gui {

AbaConsultaGui::AbaConsultaGui(PonteAba ponte, BlocoConsulta* bloco, const consulta::PerfilConsulta& perfil,
                               InteracaoAba interacao)
    : ponte_(std::move(ponte)), bloco_(bloco), perfil_(perfil), interacao_(std::move(interacao)) {}

consulta::OpcoesConsulta AbaConsultaGui::opcoes() {
    return ponte_.executar([this] { return bloco_->opcoes(); }).value_or(consulta::OpcoesConsulta{});
}

consulta::LoteConsulta AbaConsultaGui::lote() {
    // The copy is made on the UI thread, so the worker reads a snapshot that later edits do not
    // touch.
    auto copia = ponte_.executar([this] { return consulta::LoteConsulta(bloco_->lote()); });
    return copia ? std::move(*copia) : consulta::LoteConsulta(perfil_);
}

bool AbaConsultaGui::atualizar_item_lote(std::ptrdiff_t indice, std::string status, std::string mensagem,
                                         std::optional<consulta::Eventos> eventos) {
    // Capturing by reference works because executar() does not return while the call can still
    // run.
    return ponte_
        .executar([&] { return bloco_->atualizar_item_lote(indice, std::move(status), std::move(mensagem), std::move(eventos)); })
        .value_or(false);
}

void AbaConsultaGui::na_aba(std::function<void(BlocoConsulta&)> f) {
    if (na_thread_ui()) {
        if (ponte_.ligada()) f(*bloco_);
        return;
    }
    // Captures the block pointer, not this, so the queued call does not depend on this adapter
    // still existing.
    ponte_.postar([b = bloco_, f = std::move(f)] { f(*b); });
}

void AbaConsultaGui::exibir_resultado(const std::string& texto) {
    na_aba([texto](BlocoConsulta& b) { b.exibir_resultado(texto); });
}

void AbaConsultaGui::log_msg_link(const std::string& msg, const std::filesystem::path& caminho) {
    na_aba([msg, caminho](BlocoConsulta& b) { b.log_msg_link(msg, caminho); });
}

}  // namespace arbenta::gui
