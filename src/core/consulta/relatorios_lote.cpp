#include "core/consulta/relatorios_lote.h"

#include "core/arquivo_atomico.h"
#include "core/caminhos.h"
#include "core/consulta/competencias_lote.h"
#include "core/consulta/formato_relatorio.h"
#include "core/consulta/pasta_relatorio.h"
#include "core/consulta/relatorio_cte.h"
#include "core/consulta/relatorio_mdfe.h"
#include "core/descricao_falha.h"

#include <exception>
#include <string>

namespace arbenta::consulta {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view ERRO_PDF = "❌ Erro PDF: ";

// Name, CNPJ, competence and folder of a report, in the order in which they can fail.
CabecalhoRelatorio preparar(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                            const std::optional<Empresa>& empresa, const Configuracoes& configuracoes,
                            const SaidaRelatorio& saida, std::string_view extensao, bool nome_obrigatorio,
                            std::string& etapa) {
    CabecalhoRelatorio c;
    c.nome = nome_empresa(empresa);
    if (nome_obrigatorio && c.nome.empty()) c.nome = EMPRESA_NAO_CADASTRADA;
    c.cnpj = cnpj_empresa(empresa);
    etapa = "competência do lote";
    c.competencia = obter_competencia_por_chave(obter_chave_base_relatorio(lote, perfil), perfil);
    c.arquivo = std::string(perfil.prefixo_relatorio) + c.cnpj + "_" + c.competencia.competencia + std::string(extensao);
    etapa = "pasta da empresa";
    c.pasta = obter_pasta_relatorio(perfil, lote, empresa, configuracoes, saida);
    return c;
}

// The returned function keeps a reference to `saida`, so it must not outlive it; both callers use
// it only during their own call.
FuncaoLog funcao_log(const SaidaRelatorio& saida) {
    return [&saida](const std::string& linha) { saida.registrar(linha); };
}

}  // namespace

std::optional<fs::path> gerar_relatorio_txt_automatico(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                                                       const std::optional<Empresa>& empresa,
                                                       const Configuracoes& configuracoes, const SaidaRelatorio& saida) {
    if (lote.empty()) {
        if (perfil.regras.relatorios.registra_lote_vazio_txt) saida.registrar(std::string(perfil.log_lote_vazio_txt));
        return std::nullopt;
    }
    std::string erro;
    try {
        const FuncaoLog log = funcao_log(saida);
        verificar_competencias_do_lote(lote, perfil, log);
        std::string etapa;
        CabecalhoRelatorio c = preparar(perfil, lote, empresa, configuracoes, saida, ".txt", false, etapa);
        c.data_geracao = data_geracao_agora();
        const fs::path caminho = c.pasta / caminho_utf8(c.arquivo);
        const std::string texto = perfil.perfil == Perfil::Mdfe ? montar_txt_mdfe(c, lote, log) : montar_txt_cte(c, lote);
        escrever_arquivo_atomico(caminho, texto);
        saida.registrar_arquivo("📄 TXT salvo: " + caminho_exibido(caminho), caminho, perfil.regras.aba.linhas_link);
        return caminho;
    } catch (...) {
        erro = descrever_falha(std::current_exception()).mensagem;
    }
    saida.registrar(std::string(perfil.erro_txt) + erro);
    return std::nullopt;
}

std::optional<fs::path> gerar_relatorio_pdf(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                                            const std::optional<Empresa>& empresa, const Configuracoes& configuracoes,
                                            const SaidaRelatorio& saida) {
    if (lote.empty()) return std::nullopt;
    std::string etapa = "início";
    DescricaoFalha falha;
    try {
        CabecalhoRelatorio c = preparar(perfil, lote, empresa, configuracoes, saida, ".pdf", true, etapa);
        c.data_geracao = data_geracao_agora();
        const fs::path caminho = c.pasta / caminho_utf8(c.arquivo);
        if (perfil.perfil == Perfil::Mdfe) {
            escrever_pdf_mdfe(caminho, c, lote, funcao_log(saida), etapa);
        } else {
            escrever_pdf_cte(caminho, c, lote, etapa);
        }
        saida.registrar_arquivo("📄 PDF salvo: " + caminho_exibido(caminho), caminho, perfil.regras.aba.linhas_link);
        return caminho;
    } catch (...) {
        falha = descrever_falha(std::current_exception());
    }
    saida.registrar(std::string(ERRO_PDF) + falha.mensagem);
    if (perfil.regras.relatorios.registra_rastro_pdf) {
        saida.registrar("Detalhes: gerar_relatorio_pdf > " + etapa + " > " + falha.detalhes);
    }
    return std::nullopt;
}

}  // namespace arbenta::consulta
