#include "core/processador/valores.h"

#include "core/processador/texto.h"

#include <charconv>
#include <cmath>

namespace arbenta::processador {

// Number text is read and written with <charconv>: it does not depend on the C locale, which
// the GUI sets from the user's environment (a Brazilian locale would read "1.5" as 1).

double str_para_float(std::optional<std::string_view> valor_str) {
    if (!valor_str) return 0.0;
    const std::string_view t = texto::aparar(*valor_str);
    if (t.empty() || t == "N/A" || t == "nan") return 0.0;

    // A minus sign before the first digit makes the number negative.
    bool negativo = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') break;
        if (c == '-') {
            negativo = true;
            break;
        }
    }

    std::string s;
    s.reserve(t.size());
    size_t virgulas = 0;
    size_t pontos = 0;
    for (char c : t) {
        if ((c >= '0' && c <= '9') || c == ',' || c == '.') {
            s += c;
            if (c == ',') ++virgulas;
            if (c == '.') ++pontos;
        }
    }

    std::string numero;
    numero.reserve(s.size());
    if (virgulas && pontos) {
        const bool virgula_decimal = s.rfind(',') > s.rfind('.');
        for (char c : s) {
            if (virgula_decimal) {
                if (c == '.') continue;
                numero += c == ',' ? '.' : c;
            } else if (c != ',') {
                numero += c;
            }
        }
    } else if (virgulas >= 2 || pontos >= 2) {
        // Two or more of one separator and no other: thousands groups.
        for (char c : s) {
            if (c != ',' && c != '.') numero += c;
        }
    } else {
        for (char c : s) numero += c == ',' ? '.' : c;
    }

    if (numero.empty() || numero == ".") return 0.0;
    double v = 0.0;
    const char* fim = numero.data() + numero.size();
    const auto [ptr, ec] = std::from_chars(numero.data(), fim, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != fim || !std::isfinite(v)) return 0.0;
    return negativo ? -v : v;
}

std::string formatar_moeda_br(double valor_float) {
    if (!std::isfinite(valor_float)) valor_float = 0.0;
    char buf[400];  // the largest double has 309 integer digits
    const auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(valor_float), std::chars_format::fixed, 2);
    const std::string fixo = ec == std::errc() ? std::string(buf, fim) : std::string("0.00");
    const auto ponto = fixo.find('.');
    const std::string inteiro = fixo.substr(0, ponto);
    const std::string decimais = fixo.substr(ponto + 1);

    std::string agrupado;
    const size_t n = inteiro.size();
    for (size_t i = 0; i < n; ++i) {
        agrupado += inteiro[i];
        const size_t restantes = n - i - 1;
        if (restantes > 0 && restantes % 3 == 0) agrupado += '.';
    }
    // A value that rounds to zero is written without a sign ("R$ 0,00", never "R$ -0,00").
    const bool zero = fixo.find_first_not_of("0.") == std::string::npos;
    return std::string("R$ ") + (valor_float < 0 && !zero ? "-" : "") + agrupado + "," + decimais;
}

}  // namespace arbenta::processador
