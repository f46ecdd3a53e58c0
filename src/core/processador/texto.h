#pragma once
// Small text helpers of the processor, over UTF-8 text that came from Latin-1 files (so every
// non-ASCII character is a two-byte sequence C2/C3 xx) or from the company register.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace arbenta::processador::texto {

// The white space that the register's and the spreadsheets' texts may carry at their ends:
// ASCII blanks and controls 0x09-0x0D, 0x1C-0x1F, and U+0085 / U+00A0 (two bytes each).
inline size_t branco_no_inicio(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return 1;
    if (c == 0xC2 && i + 1 < s.size()) {
        const unsigned char d = static_cast<unsigned char>(s[i + 1]);
        if (d == 0x85 || d == 0xA0) return 2;
    }
    return 0;
}

inline size_t branco_no_fim(std::string_view s, size_t fim) {
    const unsigned char c = static_cast<unsigned char>(s[fim - 1]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return 1;
    if (fim >= 2 && static_cast<unsigned char>(s[fim - 2]) == 0xC2 && (c == 0x85 || c == 0xA0)) return 2;
    return 0;
}

inline std::string_view aparar(std::string_view s) {
    size_t ini = 0;
    size_t fim = s.size();
    while (ini < fim) {
        const size_t n = branco_no_inicio(s, ini);
        if (!n) break;
        ini += n;
    }
    while (fim > ini) {
        const size_t n = branco_no_fim(s, fim);
        if (!n) break;
        fim -= n;
    }
    return s.substr(ini, fim - ini);
}

// Lower / upper case of ASCII and of the Latin-1 letters (U+00C0-U+00DE and U+00E0-U+00FE, the
// signs U+00D7 and U+00F7 excepted). `anterior` is the byte before c (0 at the start).
inline char minuscula(char c, char anterior) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (static_cast<unsigned char>(anterior) == 0xC3 && u >= 0x80 && u <= 0x9E && u != 0x97)
        return static_cast<char>(u + 0x20);
    return c;
}

inline char maiuscula(char c, char anterior) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    if (static_cast<unsigned char>(anterior) == 0xC3 && u >= 0xA0 && u <= 0xBE && u != 0xB7)
        return static_cast<char>(u - 0x20);
    return c;
}

inline std::string minusculas(std::string_view s) {
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) r[i] = minuscula(s[i], i ? s[i - 1] : '\0');
    return r;
}

// True when the text, lower-cased, contains `agulha` (given in lower case, starting with an ASCII
// character). No copy of the text is made.
inline bool contem_sem_caixa(std::string_view s, std::string_view agulha) {
    if (agulha.empty()) return true;
    if (agulha.size() > s.size()) return false;
    for (size_t i = 0; i + agulha.size() <= s.size(); ++i) {
        size_t k = 0;
        while (k < agulha.size() && minuscula(s[i + k], i + k ? s[i + k - 1] : '\0') == agulha[k]) ++k;
        if (k == agulha.size()) return true;
    }
    return false;
}

// The text without its apostrophes: a part of it when they stand only at its ends (the
// spreadsheets' leading one), else written into `outro`.
inline std::string_view sem_apostrofos(std::string_view v, std::string& outro) {
    size_t ini = 0, fim = v.size();
    while (ini < fim && v[ini] == '\'') ++ini;
    while (fim > ini && v[fim - 1] == '\'') --fim;
    const std::string_view meio = v.substr(ini, fim - ini);
    if (meio.find('\'') == std::string_view::npos) return meio;
    outro.clear();
    for (const char ch : meio) {
        if (ch != '\'') outro += ch;
    }
    return outro;
}

// The text trimmed and in upper case: a part of it when it is so already, else written into
// `outro`.
inline std::string_view em_maiusculas_aparado(std::string_view v, std::string& outro) {
    const std::string_view a = aparar(v);
    size_t k = 0;
    while (k < a.size() && maiuscula(a[k], k ? a[k - 1] : '\0') == a[k]) ++k;
    if (k == a.size()) return a;
    outro.clear();
    for (k = 0; k < a.size(); ++k) outro += maiuscula(a[k], k ? a[k - 1] : '\0');
    return outro;
}

// Characters (code points) of UTF-8 text: its bytes less its continuation bytes (10xxxxxx),
// counted eight at a time.
inline size_t contar_caracteres(std::string_view s) {
    constexpr uint64_t altos = 0x8080808080808080ull;
    size_t continuacoes = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t v;
        std::memcpy(&v, s.data() + i, 8);
        // One high bit per continuation byte, summed by a multiply (no popcount instruction needed).
        continuacoes += static_cast<size_t>((((v & ~(v << 1) & altos) >> 7) * 0x0101010101010101ull) >> 56);
    }
    for (; i < s.size(); ++i) continuacoes += (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    return s.size() - continuacoes;
}

}  // namespace arbenta::processador::texto
