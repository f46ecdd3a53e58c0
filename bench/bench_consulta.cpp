// Reads a generated NF-e detail page of about 5 MB (or the size given, in MB) as the MDF-e and
// CT-e tabs do, without a browser:
//   bench_consulta [MB]
// Prints the page size, the events found and the best of five runs of each reading in
// milliseconds.
#include "core/consulta/leitura_cte.h"
#include "core/consulta/leitura_mdfe.h"
#include "core/html/documento_html.h"

#include "melhor_tempo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace arbenta;
using arbenta::bench::melhor_ms;

// Tables of events (every tenth row an MDF-e, a nested table every fiftieth), a filler of
// labelled fields, scripts and styles, until the page has the size asked for.
std::string gerar_pagina(std::size_t bytes) {
    std::string p = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>NF-e Detalhada</title>"
                    "<style>td{padding:2px}</style></head><body>";
    long linha = 0;
    while (p.size() < bytes) {
        p += "<h3>Eventos e Serviços</h3><table class=\"eventos\"><tr><th>Evento</th><th>Protocolo</th>"
             "<th>Data</th></tr>";
        for (int i = 0; i < 200; ++i, ++linha) {
            const std::string protocolo = std::to_string(929240000000000L + linha);
            if (linha % 10 == 0) {
                p += "<tr><td>MDF-e Autorizado com CT-e</td><td>" + protocolo + "</td><td>05/03/2024 às 14:22:10-03:00</td></tr>";
            } else if (linha % 50 == 1) {
                p += "<tr><td>Detalhes</td><td><table><tr><td>Manifesto Encerrado</td><td>" + protocolo +
                     "</td><td>06/03/2024</td></tr></table></td><td>&nbsp;</td></tr>";
            } else {
                p += "<tr><td>Autorização de Uso &amp; Ciência</td><td><a href=\"#\">" + protocolo +
                     "</a></td><td>01/03/2024 10:00:00</td></tr>";
            }
        }
        p += "</table><div class=\"campos\">";
        for (int i = 0; i < 100; ++i) {
            p += "<div><label>Campo " + std::to_string(i) + "</label><p class=\"linha\">Valor do campo com texto "
                 "comum, acentuação e números 123456</p></div>";
        }
        p += "</div><script>var dados = {\"linha\": " + std::to_string(linha) + "};</script>";
    }
    p += "<label>Chave de Acesso CT-e</label><p class=\"linha\">35240312345678000190570010000001231000012345</p>";
    return p + "</body></html>";
}

}  // namespace

int main(int argc, char** argv) {
    const double mb = argc > 1 ? std::stod(argv[1]) : 5.0;
    const std::string pagina = gerar_pagina(static_cast<std::size_t>(mb * 1024 * 1024));
    std::size_t eventos = 0;
    std::size_t linhas_log = 0;
    const double analise = melhor_ms([&] { html::DocumentoHtml doc(pagina); });
    const double mdfe = melhor_ms([&] {
        eventos = consulta::ler_eventos_mdfe(pagina, [&](const std::string&) { ++linhas_log; }).size();
    });
    const double cte = melhor_ms([&] { (void)consulta::localizar_protocolo_cte(pagina); });
    std::string chave;
    const double pagina_cte = melhor_ms([&] { chave = consulta::extrair_chave_cte_do_html(pagina).chave_cte; });
    std::printf("página: %.2f MB\n", static_cast<double>(pagina.size()) / 1048576.0);
    std::printf("eventos MDF-e: %zu\n", eventos);
    std::printf("análise HTML: %.1f ms\n", analise);
    std::printf("ler_eventos_mdfe (análise incluída): %.1f ms\n", mdfe);
    std::printf("localizar_protocolo_cte (análise incluída): %.1f ms\n", cte);
    std::printf("extrair_chave_cte_do_html (análise incluída): %.1f ms (chave %s)\n", pagina_cte, chave.c_str());
    return 0;
}
