#include "core/consulta/item_lote.h"

#include <utility>

namespace arbenta::consulta {

Eventos eventos_vazios(const PerfilConsulta& perfil) {
    // The kind is chosen even for an empty list; any profile other than Cte gets the MDF-e one.
    if (perfil.perfil == Perfil::Cte) return std::vector<EventoCte>{};
    return std::vector<EventoMdfe>{};
}

ItemLote novo_item_lote(ChaveAcesso chave, const PerfilConsulta& perfil) {
    return ItemLote{std::move(chave), std::string(STATUS_PENDENTE), {}, eventos_vazios(perfil)};
}

std::string_view icone_status(std::string_view status, const PerfilConsulta& perfil) {
    if (status == STATUS_PENDENTE) return ICONES_STATUS[0];
    if (status == STATUS_CONSULTANDO) return ICONES_STATUS[1];
    if (status == perfil.status_com) return ICONES_STATUS[2];
    if (status == perfil.status_sem) return ICONES_STATUS[3];
    return ICONES_STATUS[4];
}

bool aguarda_consulta(const ItemLote& item) { return item.status == STATUS_PENDENTE || item.status == STATUS_ERRO; }

}  // namespace arbenta::consulta
