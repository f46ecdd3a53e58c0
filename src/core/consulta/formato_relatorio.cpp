/*
 * Supplies the reports' small text pieces: CR LF lines, rules, padded numbers, dates and status
 * counts. Apart from LinhasRelatorio, which accumulates its text, nothing here keeps state.
 */
#include "core/consulta/formato_relatorio.h"

#include "core/tempo_local.h"
#include "core/texto.h"

#include <algorithm>

namespace arbenta::consulta {

void LinhasRelatorio::linha(std::string_view texto) {
    texto_ += texto;
    texto_ += "\r\n";
}

void LinhasRelatorio::regua(char c) { linha(std::string(LARGURA_REGUA, c)); }

std::string zeros_a_esquerda(std::string_view texto, std::size_t largura) {
    std::string s(texto);
    // The width is counted in bytes, which equals characters for digits: "7" at width 3 gains two
    // zeros.
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

std::string numero_item(std::size_t numero) { return zeros_a_esquerda(std::to_string(numero), 3); }

std::string data_para_exibicao(std::string_view data) {
    std::string s;
    s.reserve(data.size());
    constexpr std::string_view AS = " às ";
    for (std::size_t i = 0; i < data.size();) {
        // Near the end substr returns a shorter piece, which cannot match. "10/05/2024 às
        // 14:30:00-03:00" becomes "10/05/2024 14:30:00-03:00".
        if (data.substr(i, AS.size()) == AS) {
            s += ' ';
            i += AS.size();
        } else {
            s += data[i++];
        }
    }
    // Runs after the replacement, so blanks that stood beside " às " are merged too.
    return juntar_brancos(aparar(s));
}

std::string data_geracao_agora() { return formatar_hora_local("%d/%m/%Y %H:%M:%S"); }

std::size_t contar_status(const std::vector<ItemLote>& lote, std::string_view status) {
    return static_cast<std::size_t>(
        std::count_if(lote.begin(), lote.end(), [&](const ItemLote& item) { return item.status == status; }));
}

}  // namespace arbenta::consulta
