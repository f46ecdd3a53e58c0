/*
 * Builds the CT-e event record and gives typed access to the variant that holds either kind of
 * event list.
 */
#include "core/consulta/eventos.h"

namespace arbenta::consulta {

EventoCte montar_evento_cte(const std::string& protocolo, const InfoCte& info) {
    // The values are matched to EventoCte's fields by position and all are texts, so a changed
    // field order would still compile and mix them up.
    return EventoCte{EVENTO_CTE_AUTORIZADO, protocolo,          info.data,        info.chave_cte,
                     info.emitente,         info.cnpj_emitente, info.ie_emitente, info.modal};
}

const std::vector<EventoMdfe>& eventos_mdfe(const Eventos& eventos) {
    // Being static, the empty list outlives the call and can be returned by reference.
    static const std::vector<EventoMdfe> vazio;
    const auto* lista = std::get_if<std::vector<EventoMdfe>>(&eventos);
    return lista ? *lista : vazio;
}

const std::vector<EventoCte>& eventos_cte(const Eventos& eventos) {
    static const std::vector<EventoCte> vazio;
    const auto* lista = std::get_if<std::vector<EventoCte>>(&eventos);
    return lista ? *lista : vazio;
}

std::size_t quantidade_eventos(const Eventos& eventos) {
    return std::visit([](const auto& lista) { return lista.size(); }, eventos);
}

}  // namespace arbenta::consulta
