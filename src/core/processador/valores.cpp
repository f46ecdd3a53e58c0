#include "core/processador/valores.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace arbenta::processador {

namespace {

std::string_view aparar(std::string_view s) {
    const char* brancos = " \t\r\n\v\f";
    auto ini = s.find_first_not_of(brancos);
    if (ini == std::string_view::npos) return {};
    auto fim = s.find_last_not_of(brancos);
    return s.substr(ini, fim - ini + 1);
}

}  // namespace

double str_para_float(std::optional<std::string_view> valor_str) {
    if (!valor_str) return 0.0;
    const std::string_view t = aparar(*valor_str);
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
    char* fim = nullptr;
    const double v = std::strtod(numero.c_str(), &fim);
    if (fim != numero.c_str() + numero.size() || !std::isfinite(v)) return 0.0;
    return negativo ? -v : v;
}

std::string formatar_moeda_br(double valor_float) {
    if (!std::isfinite(valor_float)) valor_float = 0.0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(valor_float));
    std::string fixo = buf;
    const auto ponto = fixo.find('.');
    std::string inteiro = fixo.substr(0, ponto);
    const std::string decimais = fixo.substr(ponto + 1);

    std::string agrupado;
    const size_t n = inteiro.size();
    for (size_t i = 0; i < n; ++i) {
        agrupado += inteiro[i];
        const size_t restantes = n - i - 1;
        if (restantes > 0 && restantes % 3 == 0) agrupado += '.';
    }
    const bool zero = inteiro.find_first_not_of('0') == std::string::npos &&
                      decimais.find_first_not_of('0') == std::string::npos;
    return std::string("R$ ") + (valor_float < 0 && !zero ? "-" : "") + agrupado + "," + decimais;
}

}  // namespace arbenta::processador
