#include "core/html/conversao_utf8.h"

#include "core/texto.h"

#include <array>

namespace arbenta::html {

namespace {

// Windows-1252 at 0x80-0x9F; its five unassigned bytes stay the C1 controls of the same value.
constexpr std::array<char32_t, 32> WINDOWS_1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string converter_para_utf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string saida;
    saida.reserve(bytes.size());
    std::size_t copiado = 0;  // bytes before this index are already in saida
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t inicio = i;
        char32_t cp = 0;
        if (decodificar_utf8(bytes, i, cp)) continue;
        saida.append(bytes.substr(copiado, inicio - copiado));
        const auto b = static_cast<unsigned char>(bytes[inicio]);
        acrescentar_utf8(saida, b < 0xA0 ? WINDOWS_1252[b - 0x80] : char32_t{b});
        i = inicio + 1;
        copiado = i;
    }
    saida.append(bytes.substr(copiado));
    return saida;
}

}  // namespace arbenta::html
