#include "core/pdf/relatorio_fiscal.h"

#include <exception>
#include <vector>
#include <string_view>

#include "core/caminhos.h"
#include "core/pdf/documento_pdf.h"
#include "core/processador/valores.h"

namespace arbenta::pdf {

namespace {

using processador::acrescentar_moeda_br;
using processador::formatar_moeda_br;
using processador::str_para_float;

// Millimetres. The row counts asked of the document use this same height, so cells drawn with
// another one would no longer match the page split.
constexpr double kAlturaLinha = 6.0;

struct Coluna {
    const char* titulo;
    double largura;
    std::size_t corte;  // characters kept; 0 keeps all
    Alinhamento alinhamento;
};

// The widths add up to 275 mm, which fits the 276.9975 mm between the default margins of a 297 mm
// wide page.
constexpr Coluna kColunas[] = {
    {"NFe", 28, 15, Alinhamento::esquerda},
    {"Data", 22, 10, Alinhamento::esquerda},
    {"Chave", 80, 44, Alinhamento::esquerda},
    {"Emitente/Destinatario", 120, 60, Alinhamento::esquerda},
    {"Valor", 25, 0, Alinhamento::direita},
};
// The first four columns together, 28 + 22 + 80 + 120, so that the total stands under the Valor
// column. Change it with kColunas.
constexpr double kLarguraRotuloTotal = 250;
constexpr double kLarguraValor = 25;

// A missing cell prints as "nan", as the spreadsheets' tables show it.
std::string_view texto_celula(const std::optional<std::string_view>& celula) { return celula.value_or("nan"); }

// What the report is drawing, for the failure's details; texts are built only on a failure.
struct Etapa {
    const char* nome = "início";
    std::size_t nota = 0;  // 1-based while notes are drawn
    std::size_t notas = 0;
    std::string caminho;

    // A note number wins over a path, and a path over the bare name: with nota 12 of 300 the
    // result is "nota 12 de 300", whatever nome holds. Both must therefore be reset once their
    // step is over.
    std::string texto() const {
        if (nota) return "nota " + std::to_string(nota) + " de " + std::to_string(notas);
        if (!caminho.empty()) return std::string(nome) + " " + caminho;
        return nome;
    }
};

void montar_relatorio(DocumentoPdf& doc, const FonteNotas& notas, const std::vector<double>& valores,
                      const std::string& titulo_relatorio, const std::string& razao_social,
                      const std::string& nome_cnpj, const std::string& nome_comp, Etapa& etapa) {
    double total = 0.0;
    for (const double v : valores) total += v;
    const std::string total_formatado = formatar_moeda_br(total);

    etapa.nome = "cabeçalho";
    doc.adicionar_pagina();
    doc.definir_fonte(Estilo::negrito, 14);
    doc.celula(0, 10, "RELATÓRIO FISCAL - " + titulo_relatorio, borda::nenhuma, Alinhamento::centro,
               Depois::proxima_linha);
    doc.definir_fonte(Estilo::negrito, 10);
    for (const std::string& linha :
         {"Empresa: " + razao_social,
          "CNPJ: " + nome_cnpj + " | Período: " + nome_comp + " | Total de Notas: " + std::to_string(valores.size()),
          "Valor Total: " + total_formatado}) {
        doc.celula(0, 6, linha, borda::nenhuma, Alinhamento::esquerda, Depois::proxima_linha);
    }
    doc.linha(10, doc.y(), 287, doc.y());
    doc.nova_linha(5);

    etapa.nome = "cabeçalho da tabela";
    doc.definir_fonte(Estilo::negrito, 8);
    for (const Coluna& c : kColunas) doc.celula(c.largura, kAlturaLinha, c.titulo, borda::todas, c.alinhamento);
    doc.nova_linha();

    doc.definir_fonte(Estilo::normal, 8);
    etapa.notas = valores.size();
    std::string valor;
    for (std::size_t i = 0; i < valores.size(); ++i) {
        etapa.nota = i + 1;
        const NotaRelatorio nota = notas.nota(i);
        std::string_view nome = texto_celula(nota.destinatario);
        if (nome == "N/A" || nome == "nan") nome = texto_celula(nota.emitente);
        valor.clear();
        acrescentar_moeda_br(valores[i], valor);
        const std::string_view textos[] = {texto_celula(nota.numero_nfe), texto_celula(nota.data_emissao),
                                           texto_celula(nota.chave_acesso), nome, valor};
        for (std::size_t k = 0; k < std::size(kColunas); ++k) {
            const Coluna& c = kColunas[k];
            doc.celula(c.largura, kAlturaLinha, c.corte ? prefixo_caracteres(textos[k], c.corte) : textos[k],
                       borda::todas, c.alinhamento);
        }
        doc.nova_linha();
    }
    etapa.nota = 0;

    etapa.nome = "total";
    doc.definir_fonte(Estilo::negrito, 8);
    doc.celula(kLarguraRotuloTotal, kAlturaLinha, "TOTAL GERAL:", borda::todas, Alinhamento::direita);
    doc.celula(kLarguraValor, kAlturaLinha, total_formatado, borda::todas, Alinhamento::direita);
    doc.nova_linha();
}

// Keeps a reference to the vector, which must outlive this object; the index is not checked.
class NotasDoVetor : public FonteNotas {
public:
    explicit NotasDoVetor(const std::vector<NotaRelatorio>& notas) : notas_(notas) {}
    std::size_t quantidade() const override { return notas_.size(); }
    NotaRelatorio nota(std::size_t i) const override { return notas_[i]; }

private:
    const std::vector<NotaRelatorio>& notas_;
};

}  // namespace

// Fetches the whole note just to parse one text; a source that already holds numbers can override
// it.
double FonteNotas::valor(std::size_t i) const { return str_para_float(nota(i).valor); }

void gerar_relatorio_pdf(const FonteNotas& notas, const std::string& titulo_relatorio, const std::string& razao_social,
                         const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log, PoolTarefas* pool) {
    const std::size_t n = notas.quantidade();
    if (n == 0) return;
    const auto registrar = [&log](const std::string& linha) {
        if (log) log(linha);
    };
    Etapa etapa;
    std::string erro;
    std::string detalhes;
    try {
        // Each value is read once: for the total in the header and for its own row.
        etapa.nome = "leitura dos valores";
        std::vector<double> valores(n);
        for (std::size_t i = 0; i < n; ++i) valores[i] = notas.valor(i);

        DocumentoPdf doc;
        doc.usar_pool(pool);
        etapa.nome = "gravação de";
        etapa.caminho = utf8_caminho(caminho_saida);
        doc.transmitir_para(caminho_saida);
        etapa.caminho.clear();
        montar_relatorio(doc, notas, valores, titulo_relatorio, razao_social, nome_cnpj, nome_comp, etapa);
        etapa.nome = "gravação de";
        etapa.caminho = utf8_caminho(caminho_saida);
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
            registrar("   Detalhes: gerar_relatorio_pdf > " + etapa.texto() + " > " + detalhes);
        }
    } catch (...) {
        // The log belongs to the caller; a failing log must not reach the engine.
    }
}

void gerar_relatorio_pdf(const std::vector<NotaRelatorio>& notas, const std::string& titulo_relatorio,
                         const std::string& razao_social, const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log) {
    // The temporary wrapper lasts until the call returns. No pool is passed, so the pages are
    // drawn in one sequence.
    gerar_relatorio_pdf(NotasDoVetor(notas), titulo_relatorio, razao_social, nome_cnpj, nome_comp, caminho_saida, log);
}

}  // namespace arbenta::pdf
