/*
 * Draws the fiscal report of a set of notes as a PDF: header, table and total row.
 * gerar_relatorio_pdf reads the values, opens the output, has montar_relatorio draw it and saves
 * it, then logs either success or the failure. A long table is drawn by escrever_em_partes on the
 * pool, a short one by a single escrever_notas call. An Etapa is updated along the way, so that a
 * caught failure can be reported with the step or note it struck.
 */
#include "core/processador/relatorio_fiscal.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/caminhos.h"
#include "core/descricao_falha.h"
#include "core/pdf/documento_pdf.h"
#include "core/processador/valores.h"
#include "core/tarefas.h"
#include "core/texto.h"

namespace arbenta::processador {

namespace {

using pdf::Alinhamento;
using pdf::Depois;
using pdf::DocumentoPdf;
using pdf::Estilo;
namespace borda = pdf::borda;

// Used both to draw the rows and to ask how many fit on a page; the two must agree, or the parts
// would not end at page boundaries.
constexpr double kAlturaLinha = 6.0;
// Notes whose values are read apart, side by side.
constexpr std::size_t kNotasPorFaixa = std::size_t{1} << 14;

struct Coluna {
    const char* titulo;
    double largura;
    std::size_t corte;  // characters kept; 0 keeps all
    Alinhamento alinhamento;
};

// escrever_notas pairs its texts with these entries by position, so the order here and there must
// change together.
constexpr Coluna kColunas[] = {
    {"NFe", 28, 15, Alinhamento::esquerda},
    {"Data", 22, 10, Alinhamento::esquerda},
    {"Chave", 80, 44, Alinhamento::esquerda},
    {"Emitente/Destinatario", 120, CARACTERES_NOME, Alinhamento::esquerda},
    {"Valor", 25, 0, Alinhamento::direita},
};
// The sum of the first four column widths, 28 + 22 + 80 + 120, so that the total stands under the
// value column.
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

    // The note number goes before the path and the path before the bare name: nota 3 of 10 gives
    // "nota 3 de 10" whatever the name says.
    std::string texto() const {
        if (nota) return "nota " + std::to_string(nota) + " de " + std::to_string(notas);
        if (!caminho.empty()) return std::string(nome) + " " + caminho;
        return nome;
    }
};

// Rows [inicio, fim) of the notes, in the font in use.
void escrever_notas(DocumentoPdf& doc, const FonteNotas& notas, const std::vector<double>& valores, std::size_t inicio,
                    std::size_t fim, std::size_t& nota_atual) {
    std::string valor;
    for (std::size_t i = inicio; i < fim; ++i) {
        // Set before the note is read, so a failure in reading or drawing it names this row.
        nota_atual = i + 1;
        const NotaRelatorio nota = notas.nota(i);
        const std::string_view nome = texto_celula(mostra_emitente(nota.destinatario) ? nota.emitente : nota.destinatario);
        valor.clear();
        acrescentar_moeda_br(valores[i], valor);
        // The last entry views `valor`, so the array is built only after the amount has been
        // appended.
        const std::string_view textos[] = {texto_celula(nota.numero_nfe), texto_celula(nota.data_emissao),
                                           texto_celula(nota.chave_acesso), nome, valor};
        for (std::size_t k = 0; k < std::size(kColunas); ++k) {
            const Coluna& c = kColunas[k];
            doc.celula(c.largura, kAlturaLinha, c.corte ? prefixo_caracteres(textos[k], c.corte) : textos[k],
                       borda::todas, c.alinhamento);
        }
        doc.nova_linha();
    }
    // Zero tells the caller that a later failure belongs to the total row and not to a note.
    nota_atual = 0;
}

// Leaves the bold font in use, so it must come after the last note.
void escrever_total(DocumentoPdf& doc, const std::string& total_formatado) {
    doc.definir_fonte(Estilo::negrito, 8);
    doc.celula(kLarguraRotuloTotal, kAlturaLinha, "TOTAL GERAL:", borda::todas, Alinhamento::direita);
    doc.celula(kLarguraValor, kAlturaLinha, total_formatado, borda::todas, Alinhamento::direita);
    doc.nova_linha();
}

// Pages drawn per part when a long report's pages are drawn side by side.
constexpr int kPaginasPorParte = 16;

// The notes after the first page's, in parts of whole pages drawn on the pool's idle workers and
// put into the document in order; the last part ends with the total row. The pages come out as
// one document drawing every row would make them.
void escrever_em_partes(DocumentoPdf& doc, const FonteNotas& notas, const std::vector<double>& valores,
                        std::size_t inicio, std::size_t linhas_por_pagina, const std::string& total_formatado,
                        PoolTarefas& pool, Etapa& etapa) {
    // The first failure by row, as one document would have met it.
    struct Falha {
        std::mutex trava;
        std::size_t nota = 0;
        std::exception_ptr erro;
    };
    auto falha = std::make_shared<Falha>();
    // Whole pages only: at 40 rows a page, a part holds 640 notes.
    const std::size_t por_parte = linhas_por_pagina * kPaginasPorParte;
    // Enough parts in flight to keep the workers busy; each holds its pages until its turn.
    ResultadosEmOrdem em_ordem(&pool, std::size_t{pool.threads()} + 2);
    // The number of pages before each part. With the document on page 1 the parts get 1, 17, 33;
    // only the last part can be shorter, so the fixed step holds.
    int paginas_antes = doc.pagina();
    for (std::size_t de = inicio; de < valores.size(); de += por_parte) {
        const std::size_t ate = std::min(valores.size(), de + por_parte);
        std::shared_ptr<DocumentoPdf> parte = doc.criar_parte(paginas_antes);
        paginas_antes += kPaginasPorParte;
        const bool ultima = ate == valores.size();
        // The first function draws on a worker, the second appends the pages in sending order. The
        // notes, values and total are captured by reference and must outlive the tasks.
        em_ordem.enviar(
            [parte, &notas, &valores, de, ate, ultima, &total_formatado, falha] {
                std::size_t nota = 0;
                try {
                    escrever_notas(*parte, notas, valores, de, ate, nota);
                    if (ultima) escrever_total(*parte, total_formatado);
                } catch (...) {
                    std::lock_guard<std::mutex> l(falha->trava);
                    // Zero here means the notes were done and the total failed. With 1000 notes
                    // that gives 1001, past the last note, which is how the code after the loop
                    // recognises the total row.
                    const std::size_t onde = nota ? nota : ate + 1;
                    // Parts may fail in any order of time; keeping the lowest row makes the
                    // reported failure the same whichever worker got there first.
                    if (!falha->erro || onde < falha->nota) {
                        falha->nota = onde;
                        falha->erro = std::current_exception();
                    }
                }
            },
            [&doc, parte] { doc.anexar_paginas(*parte); });
    }
    em_ordem.terminar();
    // Read without the lock, which relies on terminar having seen every task through.
    if (falha->erro) {
        etapa.notas = valores.size();
        if (falha->nota <= valores.size()) {
            etapa.nota = falha->nota;
        } else {
            etapa.nome = "total";
        }
        std::rethrow_exception(falha->erro);
    }
}

void montar_relatorio(DocumentoPdf& doc, const FonteNotas& notas, const std::vector<double>& valores,
                      const std::string& titulo_relatorio, const std::string& razao_social,
                      const std::string& nome_cnpj, const std::string& nome_comp, PoolTarefas* pool, Etapa& etapa) {
    // Summed in row order on one thread before drawing: the header prints the total, and the
    // rounding does not vary with the pool.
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

    // escrever_notas sets no font itself, so this must precede the first note and the making of
    // the parts.
    doc.definir_fonte(Estilo::normal, 8);
    etapa.notas = valores.size();
    // A negative count is raised to zero first; converted directly it would become a huge unsigned
    // number.
    const auto na_primeira = static_cast<std::size_t>(std::max(doc.linhas_que_cabem(kAlturaLinha), 0));
    const auto por_pagina = static_cast<std::size_t>(std::max(doc.linhas_por_pagina(kAlturaLinha), 0));
    // Parts are used only beyond two full ones. With 25 rows left on the first page and 40 on
    // later ones, the limit is 25 + 2 * 16 * 40 = 1305 notes. A por_pagina of zero must be kept
    // out, as the loop over the parts would then never advance.
    const bool em_partes = pool && pool->threads() > 1 && por_pagina > 0 &&
                           valores.size() > na_primeira + 2 * kPaginasPorParte * por_pagina;
    if (!em_partes) {
        escrever_notas(doc, notas, valores, 0, valores.size(), etapa.nota);
        etapa.nome = "total";
        escrever_total(doc, total_formatado);
        return;
    }
    // Fills the first page exactly, so that the first part starts on a fresh one.
    escrever_notas(doc, notas, valores, 0, na_primeira, etapa.nota);
    escrever_em_partes(doc, notas, valores, na_primeira, por_pagina, total_formatado, *pool, etapa);
}

// Holds only a reference, so the vector must outlive it.
class NotasDoVetor : public FonteNotas {
public:
    explicit NotasDoVetor(const std::vector<NotaRelatorio>& notas) : notas_(notas) {}
    std::size_t quantidade() const override { return notas_.size(); }
    NotaRelatorio nota(std::size_t i) const override { return notas_[i]; }

private:
    const std::vector<NotaRelatorio>& notas_;
};

}  // namespace

// Takes the value by way of the whole note.
double FonteNotas::valor(std::size_t i) const { return str_para_float(nota(i).valor); }

// Without notes it writes neither a file nor a log line. Failures while the report is made end up
// in the log and are not thrown to the caller.
void gerar_relatorio_pdf(const FonteNotas& notas, const std::string& titulo_relatorio, const std::string& razao_social,
                         const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log, PoolTarefas* pool) {
    const std::size_t n = notas.quantidade();
    if (n == 0) return;
    const auto registrar = [&log](const std::string& linha) {
        if (log) log(linha);
    };
    Etapa etapa;
    std::optional<DescricaoFalha> falha;
    try {
        // Each value is read once: for the total in the header and for its own row.
        etapa.nome = "leitura dos valores";
        std::vector<double> lidos;
        if (!notas.valores()) {
            lidos.resize(n);
            // `lidos` already has its full size and each range fills its own elements, so no lock
            // is needed; valor must bear calls from several threads at once.
            executar_em_faixas(pool, n, kNotasPorFaixa, [&](std::size_t de, std::size_t ate) {
                for (std::size_t i = de; i < ate; ++i) lidos[i] = notas.valor(i);
            });
        }
        const std::vector<double>& valores = notas.valores() ? *notas.valores() : lidos;

        DocumentoPdf doc;
        doc.usar_pool(pool);
        etapa.nome = "gravação de";
        etapa.caminho = caminho_exibido(caminho_saida);
        doc.transmitir_para(caminho_saida);
        // Cleared because texto would otherwise put the path after the name of the drawing steps.
        etapa.caminho.clear();
        montar_relatorio(doc, notas, valores, titulo_relatorio, razao_social, nome_cnpj, nome_comp, pool, etapa);
        etapa.nome = "gravação de";
        etapa.caminho = caminho_exibido(caminho_saida);
        doc.salvar(caminho_saida);
    } catch (...) {
        // Only the description is kept here; by now the document is destroyed, and logging outside
        // this try keeps a failing log from being taken for a failed PDF.
        falha = descrever_falha(std::current_exception());
    }
    try {
        if (!falha) {
            registrar("   📕 Gerado PDF: " + nome_arquivo_utf8(caminho_saida));
        } else {
            registrar("   ❌ Erro ao gerar PDF (" + titulo_relatorio + "): " + falha->mensagem);
            registrar("   Detalhes: gerar_relatorio_pdf > " + etapa.texto() + " > " + falha->detalhes);
        }
    } catch (...) {
        // The log belongs to the caller; a failing log must not reach the engine.
    }
}

// Passes no pool, so this form leaves that parameter at its default.
void gerar_relatorio_pdf(const std::vector<NotaRelatorio>& notas, const std::string& titulo_relatorio,
                         const std::string& razao_social, const std::string& nome_cnpj, const std::string& nome_comp,
                         const std::filesystem::path& caminho_saida, const RegistrarLog& log) {
    gerar_relatorio_pdf(NotasDoVetor(notas), titulo_relatorio, razao_social, nome_cnpj, nome_comp, caminho_saida, log);
}

}  // namespace arbenta::processador
