#include "core/consulta/relatorio_mdfe.h"

#include "core/caminhos.h"
#include "core/consulta/perfil.h"
#include "core/consulta/regras_mdfe.h"
#include "core/pdf/documento_pdf.h"
#include "core/texto.h"

#include <array>
#include <optional>
#include <string_view>

namespace arbenta::consulta {

namespace {

using pdf::Alinhamento;
using pdf::Depois;
using pdf::DocumentoPdf;
using pdf::Estilo;
namespace borda = pdf::borda;

void bloco_item(LinhasRelatorio& t, std::size_t numero, const ItemLote& item, const FuncaoLog& log) {
    t.linha(numero_item(numero) + ". CHAVE: " + item.chave);
    t.linha("STATUS..: " + item.status);
    t.linha("MENSAGEM: " + item.mensagem);
    // Stays empty when the key gives no valid competence, so one bad key prints "Não identificado"
    // and the report goes on. Only ErroChave is caught; another exception ends the whole report.
    std::optional<DadosCompetencia> competencia;
    try {
        competencia = obter_competencia_por_chave(item.chave, PERFIL_MDFE);
    } catch (const ErroChave&) {
        // a month outside 01-12: the key's own lines say so
    }
    if (competencia) {
        t.linha("UF......: " + competencia->uf);
        t.linha("ANO.....: " + competencia->ano);
        t.linha("MÊS.....: " + competencia->mes);
        t.linha("REGRA...: UF diferente de 29. Consulta MDF-e realizada.");
    } else {
        t.linha("UF......: Não identificado");
        t.linha("ANO.....: Não identificado");
        t.linha("MÊS.....: Não identificado");
    }
    const auto& eventos = eventos_mdfe(item.eventos);
    if (eventos.empty()) {
        t.linha("EVENTOS MDF-e: Nenhum evento MDF-e encontrado.");
    } else {
        t.linha("EVENTOS MDF-e (Apenas MDF-e Autorizado com CT-e):");
        // Events are taken as the item holds them, with no filter here. The sort makes index 0 the
        // starred one; an unreadable date goes last and gets the star only when no event has a
        // readable date.
        const std::vector<EventoMdfe> ordenados = ordenar_eventos_por_data(eventos, log);
        for (std::size_t i = 0; i < ordenados.size(); ++i) {
            t.linha(" - [" + std::to_string(i + 1) + "] Evento....: " + ordenados[i].evento);
            t.linha("   Protocolo.: " + ordenados[i].protocolo);
            t.linha("   Data......: " + data_para_exibicao(ordenados[i].data));
            if (i == 0) t.linha("   ⭐ MAIS ANTIGO (utilizado no relatório)");
        }
    }
    t.regua('-');
    t.linha();
}

// PDF geometry, in millimetres.
constexpr double MARGEM = 10;
constexpr double QUEBRA = 15;
constexpr double RODAPE_ACIMA_DA_BASE = 15;
// Thirty rows must fit above the footer: the 10 mm top margin, 29 mm of header (10 + 6 + 3 + 3 +
// 7) and 30 rows of 5 mm end at 189 mm, and the footer starts at 195 mm on a 210 mm page. Check
// this sum when changing a height or the row count.
constexpr std::size_t LINHAS_POR_PAGINA = 30;
constexpr double ALTURA_CABECALHO_COLUNAS = 7;
constexpr double ALTURA_LINHA = 5;
constexpr std::size_t LIMITE_EVENTO = 50;   // longer event texts are cut
constexpr std::size_t CORTE_EVENTO = 47;    // to this many characters and "..."
constexpr std::size_t CORTE_DATA = 19;      // dd/mm/yyyy hh:mm:ss

struct Coluna {
    std::string_view titulo;
    double largura;
};
constexpr std::array<Coluna, 6> COLUNAS{{{"NFe", 22},
                                         {"Chave NFe", 80},
                                         {"Evento MDF-e", 60},
                                         {"Data Autorização", 32},
                                         {"Protocolo", 32},
                                         {"Status", 15}}};

// Sums 22 + 80 + 60 + 32 + 32 + 15 = 241 mm at compile time, which puts X_TABELA at (297 - 241) /
// 2 = 28 mm. Changing a column width recentres the table by itself.
constexpr double largura_tabela() {
    double total = 0;
    for (const Coluna& c : COLUNAS) total += c.largura;
    return total;
}
// The table is centred on the page.
constexpr double X_TABELA = (297.0 - largura_tabela()) / 2.0;

// Sets each font it uses and ends on the normal 7-point one that linha_item writes with, so the
// rows do not depend on the italic font the footer sets.
void cabecalho_pagina(DocumentoPdf& doc, const CabecalhoRelatorio& c) {
    doc.definir_fonte(Estilo::negrito, 14);
    doc.celula(0, 10, "QUORVANE - RELATÓRIO FISCAL - CONSULTA MDF-e", borda::nenhuma, Alinhamento::centro,
               Depois::proxima_linha);
    doc.definir_fonte(Estilo::negrito, 10);
    doc.celula(0, 6, "Empresa: " + c.nome + " | CNPJ: " + c.cnpj + " | Competência: " + c.competencia.competencia,
               borda::nenhuma, Alinhamento::centro, Depois::proxima_linha);
    doc.nova_linha(3);
    doc.linha(MARGEM, doc.y(), doc.largura_pagina() - MARGEM, doc.y());
    doc.nova_linha(3);
    doc.definir_fonte(Estilo::negrito, 8);
    doc.definir_x(X_TABELA);
    for (const Coluna& col : COLUNAS) doc.celula(col.largura, ALTURA_CABECALHO_COLUNAS, col.titulo, borda::todas, Alinhamento::centro);
    doc.nova_linha();
    doc.definir_fonte(Estilo::normal, 7);
}

std::string evento_para_tabela(std::string evento) {
    constexpr std::string_view CODIGO = " (Cód.: 610614)";
    for (std::size_t p = evento.find(CODIGO); p != std::string::npos; p = evento.find(CODIGO, p)) evento.erase(p, CODIGO.size());
    evento = aparar(evento);
    if (prefixo_caracteres(evento, LIMITE_EVENTO).size() < evento.size())
        return cortar_caracteres(evento, CORTE_EVENTO) + "...";
    return evento;
}

void linha_item(DocumentoPdf& doc, const ItemLote& item, const FuncaoLog& log) {
    std::array<std::string, COLUNAS.size()> celulas{zeros_a_esquerda(extrair_numero_nfe(item.chave), 9), item.chave,
                                                    "Nenhum MDF-e", "N/A", "N/A", "NÃO"};
    const auto& eventos = eventos_mdfe(item.eventos);
    if (item.status == PERFIL_MDFE.status_com && !eventos.empty()) {
        if (const auto antigo = obter_mdfe_mais_antigo(eventos, log)) {
            celulas[2] = evento_para_tabela(antigo->evento);
            celulas[3] = cortar_caracteres(data_para_exibicao(antigo->data), CORTE_DATA);
            celulas[4] = antigo->protocolo;
            celulas[5] = "OK";
        }
    }
    doc.definir_x(X_TABELA);
    for (std::size_t i = 0; i < COLUNAS.size(); ++i)
        doc.celula(COLUNAS[i].largura, ALTURA_LINHA, celulas[i], borda::todas, Alinhamento::centro);
    doc.nova_linha();
}

}  // namespace

std::string montar_txt_mdfe(const CabecalhoRelatorio& c, const std::vector<ItemLote>& lote, const FuncaoLog& log) {
    LinhasRelatorio t;
    t.linha("RELATÓRIO AUTOMÁTICO MDF-e - FORA DO ESTADO");
    t.regua('=');
    t.linha();
    t.linha("EMPRESA.............: " + c.nome);
    t.linha("CNPJ................: " + c.cnpj);
    t.linha("ANO.................: " + c.competencia.ano);
    t.linha("MÊS.................: " + c.competencia.mes);
    t.linha("COMPETÊNCIA.........: " + c.competencia.competencia);
    t.linha("DATA DE GERAÇÃO.....: " + c.data_geracao);
    t.linha("ARQUIVO.............: " + c.arquivo);
    t.linha("PASTA...............: " + caminho_exibido(c.pasta));
    t.linha();
    t.linha("RESUMO");
    t.regua('-');
    t.linha("TOTAL DE CHAVES...............: " + std::to_string(lote.size()));
    t.linha("COM MDF-e.....................: " + std::to_string(contar_status(lote, PERFIL_MDFE.status_com)));
    t.linha("SEM MDF-e.....................: " + std::to_string(contar_status(lote, PERFIL_MDFE.status_sem)));
    t.linha("ERROS.........................: " + std::to_string(contar_status(lote, STATUS_ERRO)));
    t.linha("PENDENTES.....................: " + std::to_string(contar_status(lote, STATUS_PENDENTE)));
    t.linha("CONSULTANDO...................: " + std::to_string(contar_status(lote, STATUS_CONSULTANDO)));
    t.linha();
    t.regua('=');
    t.linha();
    t.linha("DETALHAMENTO DAS CHAVES");
    t.regua('=');
    t.linha();
    for (std::size_t i = 0; i < lote.size(); ++i) bloco_item(t, i + 1, lote[i], log);
    return t.texto();
}

void escrever_pdf_mdfe(const std::filesystem::path& caminho, const CabecalhoRelatorio& c,
                       const std::vector<ItemLote>& lote, const FuncaoLog& log, std::string& etapa) {
    pdf::Margens margens;
    margens.esquerda = margens.topo = margens.direita = MARGEM;
    margens.quebra = QUEBRA;
    etapa = "início do documento";
    DocumentoPdf doc(margens);
    const std::string gerado_em = "Gerado em: " + c.data_geracao + " - Página ";
    doc.definir_rodape([&gerado_em](DocumentoPdf& d, int pagina) {
        d.definir_y(d.altura_pagina() - RODAPE_ACIMA_DA_BASE);
        d.definir_fonte(Estilo::italico, 8);
        d.celula(0, 10, gerado_em + std::to_string(pagina), borda::nenhuma, Alinhamento::centro);
    });
    for (std::size_t i = 0; i < lote.size(); ++i) {
        if (i % LINHAS_POR_PAGINA == 0) {
            etapa = "cabeçalho da página " + std::to_string(i / LINHAS_POR_PAGINA + 1);
            doc.adicionar_pagina();
            cabecalho_pagina(doc, c);
        }
        etapa = "chave " + std::to_string(i + 1) + " de " + std::to_string(lote.size());
        linha_item(doc, lote[i], log);
    }
    etapa = "gravação de " + caminho_exibido(caminho);
    doc.salvar(caminho);
}

}  // namespace arbenta::consulta
