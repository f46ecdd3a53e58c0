// The rules of a large table done in parts side by side: the same rows, in the same order, as one
// pass over the table.
#include "core/processador/chaves_unicas.h"
#include "core/processador/planilha_csv.h"
#include "core/processador/tabela.h"
#include "core/tarefas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

using namespace arbenta::processador;

namespace {

// Rows "Chave_Acesso;Data_Emissao;Numero_NFe;id": keys repeating from far apart (some with
// apostrophes), rows without a key, dates and numbers with many ties.
std::string planilha(size_t linhas, unsigned semente) {
    std::mt19937 rng(semente);
    std::string csv = "Chave_Acesso;Data_Emissao;Numero_NFe;id\n";
    for (size_t i = 0; i < linhas; ++i) {
        const auto sorte = static_cast<unsigned>(rng() % 100);
        std::string chave;
        if (sorte < 3) chave = "";
        else if (sorte < 5) chave = "N/A";
        else chave = (sorte < 30 ? "'" : "") + std::to_string(rng() % (linhas * 3 / 4 + 1)) + (sorte == 7 ? "'x'" : "");
        const std::string data = sorte < 10 ? "sem data" : std::to_string(1 + rng() % 28) + "/0" + std::to_string(1 + rng() % 3) + "/2024";
        const std::string numero = sorte % 11 == 0 ? "" : std::to_string(rng() % 2000);
        csv += chave + ";" + data + " 10:00:00;" + numero + ";" + std::to_string(i) + "\n";
    }
    return csv;
}

std::vector<std::string> ids(const Tabela& t) {
    std::vector<std::string> r;
    for (size_t i = 0; i < t.linhas(); ++i) r.emplace_back(*t.celula(i, 3));
    return r;
}

}  // namespace

TEST(Tabela, ChavesUnicasEmPartesComoUmaPassada) {
    const auto p = std::make_shared<const PlanilhaCsv>(analisar_csv_latin1(planilha(300000, 7)));
    // The rule itself, row after row: the first row of each key (apostrophes removed) stays, rows
    // without a key all stay.
    std::vector<std::string> esperado;
    std::unordered_set<std::string> vistas;
    for (size_t i = 0; i < p->linhas(); ++i) {
        const Celula c = p->celula(i, 0);
        std::string k;
        if (c) {
            for (char ch : *c) {
                if (ch != '\'') k += ch;
            }
        }
        if (!c || k.empty() || k == "N/A" || vistas.insert(k).second) esperado.emplace_back(*p->celula(i, 3));
    }
    ASSERT_LT(esperado.size(), p->linhas() * 9 / 10);
    arbenta::PoolTarefas pool(5);
    for (arbenta::PoolTarefas* com : {static_cast<arbenta::PoolTarefas*>(nullptr), &pool}) {
        const Tabela t = chaves_unicas(Tabela(p), 0, com);
        EXPECT_TRUE(ids(t) == esperado) << (com ? "em partes" : "de uma vez");
        // The key column is without apostrophes.
        for (size_t i = 0; i < t.linhas(); ++i) {
            const Celula c = t.celula(i, 0);
            ASSERT_TRUE(!c || c->find('\'') == std::string_view::npos) << *c;
        }
    }
}

TEST(Tabela, OrdenarEmPartesComoDeUmaVez) {
    arbenta::PoolTarefas pool(7);
    for (const size_t linhas : {size_t{1}, size_t{1000}, size_t{65537}, size_t{300001}}) {
        const auto p = std::make_shared<const PlanilhaCsv>(analisar_csv_latin1(planilha(linhas, 11)));
        const std::vector<std::string> de_uma_vez = ids(ordenar_por_data(Tabela(p)));
        EXPECT_TRUE(ids(ordenar_por_data(Tabela(p), &pool)) == de_uma_vez) << linhas;
        // A part of the rows, in another order, too.
        Tabela parte = Tabela(p).filtrar([](size_t i) { return i % 3 != 1; });
        EXPECT_TRUE(ids(ordenar_por_data(parte, &pool)) == ids(ordenar_por_data(parte))) << linhas;
    }
}
