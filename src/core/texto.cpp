#include "core/texto.h"

#include <QChar>
#include <QString>

namespace arbenta {

// Needs i < texto.size(), since the first byte is read unchecked; cp is set only on success.
bool decodificar_utf8(std::string_view texto, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(texto[i]);
    std::size_t n = 0;
    char32_t minimo = 0;
    char32_t valor = 0;
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    if ((b0 & 0xE0) == 0xC0) {
        n = 1, valor = b0 & 0x1F, minimo = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 2, valor = b0 & 0x0F, minimo = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 3, valor = b0 & 0x07, minimo = 0x10000;
    } else {
        return false;
    }
    // i + n is the index of the last continuation byte, so a sequence cut by the end of the text
    // is refused before a read past it.
    if (i + n >= texto.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(texto[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        valor = (valor << 6) | (b & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, and are refused as overlong.
    if (valor < minimo || valor > 0x10FFFF || (valor >= 0xD800 && valor <= 0xDFFF)) return false;
    cp = valor;
    i += n + 1;
    return true;
}

void acrescentar_utf8(std::string& saida, char32_t cp) {
    const auto byte = [&](char32_t b) { saida.push_back(static_cast<char>(static_cast<unsigned char>(b))); };
    if (cp < 0x80) {
        byte(cp);
    } else if (cp < 0x800) {
        // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        byte(0xC0 | (cp >> 6));
        byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        byte(0xE0 | (cp >> 12));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    } else {
        byte(0xF0 | (cp >> 18));
        byte(0x80 | ((cp >> 12) & 0x3F));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    }
}

bool e_branco(char32_t cp) { return QChar::isSpace(cp); }

bool e_letra_ou_numero(char32_t cp) { return QChar::isLetterOrNumber(cp); }

std::size_t fim_dos_brancos(std::string_view texto, std::size_t inicio) {
    while (inicio < texto.size()) {
        std::size_t i = inicio;
        char32_t cp = 0;
        if (!decodificar_utf8(texto, i, cp) || !e_branco(cp)) break;
        inicio = i;
    }
    return inicio;
}

std::string aparar(std::string_view texto) {
    const std::size_t inicio = fim_dos_brancos(texto, 0);
    std::size_t fim = texto.size();
    while (fim > inicio) {
        // The last character starts at the last byte that is not a continuation byte.
        std::size_t comeco = fim - 1;
        while (comeco > inicio && (static_cast<unsigned char>(texto[comeco]) & 0xC0) == 0x80) --comeco;
        std::size_t i = comeco;
        char32_t cp = 0;
        // i != fim catches stray continuation bytes: in "a " plus a lone 0x80 the blank decodes
        // but ends one byte before fim, so trimming stops.
        if (!decodificar_utf8(texto, i, cp) || i != fim || !e_branco(cp)) break;
        fim = comeco;
    }
    return std::string(texto.substr(inicio, fim - inicio));
}

std::string encurtar(std::string_view texto, std::size_t maximo) {
    if (texto.size() <= maximo) return std::string(texto);  // never more characters than bytes
    std::size_t i = 0;
    for (std::size_t n = 0; n < maximo && i < texto.size(); ++n) {
        char32_t cp = 0;
        if (!decodificar_utf8(texto, i, cp)) ++i;
    }
    if (i >= texto.size()) return std::string(texto);
    return std::string(texto.substr(0, i)) + "…";
}

std::string juntar_brancos(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t fim = fim_dos_brancos(texto, i);
        if (fim > i) {
            saida += ' ';
            i = fim;
        } else {
            // One byte is enough: the continuation bytes of a longer character do not decode by
            // themselves, so they follow one by one.
            saida += texto[i++];
        }
    }
    return saida;
}

namespace {

// ASCII text changes case byte by byte, as the full mapping would change it; anything else goes
// through Qt's full Unicode mapping.
bool so_ascii(const std::string& texto) {
    for (const char c : texto) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string minusculas(const std::string& texto) {
    if (so_ascii(texto)) {
        std::string r = texto;
        for (char& c : r) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return r;
    }
    return QString::fromStdString(texto).toLower().toStdString();
}

std::string maiusculas(const std::string& texto) {
    if (so_ascii(texto)) {
        std::string r = texto;
        for (char& c : r) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return r;
    }
    return QString::fromStdString(texto).toUpper().toStdString();
}

std::string_view prefixo_caracteres(std::string_view texto, std::size_t n) {
    if (texto.size() <= n) return texto;  // never more characters than bytes
    std::size_t contados = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) {
            if (contados == n) return texto.substr(0, i);
            ++contados;
        }
    }
    return texto;
}

std::string cortar_caracteres(std::string_view texto, std::size_t n) { return std::string(prefixo_caracteres(texto, n)); }

}  // namespace arbenta
