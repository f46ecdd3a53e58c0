#include "core/processador/valores.h"

#include "core/processador/texto.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

namespace arbenta::processador {

// Number text is read and written with <charconv>: it does not depend on the C locale, which
// the GUI sets from the user's environment (a Brazilian locale would read "1.5" as 1).

double str_para_float(std::optional<std::string_view> valor_str) {
    if (!valor_str) return 0.0;
    const std::string_view t = texto::aparar(*valor_str);
    if (t.empty() || t == "N/A" || t == "nan") return 0.0;

    // The digits, commas and points, in a buffer on the stack for any value a cell holds.
    char pilha[128];
    std::unique_ptr<char[]> grande;
    char* s = pilha;
    if (t.size() > sizeof pilha) {
        grande.reset(new char[t.size()]);
        s = grande.get();
    }
    bool negativo = false;  // a minus sign before the first digit
    bool viu_digito = false;
    size_t n = 0, virgulas = 0, pontos = 0, ultima_virgula = 0, ultimo_ponto = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            viu_digito = true;
        } else if (c == ',') {
            ++virgulas;
            ultima_virgula = n;
        } else if (c == '.') {
            ++pontos;
            ultimo_ponto = n;
        } else {
            if (c == '-' && !viu_digito) negativo = true;
            continue;
        }
        s[n++] = c;
    }

    // The separators, in place: what stays is never longer than what was there.
    size_t m = 0;
    if (virgulas && pontos) {
        const bool virgula_decimal = ultima_virgula > ultimo_ponto;
        for (size_t i = 0; i < n; ++i) {
            const char c = s[i];
            if (virgula_decimal) {
                if (c != '.') s[m++] = c == ',' ? '.' : c;
            } else if (c != ',') {
                s[m++] = c;
            }
        }
    } else if (virgulas >= 2 || pontos >= 2) {
        // Two or more of one separator and no other: thousands groups.
        for (size_t i = 0; i < n; ++i) {
            if (s[i] != ',' && s[i] != '.') s[m++] = s[i];
        }
    } else {
        for (size_t i = 0; i < n; ++i) s[m++] = s[i] == ',' ? '.' : s[i];
    }

    if (m == 0 || (m == 1 && s[0] == '.')) return 0.0;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(s, s + m, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != s + m || !std::isfinite(v)) return 0.0;
    return negativo ? -v : v;
}

void acrescentar_moeda_br(double valor_float, std::string& saida) {
    if (!std::isfinite(valor_float)) valor_float = 0.0;
    char buf[400];  // the largest double has 309 integer digits
    auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(valor_float), std::chars_format::fixed, 2);
    if (ec != std::errc()) {
        std::memcpy(buf, "0.00", 4);
        fim = buf + 4;
    }
    const size_t n = static_cast<size_t>(fim - buf);
    const size_t inteiros = n - 3;  // before ".dd"
    // A value that rounds to zero is written without a sign ("R$ 0,00", never "R$ -0,00").
    bool zero = true;
    for (size_t i = 0; i < n && zero; ++i) zero = buf[i] == '0' || buf[i] == '.';
    saida += "R$ ";
    if (valor_float < 0 && !zero) saida += '-';
    for (size_t i = 0; i < inteiros; ++i) {
        saida += buf[i];
        const size_t restantes = inteiros - i - 1;
        if (restantes > 0 && restantes % 3 == 0) saida += '.';
    }
    saida += ',';
    saida.append(buf + n - 2, 2);
}

std::string formatar_moeda_br(double valor_float) {
    std::string r;
    acrescentar_moeda_br(valor_float, r);
    return r;
}

}  // namespace arbenta::processador
