// The batch model: summary line, list text with its 300-line cap, entry updates, restart and the
// batch start's decision, over both profiles.
#include "chaves_teste.h"
#include "core/consulta/lote_consulta.h"
#include "core/consulta/modelo_texto.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace arbenta::consulta;
using arbenta::consulta::teste::chave;
using arbenta::consulta::teste::nome_perfil;
using arbenta::consulta::teste::PERFIS;

namespace {

// Entries are counted from 0 in the batch but their keys are made from 1, so entry 0 comes from
// number 1 and shows as line "001." in the list. The tests rely on new entries starting as
// "PENDENTE".
LoteConsulta lote_com(std::size_t n, const PerfilConsulta& perfil) {
    LoteConsulta lote(perfil);
    std::vector<ItemLote> itens;
    for (std::size_t i = 0; i < n; ++i) itens.push_back(novo_item_lote(chave("352407", static_cast<int>(i + 1)), perfil));
    // The whole list goes in at once by move, the way an import replaces a batch; itens is not
    // used after this.
    lote.substituir(std::move(itens));
    return lote;
}


}  // namespace

TEST(LoteConsulta, ResumoEListaPorPerfil) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == Perfil::Mdfe;
        LoteConsulta vazio(*perfil);
        EXPECT_EQ(vazio.texto_resumo(), mdfe ? "Total: 0 | Pendentes: 0 | Consultando: 0 | Com MDF-e: 0 | Sem MDF-e: 0 | Erros: 0"
                                             : "Total: 0 | Pendentes: 0 | Consultando: 0 | Com CT-e: 0 | Sem CT-e: 0 | Erros: 0");
        EXPECT_EQ(vazio.texto_lista(), "Nenhuma chave importada.");

        // Seven entries so that the counts tell the statuses apart: entry 0 stays pending, 1 is
        // being consulted, 2 and 6 are found, 3 has none, 4 failed and 5 gets a foreign status.
        // The five counts add up to 6 while the total says 7.
        LoteConsulta lote = lote_com(7, *perfil);
        ASSERT_TRUE(lote.atualizar_item_lote(1, "CONSULTANDO"));
        ASSERT_TRUE(lote.atualizar_item_lote(2, std::string(perfil->status_com), "achou"));
        ASSERT_TRUE(lote.atualizar_item_lote(3, std::string(perfil->status_sem)));
        ASSERT_TRUE(lote.atualizar_item_lote(4, "ERRO", "falhou"));
        // The other tab's found status is no status of this tab: counted nowhere, shown as ❌.
        const std::string outro_com(mdfe ? PERFIL_CTE.status_com : PERFIL_MDFE.status_com);
        ASSERT_TRUE(lote.atualizar_item_lote(5, outro_com));
        ASSERT_TRUE(lote.atualizar_item_lote(6, std::string(perfil->status_com)));
        EXPECT_EQ(lote.texto_resumo(), mdfe ? "Total: 7 | Pendentes: 1 | Consultando: 1 | Com MDF-e: 2 | Sem MDF-e: 1 | Erros: 1"
                                            : "Total: 7 | Pendentes: 1 | Consultando: 1 | Com CT-e: 2 | Sem CT-e: 1 | Erros: 1");
        const auto& k = lote.chaves_lote();
        // The status column is 20 wide plus one blank, so "PENDENTE" (8) is followed by 13 blanks
        // and "ERRO" (4) by 17. The padding below is computed as 20 minus the size, unsigned, so
        // it needs statuses of at most 20 bytes.
        const std::string com(perfil->status_com), sem(perfil->status_sem);
        const std::vector<std::string> esperado = {
            "001. ⏳ PENDENTE             " + k[0].chave,
            "002. 🔎 CONSULTANDO          " + k[1].chave,
            "003. ✅ " + com + std::string(20 - com.size(), ' ') + " " + k[2].chave,
            "004. ℹ️ " + sem + std::string(20 - sem.size(), ' ') + " " + k[3].chave,
            "005. ❌ ERRO                 " + k[4].chave,
            "006. ❌ " + outro_com + std::string(20 - outro_com.size(), ' ') + " " + k[5].chave,
            "007. ✅ " + com + std::string(20 - com.size(), ' ') + " " + k[6].chave,
        };
        EXPECT_EQ(dividir_linhas(lote.texto_lista()), esperado);
        // For the box, a tab between the icon and the status, so that the box lines up the
        // status column whatever the icon's width; nothing else changes.
        std::vector<std::string> com_tab = esperado;
        // The number, its dot and a blank take bytes 0 to 4, so the search from 5 starts on the
        // icon. No byte of a UTF-8 icon equals a blank, so the first one found is the separator
        // between icon and status, however many bytes the icon has.
        for (std::string& l : com_tab) l.replace(l.find(' ', 5), 1, "\t");
        EXPECT_EQ(dividir_linhas(lote.texto_lista("\t")), com_tab);
    }
}

TEST(LoteConsulta, ListaMostraNoMaximo300Linhas) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        // 300 is the last size that fits whole, 301 the first that is cut, and 1000 lies far
        // beyond.
        for (std::size_t n : {300u, 301u, 1000u}) {
            const LoteConsulta lote = lote_com(n, *perfil);
            const auto l = dividir_linhas(lote.texto_lista());
            const bool nota = n > 300 && perfil->regras.lote.nota_limite_lista;
            // The note adds two lines, an empty one and the sentence, hence 302. A profile without
            // the note cuts at 300 lines silently.
            ASSERT_EQ(l.size(), nota ? 302u : 300u) << n;
            EXPECT_EQ(l[299], "300. ⏳ PENDENTE             " + lote.chaves_lote()[299].chave);
            if (nota) {
                EXPECT_EQ(l[300], "");
                EXPECT_EQ(l[301], "... exibindo somente as primeiras 300 chaves.");
            }
            // The summary counts the whole batch and not the lines shown. "Total: " is 7
            // characters long, so with n = 1000 the first 11 characters must read "Total: 1000".
            EXPECT_EQ(lote.texto_resumo().substr(0, 7 + std::to_string(n).size()), "Total: " + std::to_string(n));
        }
    }
    // The loop takes its expectation from this same setting and would follow if it changed; these
    // two lines pin down which profile has the note.
    EXPECT_TRUE(PERFIL_MDFE.regras.lote.nota_limite_lista);
    EXPECT_FALSE(PERFIL_CTE.regras.lote.nota_limite_lista);
}

// The list line being consulted, for the box to keep in view; only lines the list shows count.
TEST(LoteConsulta, LinhaConsultandoEGeracao) {
    // 400 entries, so that some lie past the 300 the list shows.
    LoteConsulta lote = lote_com(400, PERFIL_MDFE);
    EXPECT_FALSE(lote.linha_consultando().has_value());
    ASSERT_TRUE(lote.atualizar_item_lote(350, "CONSULTANDO"));
    EXPECT_FALSE(lote.linha_consultando().has_value()) << "a entrada 351 não aparece na lista";
    // Entry 350 is still being consulted at this point; the shown entry is the one reported, as an
    // index from 0, so 7 stands for the line "008.".
    ASSERT_TRUE(lote.atualizar_item_lote(7, "CONSULTANDO"));
    EXPECT_EQ(lote.linha_consultando(), std::optional<std::size_t>(7));
    // With entry 7 done, the hidden entry 350 is again the sole one being consulted, and there is
    // again no line to keep in view.
    ASSERT_TRUE(lote.atualizar_item_lote(7, std::string(PERFIL_MDFE.status_com)));
    EXPECT_FALSE(lote.linha_consultando().has_value());

    // Another batch (import, clear, restart) is told apart from the update of one entry.
    const std::size_t g = lote.geracao();
    // The generation must hold still here: an update of one entry changes a line, not the batch
    // the box is showing.
    ASSERT_TRUE(lote.atualizar_item_lote(8, "ERRO"));
    EXPECT_EQ(lote.geracao(), g);
    lote.reiniciar();
    EXPECT_NE(lote.geracao(), g);
    const std::size_t g2 = lote.geracao();
    lote.limpar();
    EXPECT_NE(lote.geracao(), g2);
    const std::size_t g3 = lote.geracao();
    lote.substituir({novo_item_lote(chave("352407", 1), PERFIL_MDFE)});
    EXPECT_NE(lote.geracao(), g3);
}

TEST(LoteConsulta, AtualizacaoDeUmaEntrada) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        LoteConsulta lote = lote_com(2, *perfil);
        const auto antes = lote.texto_lista();
        // With two entries the valid positions are 0 and 1. The index is signed, so -1 arrives as
        // a negative number and must be refused like 2, the first position past the end.
        for (std::ptrdiff_t fora : {std::ptrdiff_t{-1}, std::ptrdiff_t{2}, std::ptrdiff_t{1000}})
            EXPECT_FALSE(lote.atualizar_item_lote(fora, "ERRO", "x", eventos_vazios(*perfil)));
        // A refused update returns false and leaves the list as it was, rather than throwing or
        // touching a neighbouring entry.
        EXPECT_EQ(lote.texto_lista(), antes);

        // Eventos holds one of two list types, and the one given has to be the profile's own; the
        // vector type is spelled out to choose it.
        Eventos achados = perfil->perfil == Perfil::Mdfe
                              ? Eventos{std::vector<EventoMdfe>{{"MDF-e Autorizado", "123", "01/07/2024"}}}
                              : Eventos{std::vector<EventoCte>{montar_evento_cte("456", InfoCte{})}};
        ASSERT_TRUE(lote.atualizar_item_lote(0, std::string(perfil->status_com), "achou", achados));
        EXPECT_EQ(quantidade_eventos(lote.chaves_lote()[0].eventos), 1u);
        // No list given: the events stay; the message is emptied when none is given.
        ASSERT_TRUE(lote.atualizar_item_lote(0, "ERRO"));
        EXPECT_EQ(lote.chaves_lote()[0].mensagem, "");
        EXPECT_EQ(quantidade_eventos(lote.chaves_lote()[0].eventos), 1u);
        // An empty list replaces them.
        ASSERT_TRUE(lote.atualizar_item_lote(0, "ERRO", "de novo", eventos_vazios(*perfil)));
        EXPECT_EQ(quantidade_eventos(lote.chaves_lote()[0].eventos), 0u);
        EXPECT_EQ(lote.chaves_lote()[0].mensagem, "de novo");
        // The four updates above went to entry 0; its neighbour keeps its first status.
        EXPECT_EQ(lote.chaves_lote()[1].status, "PENDENTE");
    }
}

TEST(LoteConsulta, InicioReinicioELimpeza) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const std::string com(perfil->status_com), sem(perfil->status_sem);
        // An empty batch has its own answer, distinct from a batch in which nothing is left to
        // consult.
        EXPECT_EQ(LoteConsulta(*perfil).verificar_inicio_lote(), InicioLote::LoteVazio);

        LoteConsulta lote = lote_com(3, *perfil);
        EXPECT_EQ(lote.verificar_inicio_lote(), InicioLote::Iniciar);
        lote.atualizar_item_lote(0, com, "a", perfil->perfil == Perfil::Mdfe
                                                  ? Eventos{std::vector<EventoMdfe>{{"e", "p", "d"}}}
                                                  : Eventos{std::vector<EventoCte>{montar_evento_cte("p", {})}});
        lote.atualizar_item_lote(1, sem, "b");
        lote.atualizar_item_lote(2, "ERRO", "c");
        // One failed entry left: it is consulted again without any question.
        EXPECT_EQ(lote.verificar_inicio_lote(), InicioLote::Iniciar);
        // The start decision and this predicate must agree: a found entry does not wait for
        // consultation, a failed one does, and one waiting entry is enough for Iniciar.
        EXPECT_FALSE(aguarda_consulta(lote.chaves_lote()[0]));
        EXPECT_TRUE(aguarda_consulta(lote.chaves_lote()[2]));
        // Now the statuses are found, none and found. Nothing waits, so going on would mean
        // consulting finished keys again, and the user is asked first.
        lote.atualizar_item_lote(2, com, "c");
        EXPECT_EQ(lote.verificar_inicio_lote(), InicioLote::PerguntarReinicio);
        // Being consulted is neither pending nor failed.
        lote.atualizar_item_lote(2, "CONSULTANDO");
        EXPECT_EQ(lote.verificar_inicio_lote(), InicioLote::PerguntarReinicio);

        lote.reiniciar();
        for (const ItemLote& item : lote.chaves_lote()) {
            EXPECT_EQ(item.status, "PENDENTE");
            EXPECT_EQ(item.mensagem, "");
            EXPECT_EQ(quantidade_eventos(item.eventos), 0u);
            // Events of the tab's own kind.
            EXPECT_EQ(std::holds_alternative<std::vector<EventoCte>>(item.eventos), perfil->perfil == Perfil::Cte);
        }
        // The loop above would check nothing if the restart had emptied the batch. Iniciar shows
        // that the entries are still there, since an empty batch gives LoteVazio.
        EXPECT_EQ(lote.verificar_inicio_lote(), InicioLote::Iniciar);

        lote.limpar();
        EXPECT_TRUE(lote.vazio());
        EXPECT_EQ(lote.texto_lista(), "Nenhuma chave importada.");
        EXPECT_EQ(lote.verificar_inicio_lote(), InicioLote::LoteVazio);
    }
}

// The end of a run: only the entries still being consulted become "ERRO" with the reason and no
// events; a batch start then consults them again.
TEST(LoteConsulta, EncerrarConsultasMarcaSoAsEmAndamento) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        LoteConsulta lote = lote_com(4, *perfil);
        const std::string com(perfil->status_com);
        lote.atualizar_item_lote(0, com, "achou", perfil->perfil == Perfil::Mdfe
                                                       ? Eventos{std::vector<EventoMdfe>{{"e", "p", "d"}}}
                                                       : Eventos{std::vector<EventoCte>{montar_evento_cte("p", {})}});
        // The entry in progress borrows the events of entry 0, so that the emptying at the end of
        // the run can be seen on it; entry 3 covers the case without events.
        lote.atualizar_item_lote(1, "CONSULTANDO", "Consultando chave fora da Bahia...", lote.chaves_lote()[0].eventos);
        lote.atualizar_item_lote(3, "CONSULTANDO");
        // A repeated update without a list must not cost entry 0 its event, which is counted again
        // after the end of the run.
        lote.atualizar_item_lote(0, com, "achou");
        // The return value is the number of entries changed: 1 and 3. Entry 2 was never started
        // and stays pending, so a stopped run does not report it as failed.
        EXPECT_EQ(lote.encerrar_consultas("parou"), 2u);
        const auto& k = lote.chaves_lote();
        EXPECT_EQ(k[0].status, com);
        EXPECT_EQ(quantidade_eventos(k[0].eventos), 1u);
        EXPECT_EQ(k[2].status, "PENDENTE");
        for (std::size_t i : {1u, 3u}) {
            EXPECT_EQ(k[i].status, "ERRO");
            EXPECT_EQ(k[i].mensagem, "parou");
            EXPECT_EQ(quantidade_eventos(k[i].eventos), 0u);
        }
        // Ending twice is harmless: the first call left nothing in progress, so the second changes
        // no entry and returns 0.
        EXPECT_EQ(lote.encerrar_consultas("de novo"), 0u);
        // From the last bar on, the summary holds just the error count, which is still the two
        // entries of the first call.
        EXPECT_EQ(lote.texto_resumo().substr(lote.texto_resumo().rfind('|')), "| Erros: 2");
    }
}
