// Writes the TXT and PDF batch reports of both consultation tabs for a batch of 300 keys (the
// batch list's cap) and prints the best of five runs of each in milliseconds:
//   bench_relatorios_consulta [pasta]
// The reports' root is the folder given (kept, for looking at the files) or a temporary one.
#include "core/caminhos.h"
#include "core/configuracoes.h"
#include "core/consulta/relatorios_lote.h"

#include "melhor_tempo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace arbenta;
using arbenta::bench::melhor_ms;
using namespace arbenta::consulta;

// With a six-digit prefix the key has 44 digits: 6 + 14 + 2 + 3 + 9 + 1 + 8 + 1. Number 37 becomes
// 000000037; more than nine digits would break the padding.
std::string chave(const std::string& uf_ano_mes, int numero) {
    std::string n = std::to_string(numero);
    n.insert(0, 9 - n.size(), '0');
    return uf_ano_mes + "12345678000190" + "55" + "001" + n + "1" + "00000001" + "9";
}

// Every third key found, every third not found, the rest failed; the found ones with two events.
std::vector<ItemLote> lote(const PerfilConsulta& perfil, std::size_t n) {
    std::vector<ItemLote> itens;
    for (std::size_t i = 0; i < n; ++i) {
        // The number i + 1 keeps the keys distinct. Indexes 6, 13, 20 and so on take the second
        // prefix, so the batch mixes two.
        ItemLote item = novo_item_lote(chave(i % 7 == 6 ? "412408" : "352407", static_cast<int>(i + 1)), perfil);
        if (i % 3 == 0) {
            item.status = perfil.status_com;
            item.mensagem = "Documento encontrado";
            if (perfil.perfil == Perfil::Mdfe) {
                // The protocols 2i and 2i + 1 do not repeat across items: item 3 ends in 6 and 7.
                // The later event comes first.
                item.eventos = std::vector<EventoMdfe>{
                    {"MDF-e Autorizado com CT-e (Cód.: 610614)", std::to_string(929240000000000 + 2 * i),
                     "06/07/2024 às 09:00:00-03:00"},
                    {"MDF-e Autorizado com CT-e (Cód.: 610614)", std::to_string(929240000000001 + 2 * i),
                     "05/07/2024 às 14:22:10-03:00"}};
            } else {
                // A CT-e item gets one event. Its key is numbered from 5000 up, clear of the
                // batch's own 1 to 300.
                InfoCte info;
                info.chave_cte = chave("352407", static_cast<int>(5000 + i));
                item.eventos = std::vector<EventoCte>{montar_evento_cte(std::to_string(135240000000000 + i), info)};
            }
        } else if (i % 3 == 1) {
            item.status = perfil.status_sem;
            item.mensagem = "Nada encontrado";
        } else {
            item.status = "ERRO";
            item.mensagem = "Tempo esgotado";
        }
        itens.push_back(std::move(item));
    }
    return itens;
}

}  // namespace

int main(int argc, char** argv) {
    const bool manter = argc > 1;
    // The clock's tick count in the temporary name keeps separate runs from sharing a folder,
    // which matters because that folder is deleted whole at the end.
    const std::filesystem::path raiz =
        manter ? std::filesystem::path(argv[1])
               : std::filesystem::temp_directory_path() / ("bench_relatorios_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    Configuracoes c;
    c.legado_raiz = raiz;
    // The same settings are installed for the whole program and also passed to each report call,
    // so both routes lead to the same root.
    definir_configuracoes(c);
    // The CNPJ is the one inside the generated keys, 12345678000190, with punctuation.
    const Empresa empresa = nova_empresa("ACME Transportes e Logística Ltda", "12.345.678/0001-90", "", "u", "s");
    int falhas = 0;
    // Keeps just the log lines that start with ❌, printing and counting them; the others are
    // dropped. A report that fails in each timed run is counted each time.
    const SaidaRelatorio saida{[&](const std::string& l) {
                                   if (l.starts_with("❌")) {
                                       ++falhas;
                                       std::fprintf(stderr, "%s\n", l.c_str());
                                   }
                               },
                               {}};
    for (const PerfilConsulta* perfil : {&PERFIL_MDFE, &PERFIL_CTE}) {
        // Built outside the timed calls, so the figures cover the reports alone.
        const std::vector<ItemLote> itens = lote(*perfil, 300);
        const char* nome = perfil->perfil == Perfil::Mdfe ? "MDF-e" : "CT-e";
        const double txt = melhor_ms([&] { (void)gerar_relatorio_txt_automatico(*perfil, itens, empresa, c, saida); });
        const double pdf = melhor_ms([&] { (void)gerar_relatorio_pdf(*perfil, itens, empresa, c, saida); });
        std::printf("%s, 300 chaves: TXT %.1f ms, PDF %.1f ms\n", nome, txt, pdf);
    }
    if (manter) {
        std::printf("relatórios em %s\n", utf8_caminho(raiz).c_str());
    } else {
        // Reached just for the temporary root; a folder given by the user is never deleted.
        std::filesystem::remove_all(raiz);
    }
    // A logged failure makes the exit code 1, so a script can tell that the times printed are not
    // those of complete reports.
    return falhas == 0 ? 0 : 1;
}
