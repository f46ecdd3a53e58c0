// The report buttons of both tabs: their boxes, the MDF-e question, and the company they are given.
#include "ambiente_relatorio.h"
#include "core/caminhos.h"
#include "core/consulta/acoes_relatorio.h"
#include "interacao_falsa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace arbenta;
using namespace arbenta::consulta;
using namespace arbenta::consulta::teste;
using arbenta::teste::InteracaoFalsa;
namespace fs = std::filesystem;

namespace {

// The one box shown.
void esperar_caixa(const InteracaoFalsa& ui, TipoCaixa tipo, const std::string& titulo, const std::string& texto) {
    const auto cs = ui.caixas();
    // The check returns before cs[0] is read, because the list may be empty. The failure is not
    // fatal, so the calling test goes on with its other blocks. Two boxes fail just as none do, so
    // every use of this helper also shows that no second box followed.
    if (cs.size() != 1) {
        ADD_FAILURE() << cs.size() << " caixas em vez de uma";
        return;
    }
    EXPECT_EQ(cs[0].tipo, tipo);
    EXPECT_EQ(cs[0].titulo, titulo);
    EXPECT_EQ(cs[0].texto, texto);
}

std::string pasta_acme() { return CNPJ + " - ACME Transportes Ltda"; }

}  // namespace

using AcoesRelatorio = AmbienteRelatorio;

// The blocks run in order on the same folders and the same log lines, but each has its own
// InteracaoFalsa, so boxes from one block do not count in the next.
TEST_F(AcoesRelatorio, BotaoTxt) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == Perfil::Mdfe;
        const std::vector<ItemLote> lote = lote_pendente(3, *perfil);
        {
            InteracaoFalsa ui;
            exportar_resultado_lote(*perfil, lote, empresa_acme(), cfg, saida(), ui);
            const fs::path caminho = base("2024", "07", *perfil) / pasta_acme() /
                                     (std::string(perfil->prefixo_relatorio) + CNPJ + "_07-2024.txt");
            EXPECT_TRUE(fs::is_regular_file(caminho));
            // The two tabs word the same success differently, down to the blank line before the
            // path. The path is compared as caminho_exibido gives it, because that is the form the
            // box shows.
            esperar_caixa(ui, TipoCaixa::Info, mdfe ? "Relatório gerado" : "OK",
                          (mdfe ? "Relatório TXT gerado com sucesso:\n\n" : "Relatório TXT gerado:\n") + caminho_exibido(caminho));
        }
        {
            // Another company picked after the run: the batch is filed under it.
            InteracaoFalsa ui;
            // The batch is the same as in the block above, so the new folder and file name can
            // only come from the company passed in. The punctuation of the CNPJ is gone in both:
            // "98.765.432/0001-10" becomes "98765432000110".
            exportar_resultado_lote(*perfil, lote, nova_empresa("Outra SA", "98.765.432/0001-10", "", "u", "s"), cfg, saida(), ui);
            EXPECT_TRUE(fs::is_regular_file(base("2024", "07", *perfil) / "98765432000110 - Outra SA" /
                                            (std::string(perfil->prefixo_relatorio) + "98765432000110_07-2024.txt")));
        }
        {
            // A report that gives no file: an error box after the report's own line.
            InteracaoFalsa ui;
            // The comparison below is of the whole log, so lines left by the earlier exports have
            // to go first.
            esquecer_log();
            exportar_resultado_lote(*perfil, lote, std::nullopt, cfg, saida(), ui);
            esperar_caixa(ui, TipoCaixa::Erro, "Erro",
                          mdfe ? "Não foi possível gerar o relatório TXT automático." : "Não foi possível gerar o relatório TXT.");
            EXPECT_EQ(linhas, std::vector<std::string>{std::string(perfil->erro_txt) + std::string(perfil->erro_sem_cnpj)});
        }
        {
            // An empty batch: MDF-e the report's line and the error box; CT-e a warning box.
            InteracaoFalsa ui;
            esquecer_log();
            // The company is valid here, so the refusal comes from the empty batch alone.
            exportar_resultado_lote(*perfil, {}, empresa_acme(), cfg, saida(), ui);
            if (mdfe) {
                esperar_caixa(ui, TipoCaixa::Erro, "Erro", "Não foi possível gerar o relatório TXT automático.");
                EXPECT_EQ(linhas, std::vector<std::string>{"⚠️ Nenhum lote encontrado para gerar relatório TXT."});
            } else {
                esperar_caixa(ui, TipoCaixa::Aviso, "Aviso", "Nenhum lote carregado.");
                EXPECT_TRUE(linhas.empty());
            }
        }
    }
}

// Order matters here: the answer No is checked by the root folder not existing, which holds only
// while nothing has been written. MDF-e is first in PERFIS, and its No block comes before the one
// that writes the PDF.
TEST_F(AcoesRelatorio, BotaoPdf) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == Perfil::Mdfe;
        // Five items give the counts in the question: one with, two without, and the last two, one
        // of them CONSULTANDO, appear in the total only.
        std::vector<ItemLote> lote = lote_pendente(5, *perfil);
        lote[0].status = perfil->status_com;
        lote[1].status = perfil->status_sem;
        lote[2].status = perfil->status_sem;
        lote[3].status = "CONSULTANDO";  // a run may be going on
        const fs::path caminho = base("2024", "07", *perfil) / pasta_acme() /
                                 (std::string(perfil->prefixo_relatorio) + CNPJ + "_07-2024.pdf");
        {
            InteracaoFalsa ui;
            // The empty batch gives the same warning on both tabs, unlike the TXT button, and it
            // comes before the MDF-e question.
            exportar_resultado_pdf(*perfil, {}, empresa_acme(), cfg, saida(), ui);
            esperar_caixa(ui, TipoCaixa::Aviso, "Aviso", "Nenhum lote carregado.");
            EXPECT_TRUE(ui.perguntas().empty());
        }
        if (mdfe) {
            // Answered No: nothing written, no box.
            InteracaoFalsa ui;
            // The answer has to be set before the export, which asks and goes on within the one
            // call.
            ui.responder(false);
            exportar_resultado_pdf(*perfil, lote, empresa_acme(), cfg, saida(), ui);
            ASSERT_EQ(ui.perguntas().size(), 1u);
            EXPECT_EQ(ui.perguntas()[0].tipo, "sim_nao");
            EXPECT_EQ(ui.perguntas()[0].titulo, "Confirmar geração de PDF");
            EXPECT_EQ(ui.perguntas()[0].texto,
                      "Resumo do lote:\n\nTotal de chaves: 5\nCom MDF-e: 1\nSem MDF-e: 2\n\nDeseja gerar o relatório PDF?");
            EXPECT_TRUE(ui.caixas().empty());
            EXPECT_FALSE(fs::exists(raiz));
        }
        {
            InteracaoFalsa ui;
            ui.responder(true);
            exportar_resultado_pdf(*perfil, lote, empresa_acme(), cfg, saida(), ui);
            // CT-e writes the PDF without asking, so the answer set above goes unused there.
            EXPECT_EQ(ui.perguntas().size(), mdfe ? 1u : 0u);
            EXPECT_TRUE(fs::is_regular_file(caminho));
            esperar_caixa(ui, TipoCaixa::Info, "OK",
                          (mdfe ? "PDF gerado com sucesso:\n\n" : "PDF gerado:\n") + caminho_exibido(caminho));
        }
        {
            InteracaoFalsa ui;
            exportar_resultado_pdf(*perfil, lote, nova_empresa("Sem CNPJ", "", "", "u", "s"), cfg, saida(), ui);
            esperar_caixa(ui, TipoCaixa::Erro, "Erro", "Não foi possível gerar o relatório PDF.");
        }
    }
}
