#include "core/consulta/acoes_relatorio.h"

#include "core/caminhos.h"
#include "core/consulta/formato_relatorio.h"
#include "core/consulta/lote_consulta.h"
#include "core/consulta/modelo_texto.h"
#include "core/consulta/relatorios_lote.h"

#include <string>

namespace arbenta::consulta {

namespace {

std::string com_caminho(std::string_view modelo, const std::filesystem::path& caminho) {
    const std::string texto = caminho_exibido(caminho);
    return preencher_modelo(modelo, {{"{caminho}", texto}});
}

void avisar_lote_vazio(InteracaoUsuario& ui) {
    ui.mostrar_caixa(TipoCaixa::Aviso, std::string(TITULO_AVISO), std::string(TEXTO_LOTE_NAO_CARREGADO));
}

}  // namespace

void exportar_resultado_lote(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                             const std::optional<Empresa>& empresa, const Configuracoes& configuracoes,
                             const SaidaRelatorio& saida, InteracaoUsuario& ui) {
    if (lote.empty() && perfil.regras.relatorios.txt_avisa_lote_vazio) {
        avisar_lote_vazio(ui);
        return;
    }
    if (const auto caminho = gerar_relatorio_txt_automatico(perfil, lote, empresa, configuracoes, saida)) {
        ui.mostrar_caixa(TipoCaixa::Info, std::string(perfil.titulo_txt_gerado), com_caminho(perfil.texto_txt_gerado, *caminho));
    } else {
        ui.mostrar_caixa(TipoCaixa::Erro, "Erro", std::string(perfil.texto_txt_falhou));
    }
}

void exportar_resultado_pdf(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                            const std::optional<Empresa>& empresa, const Configuracoes& configuracoes,
                            const SaidaRelatorio& saida, InteracaoUsuario& ui) {
    if (lote.empty()) {
        avisar_lote_vazio(ui);
        return;
    }
    if (perfil.regras.relatorios.confirma_pdf) {
        const std::string resumo = "Resumo do lote:\n\nTotal de chaves: " + std::to_string(lote.size()) +
                                   "\n" + std::string(perfil.rotulo_com) + ": " +
                                   std::to_string(contar_status(lote, perfil.status_com)) + "\n" +
                                   std::string(perfil.rotulo_sem) + ": " +
                                   std::to_string(contar_status(lote, perfil.status_sem)) +
                                   "\n\nDeseja gerar o relatório PDF?";
        if (!ui.perguntar_sim_nao(std::string(TITULO_CONFIRMAR_PDF), resumo)) return;
    }
    if (const auto caminho = gerar_relatorio_pdf(perfil, lote, empresa, configuracoes, saida)) {
        ui.mostrar_caixa(TipoCaixa::Info, "OK", com_caminho(perfil.texto_pdf_gerado, *caminho));
    } else {
        ui.mostrar_caixa(TipoCaixa::Erro, "Erro", std::string(perfil.texto_pdf_falhou));
    }
}

}  // namespace arbenta::consulta
