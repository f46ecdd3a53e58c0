/*
 * Waits for the page, takes its source once, and uses that same string for the dump and for the
 * parsing. The inner try keeps a failed dump from spoiling the extraction, while the outer one
 * turns a failed wait, read or parse into a logged error result.
 */
#include "robots/consulta/extracao_mdfe.h"

#include "core/arquivo_atomico.h"
#include "core/consulta/leitura_mdfe.h"

#include <string>

namespace arbenta::robots::consulta {

using ::arbenta::consulta::ExtracaoMdfe;

ExtracaoMdfe extrair_mdfe_da_pagina(SessaoWebDriver& sessao, InteracaoUsuario& interacao,
                                    const std::atomic<bool>* rodando, const TemposExtracao& tempos,
                                    const std::filesystem::path& arquivo_dump) {
    interacao.log("🔍 Procurando informações de MDF-e na página...");
    try {
        aguardar_pagina_da_extracao(sessao, tempos, rodando);
        const std::string fonte = sessao.codigo_fonte();
        try {
            // Written before the parsing, so the file holds the page even when reading its events
            // fails.
            escrever_arquivo_atomico(arquivo_dump, fonte);
            interacao.log("📁 HTML salvo em debug_mdfe.html");
        } catch (const std::exception&) {
            // the dump is a help for support only
        }
        return ExtracaoMdfe::com_eventos(
            ::arbenta::consulta::ler_eventos_mdfe(fonte, [&](const std::string& linha) { interacao.log(linha); }));
    } catch (const std::exception& e) {
        interacao.log(std::string("❌ Erro ao extrair MDF-e: ") + e.what());
        return ExtracaoMdfe::com_erro(e.what());
    }
}

}  // namespace arbenta::robots::consulta
