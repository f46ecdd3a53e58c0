/*
 * Builds the multi-line text shown for one key. The result's status chooses between the found,
 * not-found and failure texts, and a found result goes on to the MDF-e or CT-e layout by the kind
 * of its event list. Both layouts collect their lines in a vector and join them at the end, while
 * the other texts are profile templates filled with the key's data.
 */
#include "core/consulta/texto_resultado.h"

#include "core/consulta/formato_relatorio.h"
#include "core/consulta/modelo_texto.h"
#include "core/consulta/regras_mdfe.h"

#include <vector>

namespace arbenta::consulta {

namespace {

// Puts breaks between lines only, so the text has no trailing break and an empty list gives an
// empty string.
std::string juntar(const std::vector<std::string>& linhas) {
    std::string s;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (i > 0) s += '\n';
        s += linhas[i];
    }
    return s;
}

std::string texto_mdfe(const ResultadoChave& r, const std::vector<EventoMdfe>& todos, const FuncaoLog& log) {
    std::vector<std::string> l = {"=== MDF-e(s) ENCONTRADO(S) ===", "CHAVE: " + r.chave, std::string(REGUA_IGUAL), ""};
    const auto mantidos = filtrar_eventos_mdfe_autorizado(todos);
    // This early return also guards the front() call below, which needs at least one event.
    if (mantidos.empty()) {
        l.emplace_back("Nenhum evento 'MDF-e Autorizado com CT-e' encontrado.");
        return juntar(l);
    }
    const auto ordenados = ordenar_eventos_por_data(mantidos, log);
    for (const auto& e : ordenados) {
        l.push_back("📌 EVENTO....: " + e.evento);
        l.push_back("📄 PROTOCOLO.: " + e.protocolo);
        l.push_back("📅 DATA AUT..: " + data_para_exibicao(e.data));
        // emplace_back because the string constructor that takes a string_view is explicit;
        // push_back would not compile.
        l.emplace_back(REGUA_TRACO);
    }
    const EventoMdfe& antigo = ordenados.front();
    l.emplace_back("");
    l.emplace_back("⭐ MDF-e MAIS ANTIGO:");
    l.push_back("   Evento: " + antigo.evento);
    l.push_back("   Data: " + data_para_exibicao(antigo.data));
    l.push_back("   Protocolo: " + antigo.protocolo);
    // Counts the rows the filter dropped: 5 events with 2 kept give 3.
    if (todos.size() > mantidos.size()) {
        l.emplace_back("");
        l.push_back("ℹ️ " + std::to_string(todos.size() - mantidos.size()) + " outro(s) evento(s) MDF-e ignorado(s)");
    }
    return juntar(l);
}

// Blocks follow the order of the list and show the date as it came, without the sorting and date
// formatting of the MDF-e text.
std::string texto_cte(const std::vector<EventoCte>& eventos) {
    std::vector<std::string> l = {"=== CT-e AUTORIZADO ENCONTRADO ===", ""};
    for (const auto& e : eventos) {
        l.push_back("🏷️ CT-e: " + zeros_a_esquerda(extrair_numero_cte(e.chave_cte), 9));
        l.push_back("🔑 Chave: " + e.chave_cte);
        l.push_back("📄 Protocolo: " + e.protocolo);
        l.push_back("📅 Data: " + e.data);
        if (!e.emitente.empty()) l.push_back("🏢 Emitente: " + e.emitente);
        l.emplace_back(REGUA_TRACO);
    }
    return juntar(l);
}

}  // namespace

std::string texto_resultado_individual(const PerfilConsulta& perfil, const ResultadoChave& r, const FuncaoLog& log) {
    if (r.status == perfil.status_com) {
        if (const auto* mdfe = std::get_if<std::vector<EventoMdfe>>(&r.eventos)) return texto_mdfe(r, *mdfe, log);
        return texto_cte(eventos_cte(r.eventos));
    }
    if (r.status == perfil.status_sem) return preencher_modelo(perfil.resultado_sem, {{"{chave}", r.chave}});
    // A status that is neither of the profile's two ends here, so an unexpected one shows as a
    // failure.
    return preencher_modelo(perfil.resultado_erro, {{"{chave}", r.chave}, {"{mensagem}", r.mensagem}});
}

std::string texto_chave_bahia(const PerfilConsulta& perfil, const ChaveAcesso& chave, const DadosCompetencia& dados) {
    return preencher_modelo(perfil.texto_bahia,
                            {{"{chave}", chave}, {"{uf}", dados.uf}, {"{ano}", dados.ano}, {"{mes}", dados.mes}});
}

}  // namespace arbenta::consulta
