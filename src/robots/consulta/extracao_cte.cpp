/*
 * Follows the protocol link on the NF-e page to the CT-e page and brings back one event, none, or
 * an error. The protocol comes from the page source, the link from the live page, and the key from
 * the source of the page the click leads to. Problems in the helpers travel as exceptions to
 * extrair_cte_autorizado, which logs them and returns a failed result, so an absent CT-e stays
 * distinct from one that could not be read.
 */
#include "robots/consulta/extracao_cte.h"

#include "core/consulta/leitura_cte.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace arbenta::robots::consulta {

namespace nucleo = ::arbenta::consulta;

namespace {

// The protocol's link in the live page: its own text equal to the protocol, else containing it.
std::optional<Elemento> achar_link(SessaoWebDriver& sessao, const std::string& protocolo) {
    // The exact match goes first, since a search by containment can also hit a longer text that
    // merely includes the protocol.
    for (const bool exato : {true, false}) {
        const auto achados = sessao.encontrar_todos(Localizador::XPath, nucleo::xpath_link_protocolo(protocolo, exato));
        if (!achados.empty()) return achados.front();
    }
    return std::nullopt;
}

// The window the click opened: the last of the list that was not open before.
std::string janela_nova(const std::vector<std::string>& antes, const std::vector<std::string>& depois) {
    // Searched from the end: with A open before and A, B, C after, the result is C. The fallback
    // needs a list that is not empty, which the caller ensures by calling only when the list has
    // grown.
    for (auto it = depois.rbegin(); it != depois.rend(); ++it) {
        if (std::find(antes.begin(), antes.end(), *it) == antes.end()) return *it;
    }
    return depois.back();
}

nucleo::InfoCte ler_pagina_do_cte(SessaoWebDriver& sessao, const std::string& protocolo, const TemposExtracao& tempos,
                                  const std::atomic<bool>* rodando) {
    const auto link = achar_link(sessao, protocolo);
    if (!link) throw std::runtime_error("o link do protocolo " + protocolo + " do CT-e autorizado não está na página");

    const std::string janela = sessao.janela_atual();
    // Taken before the click; afterwards the new window could not be told from the old ones.
    const std::vector<std::string> antes = sessao.janelas();
    sessao.executar_script("arguments[0].click();", json::array({SessaoWebDriver::argumento_elemento(*link)}));
    pausar_extracao(tempos.pausa_clique, rodando);

    const std::vector<std::string> depois = sessao.janelas();
    if (depois.size() > antes.size()) {
        sessao.trocar_janela(janela_nova(antes, depois));
        pausar_extracao(tempos.pausa_nova_janela, rodando);
        nucleo::InfoCte info = nucleo::extrair_chave_cte_do_html(sessao.codigo_fonte());
        // The source has been read by now, and closing leaves the session on a window that no
        // longer exists, so the switch back must follow at once.
        sessao.fechar_janela();
        sessao.trocar_janela(janela);
        return info;
    }
    nucleo::InfoCte info = nucleo::extrair_chave_cte_do_html(sessao.codigo_fonte());
    // Goes back only after the source is read, because the same window then shows the NF-e page
    // again.
    sessao.voltar();
    pausar_extracao(tempos.pausa_voltar, rodando);
    return info;
}

}  // namespace

nucleo::ExtracaoCte extrair_cte_autorizado(SessaoWebDriver& sessao, InteracaoUsuario& interacao,
                                           const std::atomic<bool>* rodando, const TemposExtracao& tempos) {
    try {
        aguardar_pagina_da_extracao(sessao, tempos, rodando);
        const auto protocolo = nucleo::localizar_protocolo_cte(sessao.codigo_fonte());
        if (!protocolo) return nucleo::ExtracaoCte::com_eventos({});
        interacao.log("📌 Protocolo CT-e: " + *protocolo);

        const nucleo::InfoCte info = ler_pagina_do_cte(sessao, *protocolo, tempos, rodando);
        if (info.chave_cte.empty()) {
            throw std::runtime_error("a página do CT-e do protocolo " + *protocolo + " não trouxe a chave de acesso");
        }
        return nucleo::ExtracaoCte::com_eventos({nucleo::montar_evento_cte(*protocolo, info)});
    } catch (const std::exception& e) {
        interacao.log(std::string("❌ Erro extração: ") + e.what());
        return nucleo::ExtracaoCte::com_erro(e.what());
    }
}

}  // namespace arbenta::robots::consulta
