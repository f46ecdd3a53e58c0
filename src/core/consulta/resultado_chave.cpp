#include "core/consulta/resultado_chave.h"

#include "core/consulta/modelo_texto.h"
#include "core/consulta/regras_mdfe.h"

#include <utility>
#include <variant>

namespace arbenta::consulta {

namespace {

template <typename Evento>
ResultadoChave da_extracao(const PerfilConsulta& perfil, ChaveAcesso chave, const ResultadoExtracao<Evento>& extracao) {
    ResultadoChave r = resultado_inicial(perfil, std::move(chave));
    // Checked before the events, so an unreadable page keeps the initial error status and is not
    // taken for a page without events.
    if (extracao.falhou()) {
        r.mensagem = extracao.erro();
        return r;
    }
    const auto& eventos = extracao.eventos();
    if (eventos.empty()) {
        r.status = perfil.status_sem;
        r.mensagem = perfil.mensagem_sem;
        return r;
    }
    r.status = perfil.status_com;
    r.mensagem = preencher_modelo(perfil.mensagem_com, {{"{n}", std::to_string(eventos.size())}});
    r.eventos = eventos;
    return r;
}

}  // namespace

ResultadoChave resultado_inicial(const PerfilConsulta& perfil, ChaveAcesso chave) {
    ResultadoChave r;
    r.chave = std::move(chave);
    // The list gets the profile's kind at once, so the error and not-found results, which never
    // assign it again, still hold the right type.
    r.eventos = eventos_vazios(perfil);
    return r;
}

ResultadoChave resultado_da_extracao(const PerfilConsulta& perfil, ChaveAcesso chave, const ExtracaoMdfe& extracao) {
    return da_extracao(perfil, std::move(chave), extracao);
}

ResultadoChave resultado_da_extracao(const PerfilConsulta& perfil, ChaveAcesso chave, const ExtracaoCte& extracao) {
    return da_extracao(perfil, std::move(chave), extracao);
}

Eventos eventos_que_contam(const PerfilConsulta& perfil, const Eventos& eventos) {
    if (perfil.regras.execucoes.so_autorizados_com_cte && std::holds_alternative<std::vector<EventoMdfe>>(eventos)) {
        return filtrar_eventos_mdfe_autorizado(eventos_mdfe(eventos));
    }
    return eventos;
}

ResultadoChave resultado_para_lote(const PerfilConsulta& perfil, ResultadoChave r) {
    if (!perfil.regras.execucoes.so_autorizados_com_cte || r.status != perfil.status_com) return r;
    r.eventos = eventos_que_contam(perfil, r.eventos);
    const std::size_t n = quantidade_eventos(r.eventos);
    if (n > 0) {
        r.mensagem = preencher_modelo(perfil.mensagem_com_lote, {{"{n}", std::to_string(n)}});
    } else {
        r.status = perfil.status_sem;
        r.mensagem = perfil.mensagem_sem_lote;
    }
    return r;
}

}  // namespace arbenta::consulta
