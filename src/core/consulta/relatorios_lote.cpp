#include "core/consulta/relatorios_lote.h"

#include "core/arquivo_atomico.h"
#include "core/caminhos.h"
#include "core/consulta/competencias_lote.h"
#include "core/consulta/formato_relatorio.h"
#include "core/consulta/pasta_relatorio.h"
#include "core/consulta/relatorio_cte.h"
#include "core/consulta/relatorio_mdfe.h"
#include "core/pdf/documento_pdf.h"

#include <exception>
#include <string>

namespace arbenta::consulta {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view ERRO_PDF = "❌ Erro PDF: ";

// Name, CNPJ, competence and folder of a report, in the order in which they can fail.
CabecalhoRelatorio preparar(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                            const std::optional<Empresa>& empresa, const SaidaRelatorio& saida, std::string_view extensao,
                            bool nome_obrigatorio, std::string& etapa) {
    CabecalhoRelatorio c;
    c.nome = nome_empresa(empresa);
    if (nome_obrigatorio && c.nome.empty()) c.nome = EMPRESA_NAO_CADASTRADA;
    c.cnpj = cnpj_empresa(empresa);
    etapa = "competência do lote";
    c.competencia = obter_competencia_por_chave(obter_chave_base_relatorio(lote, perfil), perfil);
    c.arquivo = std::string(perfil.prefixo_relatorio) + c.cnpj + "_" + c.competencia.competencia + std::string(extensao);
    etapa = "pasta da empresa";
    c.pasta = obter_pasta_relatorio(perfil, lote, empresa, saida);
    return c;
}

FuncaoLog funcao_log(const SaidaRelatorio& saida) {
    return [&saida](const std::string& linha) { saida.registrar(linha); };
}

}  // namespace

std::optional<fs::path> gerar_relatorio_txt_automatico(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                                                       const std::optional<Empresa>& empresa,
                                                       const SaidaRelatorio& saida) {
    if (lote.empty()) {
        if (!perfil.log_lote_vazio_txt.empty()) saida.registrar(std::string(perfil.log_lote_vazio_txt));
        return std::nullopt;
    }
    std::string erro;
    try {
        const FuncaoLog log = funcao_log(saida);
        verificar_competencias_do_lote(lote, perfil, log);
        std::string etapa;
        CabecalhoRelatorio c = preparar(perfil, lote, empresa, saida, ".txt", false, etapa);
        c.data_geracao = data_geracao_agora();
        const fs::path caminho = c.pasta / caminho_utf8(c.arquivo);
        const std::string texto = perfil.perfil == Perfil::Mdfe ? montar_txt_mdfe(c, lote, log) : montar_txt_cte(c, lote);
        escrever_arquivo_atomico(caminho, texto);
        saida.registrar_arquivo("📄 TXT salvo: " + caminho_exibido(caminho), caminho, perfil.link_arquivo_salvo);
        return caminho;
    } catch (const std::exception& e) {
        erro = e.what();
    } catch (...) {
        erro = "falha desconhecida";
    }
    saida.registrar(std::string(perfil.erro_txt) + erro);
    return std::nullopt;
}

std::optional<fs::path> gerar_relatorio_pdf(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                                            const std::optional<Empresa>& empresa, const SaidaRelatorio& saida) {
    if (lote.empty()) return std::nullopt;
    std::string etapa = "início";
    std::string erro;
    std::string detalhes;
    try {
        CabecalhoRelatorio c = preparar(perfil, lote, empresa, saida, ".pdf", true, etapa);
        c.data_geracao = data_geracao_agora();
        const fs::path caminho = c.pasta / caminho_utf8(c.arquivo);
        if (perfil.perfil == Perfil::Mdfe) {
            escrever_pdf_mdfe(caminho, c, lote, funcao_log(saida), etapa);
        } else {
            escrever_pdf_cte(caminho, c, lote, etapa);
        }
        saida.registrar_arquivo("📄 PDF salvo: " + caminho_exibido(caminho), caminho, perfil.link_arquivo_salvo);
        return caminho;
    } catch (const pdf::ErroPdf& e) {
        erro = e.what();
        detalhes = e.detalhes();
    } catch (const ErroChave& e) {
        erro = e.what();
        detalhes = "chave de acesso";
    } catch (const ErroRelatorio& e) {
        erro = e.what();
        detalhes = "pasta do relatório";
    } catch (const std::exception& e) {
        erro = e.what();
        detalhes = "exceção do sistema";
    } catch (...) {
        erro = "falha desconhecida";
        detalhes = "exceção sem descrição";
    }
    saida.registrar(std::string(ERRO_PDF) + erro);
    if (perfil.registra_rastro_pdf) saida.registrar("Detalhes: gerar_relatorio_pdf > " + etapa + " > " + detalhes);
    return std::nullopt;
}

}  // namespace arbenta::consulta
