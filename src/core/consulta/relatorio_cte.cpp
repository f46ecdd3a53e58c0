#include "core/consulta/relatorio_cte.h"

#include "core/caminhos.h"
#include "core/consulta/perfil.h"
#include "core/pdf/documento_pdf.h"
#include "core/texto.h"

#include <array>
#include <string_view>

namespace arbenta::consulta {

namespace {

using pdf::Alinhamento;
using pdf::Depois;
using pdf::DocumentoPdf;
using pdf::Estilo;
namespace borda = pdf::borda;

// The found and not-found statuses upper-cased: either letter case of an item's status counts.
constexpr std::string_view COM_CTE = "COM CT-E";
constexpr std::string_view SEM_CTE = "SEM CT-E";

// The item's status is upper-cased but `status` is not, so callers must pass it in capitals. An
// item with another status falls into neither count: with 10 items, 6 found, 3 not found and 1 in
// error, the TOTAL line reads 10, 6 and 3.
std::size_t contar_maiusculas(const std::vector<ItemLote>& lote, std::string_view status) {
    std::size_t n = 0;
    for (const ItemLote& item : lote) n += maiusculas(item.status) == status ? 1 : 0;
    return n;
}

std::string numero_documento(const std::string& chave) { return zeros_a_esquerda(extrair_numero_nfe(chave), 9); }

// PDF geometry, in millimetres.
constexpr double MARGEM = 10;
constexpr double QUEBRA = 20;
constexpr double ALTURA_CABECALHO_COLUNAS = 6;
constexpr double ALTURA_LINHA = 5;

struct Coluna {
    std::string_view titulo;
    double largura;
};
// The widths add up to 275 mm, which fits the 277 mm between the two 10 mm margins of a 297 mm
// page. linha_item fills its cells in this same order, so a new column needs a value there too.
constexpr std::array<Coluna, 5> COLUNAS{
    {{"NFe", 25}, {"Chave NFe", 100}, {"CT-e", 25}, {"Chave CT-e", 100}, {"Status", 25}}};

// Ends with the normal 6-point font set; linha_item relies on it because it sets no font of its
// own.
void cabecalho(DocumentoPdf& doc, const CabecalhoRelatorio& c, std::size_t total) {
    doc.definir_fonte(Estilo::negrito, 14);
    doc.celula(0, 10, "QUORVANE - RELATÓRIO FISCAL - CONSULTA CT-e", borda::nenhuma, Alinhamento::centro,
               Depois::proxima_linha);
    doc.definir_fonte(Estilo::negrito, 10);
    doc.celula(0, 6,
               "Empresa: " + c.nome + " | CNPJ: " + c.cnpj + " | Competência: " + c.competencia.competencia +
                   " | Total: " + std::to_string(total),
               borda::nenhuma, Alinhamento::esquerda, Depois::proxima_linha);
    doc.linha(MARGEM, doc.y(), doc.largura_pagina() - MARGEM, doc.y());
    doc.nova_linha(5);
    doc.definir_fonte(Estilo::negrito, 7);
    for (const Coluna& col : COLUNAS) doc.celula(col.largura, ALTURA_CABECALHO_COLUNAS, col.titulo, borda::todas, Alinhamento::centro);
    doc.nova_linha();
    doc.definir_fonte(Estilo::normal, 6);
}

void linha_item(DocumentoPdf& doc, const ItemLote& item) {
    std::array<std::string, COLUNAS.size()> celulas{numero_documento(item.chave), item.chave, "N/A",
                                                    "CT-e Não Encontrado", "NÃO"};
    const auto& eventos = eventos_cte(item.eventos);
    // Both tests are needed: the status decides the outcome, and front() on an empty list is
    // undefined. A found status with no events therefore keeps the "NÃO" row.
    if (maiusculas(item.status) == COM_CTE && !eventos.empty()) {
        celulas[2] = zeros_a_esquerda(extrair_numero_cte(eventos.front().chave_cte), 9);
        celulas[3] = eventos.front().chave_cte;
        celulas[4] = "OK";
    }
    for (std::size_t i = 0; i < COLUNAS.size(); ++i)
        doc.celula(COLUNAS[i].largura, ALTURA_LINHA, celulas[i], borda::todas, Alinhamento::centro);
    doc.nova_linha();
}

}  // namespace

std::string montar_txt_cte(const CabecalhoRelatorio& c, const std::vector<ItemLote>& lote) {
    LinhasRelatorio t;
    t.linha("QUORVANE - ARBENTA");
    t.linha("RELATÓRIO CONSULTA CT-e");
    t.regua('=');
    t.linha();
    t.linha("EMPRESA: " + c.nome);
    t.linha("CNPJ: " + c.cnpj);
    t.linha("COMPETÊNCIA: " + c.competencia.competencia);
    t.linha("TOTAL: " + std::to_string(lote.size()) + " | COM CT-e: " + std::to_string(contar_maiusculas(lote, COM_CTE)) +
            " | SEM CT-e: " + std::to_string(contar_maiusculas(lote, SEM_CTE)));
    t.linha();
    t.regua('=');
    t.linha();
    for (std::size_t i = 0; i < lote.size(); ++i) {
        const ItemLote& item = lote[i];
        t.linha(numero_item(i + 1) + ". NFe: " + numero_documento(item.chave));
        t.linha("   CHAVE: " + item.chave);
        t.linha("   STATUS: " + item.status);
        for (const EventoCte& e : eventos_cte(item.eventos))
            t.linha("   CT-e: " + zeros_a_esquerda(extrair_numero_cte(e.chave_cte), 9) + " | " + e.chave_cte);
        t.regua('-');
    }
    return t.texto();
}

void escrever_pdf_cte(const std::filesystem::path& caminho, const CabecalhoRelatorio& c,
                      const std::vector<ItemLote>& lote, std::string& etapa) {
    pdf::Margens margens;
    margens.esquerda = margens.topo = margens.direita = MARGEM;
    margens.quebra = QUEBRA;
    etapa = "início do documento";
    DocumentoPdf doc(margens);
    doc.adicionar_pagina();
    etapa = "cabeçalho";
    cabecalho(doc, c, lote.size());
    for (std::size_t i = 0; i < lote.size(); ++i) {
        etapa = "chave " + std::to_string(i + 1) + " de " + std::to_string(lote.size());
        linha_item(doc, lote[i]);
    }
    etapa = "gravação de " + caminho_exibido(caminho);
    doc.salvar(caminho);
}

}  // namespace arbenta::consulta
