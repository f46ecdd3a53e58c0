/*
 * Runs one job of the tab from start to end: it clears duplicates, settles which spreadsheets
 * remain, looks up their company names in one call, and hands each spreadsheet to a worker pool.
 * The calling thread meanwhile delivers the ordered log, then adds up the results and shows the
 * closing box. The order matters, because the choice of spreadsheets relies on what the cleanup
 * moved, and the tasks index name and result vectors that must be filled or sized beforehand. The
 * remaining functions are stateless helpers for CNPJs, folder names and column detection.
 */
#include "core/processador/motor.h"

#include "core/caminhos.h"
#include "core/descricao_falha.h"
#include "core/planilha_nfe.h"
#include "core/processador/duplicados.h"
#include "core/processador/log_ordenado.h"
#include "core/processador/processamento.h"
#include "core/processador/texto.h"
#include "core/tarefas.h"

#include <algorithm>
#include <stdexcept>

namespace arbenta::processador {

namespace {

// Which spreadsheets a run handles, after the duplicate removal; empty when the run ends here.
std::vector<std::filesystem::path> escolher_planilhas(const SelecaoProcessador& sel, const ResultadoLimpeza& limpeza,
                                                      AbaProcessador& aba, InteracaoUsuario& ui) {
    // Any mode other than "arquivo" is handled as folder mode.
    if (sel.modo != "arquivo") {
        if (limpeza.mantidos.empty()) ui.log("\n⚠️ Nenhum arquivo para processar.");
        return limpeza.mantidos;
    }
    // The cleanup has already run, so a chosen file that no longer exists is taken as moved away,
    // and the kept member of its group replaces it.
    if (std::filesystem::exists(sel.arquivo)) return {sel.arquivo};
    ui.log("❌ Arquivo original removido por ser duplicado.");
    const auto nome = ler_nome_planilha_nfe(nome_arquivo_utf8(sel.arquivo));
    if (!nome) return {};
    for (const auto& m : limpeza.mantidos) {
        const auto outro = ler_nome_planilha_nfe(nome_arquivo_utf8(m));
        if (outro && outro->chave_grupo() == nome->chave_grupo()) {
            // The tab's selection follows the replacement, so it doesn't keep pointing at a path
            // that is gone.
            aba.definir_arquivo_selecionado(m);
            ui.log("✅ Usando mais recente: " + nome_arquivo_utf8(m));
            return {m};
        }
    }
    return {};
}

}  // namespace

void logic(AbaProcessador& aba, InteracaoUsuario& ui, TemposFases* tempos, unsigned threads) {
    try {
        const SelecaoProcessador sel = aba.ler_selecao();
        const std::string regua(50, '=');
        ui.log(regua);
        ui.log("INICIANDO LIMPEZA DE DUPLICADOS...");
        ui.log(regua);
        const ResultadoLimpeza limpeza = limpar_duplicados(sel.pasta);
        if (limpeza.removidos.empty() && limpeza.nao_movidos.empty())
            ui.log("\n✅ Nenhum duplicado encontrado.");
        if (!limpeza.removidos.empty())
            ui.log("\n✅ " + std::to_string(limpeza.removidos.size()) + " duplicado(s) removido(s).");
        for (const std::string& nome : limpeza.nao_movidos)
            ui.log("⚠️ Não foi possível mover o duplicado " + nome + " para \"" + PASTA_DUPLICADOS +
                   "\"; ele não será processado.");

        const std::vector<std::filesystem::path> planilhas = escolher_planilhas(sel, limpeza, aba, ui);
        // An empty list ends the run with log lines only: no folders are created and no closing
        // box appears.
        if (planilhas.empty()) return;

        std::filesystem::create_directories(sel.pasta / PASTA_FORA_DO_ESTADO);
        if (aba.gerar_total()) std::filesystem::create_directories(sel.pasta / PASTA_TOTAIS);

        // The company names, all in one visit of the UI thread, before the work starts.
        std::vector<std::string> cnpjs;
        // Maps each spreadsheet to its entry in cnpjs, so a company with several periods is looked
        // up once: CNPJs A, B, A give cnpjs {A, B} and empresa_de {0, 1, 0}.
        std::vector<size_t> empresa_de(planilhas.size());
        for (size_t k = 0; k < planilhas.size(); ++k) {
            // Files without a 14-digit run share the key "Geral", which holds no digits and so
            // resolves to NAO_CADASTRADA in buscar_razao_social_por_cnpj.
            const std::string cnpj = extrair_cnpj_nome_arquivo(nome_arquivo_utf8(planilhas[k])).value_or("Geral");
            const auto it = std::find(cnpjs.begin(), cnpjs.end(), cnpj);
            // Taken before push_back, which may invalidate `it`; for a new CNPJ the distance to
            // end() is already the index it is about to get.
            empresa_de[k] = static_cast<size_t>(it - cnpjs.begin());
            if (it == cnpjs.end()) cnpjs.push_back(cnpj);
        }
        const std::vector<std::string> nomes = aba.buscar_razoes_sociais(cnpjs);
        // The tasks index nomes through empresa_de, so a shorter answer would be read out of
        // bounds.
        if (nomes.size() != cnpjs.size()) throw std::runtime_error("a busca das empresas não respondeu por todos os CNPJs");

        // The spreadsheets go to the pool in their order; their lines come out here, in that order.
        PoolTarefas pool(threads ? threads : PoolTarefas::threads_padrao());
        LogOrdenado log(planilhas.size(), ui);
        const ContextoExecucao contexto{aba, sel.pasta, &pool, log};
        // Sized up front and never resized while tasks run: each task writes only its own element,
        // so no lock is needed.
        std::vector<ResultadoPlanilha> resultados(planilhas.size());
        {
            GrupoTarefas grupo(&pool, false);
            for (size_t k = 0; k < planilhas.size(); ++k) {
                // k is captured by value because the loop moves on before the task may run;
                // everything captured by reference is declared outside the group's block.
                grupo.enviar([&, k] { resultados[k] = processar_planilha(contexto, k, planilhas[k], nomes[empresa_de[k]]); });
            }
            // Blocks here while the workers produce lines, so the log appears during the run;
            // waiting for the group first would hold it all back until the end.
            log.entregar();
            grupo.esperar();
        }

        size_t arquivos_gerados = 0, notas_totais = 0, erros = 0;
        for (const ResultadoPlanilha& r : resultados) {
            if (r.sucesso) {
                ++arquivos_gerados;
                notas_totais += r.linhas;
            } else {
                ++erros;
            }
            // Failed spreadsheets count here too, and parallel work is summed, so the totals can
            // exceed the elapsed time.
            if (tempos) {
                tempos->leitura += r.tempos.leitura;
                tempos->regras += r.tempos.regras;
                tempos->xlsx += r.tempos.xlsx;
                tempos->txt += r.tempos.txt;
                tempos->pdf += r.tempos.pdf;
            }
        }

        ui.log("\n✅ Resumo: " + std::to_string(arquivos_gerados) + " empresas processadas, " +
               std::to_string(notas_totais) + " notas fiscais.");
        if (arquivos_gerados > 0) aba.resultados_disponiveis();
        ui.mostrar_caixa(TipoCaixa::Info, "Concluído",
                         "Processamento Finalizado!\n\nArquivos Base Gerados: " + std::to_string(arquivos_gerados) +
                             "\nErros Encontrados: " + std::to_string(erros));
    } catch (...) {
        // Duplicates moved before the failure stay moved.
        ui.mostrar_caixa(TipoCaixa::Erro, "Erro Fatal", descrever_falha(std::current_exception(), ERRO_DESCONHECIDO).mensagem);
    }
}

std::string buscar_razao_social_por_cnpj(const ListaEmpresas& lista_empresas, const std::string& cnpj_buscado) {
    const std::string alvo = somente_digitos(cnpj_buscado);
    // Both sides are reduced to digits, so punctuation doesn't matter. An empty target must leave
    // here, or it would match a company whose CNPJ field has no digits.
    if (alvo.empty()) return NAO_CADASTRADA;
    for (const Empresa& e : lista_empresas) {
        if (!e.is_object() || !e.contains("cnpj")) continue;
        if (somente_digitos(campo(e, "cnpj")) != alvo) continue;
        // The first matching company decides: without a name the search stops, even if a later
        // entry repeats the CNPJ with one.
        if (!e.contains("nome")) return NAO_CADASTRADA;
        return campo(e, "nome");
    }
    return NAO_CADASTRADA;
}

std::optional<std::string> extrair_cnpj_nome_arquivo(std::string_view nome) {
    size_t corrida = 0;
    for (size_t i = 0; i < nome.size(); ++i) {
        // Any non-digit resets the count. With a three-character prefix the 14th digit is at i =
        // 16, so the result starts at 3; a longer run yields its first 14 digits.
        corrida = nome[i] >= '0' && nome[i] <= '9' ? corrida + 1 : 0;
        if (corrida == 14) return std::string(nome.substr(i - 13, 14));
    }
    return std::nullopt;
}

std::string montar_nome_pasta_empresa(const std::string& nome_cnpj, const std::string& razao_social) {
    std::string limpo;
    for (char c : razao_social) {
        if (std::string_view("\\/*?:\"<>|").find(c) != std::string_view::npos) continue;
        // Without the cast, bytes of accented UTF-8 letters would be negative where char is
        // signed, and would be dropped as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        limpo += c;
    }
    // Trimming comes after the filter so that blanks exposed by a removed character go too: "*
    // ACME" becomes "ACME". The view points into limpo, which must outlive it.
    std::string_view nome = texto::aparar(limpo);
    if (nome.empty()) nome = "EMPRESA NAO IDENTIFICADA";
    return nome_cnpj + " - " + std::string(nome);
}

ColunasDetectadas detectar_colunas(const std::vector<std::string>& nomes) {
    ColunasDetectadas d;
    // Returns the leftmost column that passes the test. Each search is independent, so one column
    // may fill more than one role.
    auto primeira = [&](auto teste) -> std::optional<size_t> {
        for (size_t c = 0; c < nomes.size(); ++c) {
            if (teste(texto::minusculas(nomes[c]))) return c;
        }
        return std::nullopt;
    };
    auto tem = [](const std::string& s, const char* agulha) { return s.find(agulha) != std::string::npos; };
    // Prefers a value column that isn't a total, though "vltot" is accepted: with "Valor Total"
    // then "Valor ICMS", index 1 is taken.
    d.valor = primeira([&](const std::string& n) {
        return ((tem(n, "valor") || tem(n, "vl")) && !tem(n, "total")) || tem(n, "vltot");
    });
    // Only when nothing passed above may a plain total serve, such as a lone "Valor Total".
    if (!d.valor)
        d.valor = primeira([&](const std::string& n) { return tem(n, "valor") || tem(n, "vl") || tem(n, "total"); });
    // The stems "opera" and "situa" stop before the accented letters, so "Operação" and "Operacao"
    // both match.
    d.tipo = primeira([&](const std::string& n) { return tem(n, "tipo") && tem(n, "opera"); });
    d.situacao = primeira([&](const std::string& n) { return tem(n, "situa") || tem(n, "status"); });
    d.chave = primeira([&](const std::string& n) { return tem(n, "chave") && (tem(n, "acesso") || tem(n, "nfe")); });
    return d;
}

}  // namespace arbenta::processador
