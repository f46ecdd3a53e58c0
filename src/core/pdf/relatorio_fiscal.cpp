#include "core/pdf/relatorio_fiscal.h"

#include <exception>
#include <string_view>

#include "core/caminhos.h"
#include "core/pdf/documento_pdf.h"
#include "core/processador/valores.h"

namespace arbenta::pdf {

namespace {

using processador::formatar_moeda_br;
using processador::str_para_float;

constexpr double kAlturaLinha = 6.0;

struct Coluna {
    const char* titulo;
    double largura;
    std::size_t corte;  // characters kept; 0 keeps all
    Alinhamento alinhamento;
};

constexpr Coluna kColunas[] = {
    {"NFe", 28, 15, Alinhamento::esquerda},
    {"Data", 22, 10, Alinhamento::esquerda},
    {"Chave", 80, 44, Alinhamento::esquerda},
    {"Emitente/Destinatario", 120, 60, Alinhamento::esquerda},
    {"Valor", 25, 0, Alinhamento::direita},
};
constexpr double kLarguraRotuloTotal = 250;
constexpr double kLarguraValor = 25;

// A missing cell prints as "nan", as the spreadsheets' tables show it.
std::string_view texto_celula(const std::optional<std::string_view>& celula) { return celula.value_or("nan"); }

double valor_nota(const NotaRelatorio& nota) { return str_para_float(nota.valor); }

void escrever_nota(DocumentoPdf& doc, const NotaRelatorio& nota) {
    std::string_view nome = texto_celula(nota.destinatario);
    if (nome == "N/A" || nome == "nan") nome = texto_celula(nota.emitente);
    const std::string valor = formatar_moeda_br(valor_nota(nota));
    const std::string_view textos[] = {texto_celula(nota.numero_nfe), texto_celula(nota.data_emissao),
                                       texto_celula(nota.chave_acesso), nome, valor};
    for (std::size_t i = 0; i < std::size(kColunas); ++i) {
        const Coluna& c = kColunas[i];
        doc.celula(c.largura, kAlturaLinha, c.corte ? prefixo_caracteres(textos[i], c.corte) : textos[i], borda::todas,
                   c.alinhamento);
    }
    doc.nova_linha();
}

void montar_relatorio(DocumentoPdf& doc, const std::vector<NotaRelatorio>& notas, const std::string& titulo_relatorio,
                      const std::string& razao_social, const std::string& nome_cnpj, const std::string& nome_comp,
                      std::string& etapa) {
    double total = 0.0;
    for (const auto& nota : notas) total += valor_nota(nota);
    const std::string total_formatado = formatar_moeda_br(total);

    etapa = "cabeçalho";
    doc.adicionar_pagina();
    doc.definir_fonte(Estilo::negrito, 14);
    doc.celula(0, 10, "RELATÓRIO FISCAL - " + titulo_relatorio, borda::nenhuma, Alinhamento::centro,
               Depois::proxima_linha);
    doc.definir_fonte(Estilo::negrito, 10);
    for (const std::string& linha :
         {"Empresa: " + razao_social,
          "CNPJ: " + nome_cnpj + " | Período: " + nome_comp + " | Total de Notas: " + std::to_string(notas.size()),
          "Valor Total: " + total_formatado}) {
        doc.celula(0, 6, linha, borda::nenhuma, Alinhamento::esquerda, Depois::proxima_linha);
    }
    doc.linha(10, doc.y(), 287, doc.y());
    doc.nova_linha(5);

    etapa = "cabeçalho da tabela";
    doc.definir_fonte(Estilo::negrito, 8);
    for (const Coluna& c : kColunas) doc.celula(c.largura, kAlturaLinha, c.titulo, borda::todas, c.alinhamento);
    doc.nova_linha();

    doc.definir_fonte(Estilo::normal, 8);
    for (std::size_t i = 0; i < notas.size(); ++i) {
        etapa = "nota " + std::to_string(i + 1) + " de " + std::to_string(notas.size());
        escrever_nota(doc, notas[i]);
    }

    etapa = "total";
    doc.definir_fonte(Estilo::negrito, 8);
    doc.celula(kLarguraRotuloTotal, kAlturaLinha, "TOTAL GERAL:", borda::todas, Alinhamento::direita);
    doc.celula(kLarguraValor, kAlturaLinha, total_formatado, borda::todas, Alinhamento::direita);
    doc.nova_linha();
}

}  // namespace

void gerar_relatorio_pdf(const std::vector<NotaRelatorio>& notas, const std::string& titulo_relatorio,
                         const std::string& razao_social, const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log) {
    if (notas.empty()) return;
    const auto registrar = [&log](const std::string& linha) {
        if (log) log(linha);
    };
    std::string etapa = "início";
    std::string erro;
    std::string detalhes;
    try {
        DocumentoPdf doc;
        montar_relatorio(doc, notas, titulo_relatorio, razao_social, nome_cnpj, nome_comp, etapa);
        etapa = "gravação de " + utf8_caminho(caminho_saida);
        doc.salvar(caminho_saida);
    } catch (const ErroPdf& e) {
        erro = e.what();
        detalhes = e.detalhes();
    } catch (const std::exception& e) {
        erro = e.what();
        detalhes = "exceção do sistema";
    } catch (...) {
        erro = "falha desconhecida";
        detalhes = "exceção sem descrição";
    }
    try {
        if (erro.empty()) {
            registrar("   📕 Gerado PDF: " + nome_arquivo_utf8(caminho_saida));
        } else {
            registrar("   ❌ Erro ao gerar PDF (" + titulo_relatorio + "): " + erro);
            registrar("   Detalhes: gerar_relatorio_pdf > " + etapa + " > " + detalhes);
        }
    } catch (...) {
        // The log belongs to the caller; a failing log must not reach the engine.
    }
}

}  // namespace arbenta::pdf
