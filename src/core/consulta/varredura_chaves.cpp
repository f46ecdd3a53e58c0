#include "core/consulta/varredura_chaves.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace arbenta::consulta {

namespace {

enum Classe : std::uint8_t { SEPARADOR, PALAVRA, DIGITO, ALTO };

// The class of each byte: ASCII letters and the underscore are word characters, every other
// byte below 0x80 that is not a digit (controls included) a separator; bytes from 0x80 start or
// continue a multi-byte sequence.
constexpr std::array<Classe, 256> CLASSES = [] {
    std::array<Classe, 256> c{};
    for (int b = 0; b < 256; ++b) {
        if (b >= '0' && b <= '9')
            c[b] = DIGITO;
        else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_')
            c[b] = PALAVRA;
        else if (b >= 0x80)
            c[b] = ALTO;
        else
            c[b] = SEPARADOR;
    }
    return c;
}();

bool digito(unsigned char b) { return static_cast<unsigned char>(b - '0') < 10; }

// A complete UTF-8 sequence at the start of p: its length (2 to 4), 0 when the first byte does not
// start a valid sequence, or -1 when the bytes end before a sequence that is valid so far is done.
int decodificar(const unsigned char* p, std::size_t n, char32_t& cp) {
    const unsigned char b = p[0];
    int comprimento = 0;
    unsigned char min2 = 0x80, max2 = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        comprimento = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        comprimento = 3;
        cp = b & 0x0F;
        if (b == 0xE0) min2 = 0xA0;  // no overlong forms
        if (b == 0xED) max2 = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        comprimento = 4;
        cp = b & 0x07;
        if (b == 0xF0) min2 = 0x90;
        if (b == 0xF4) max2 = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (int k = 1; k < comprimento; ++k) {
        if (static_cast<std::size_t>(k) >= n) return -1;
        const unsigned char c = p[k];
        const unsigned char lo = k == 1 ? min2 : 0x80;
        const unsigned char hi = k == 1 ? max2 : 0xBF;
        if (c < lo || c > hi) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return comprimento;
}

}  // namespace

void VarredorTexto::digitos(const unsigned char* p, std::size_t n) {
    if (descartado_) {
        descartado_ = false;
        // Digits on both sides of a dropped byte: the run before it has a digit beside it, and so
        // has the run after it.
        if (digitos_ > 0) {
            digitos_ = 0;
            antes_palavra_ = true;
        }
    }
    if (digitos_ < TAMANHO_CHAVE) std::memcpy(run_ + digitos_, p, std::min(n, TAMANHO_CHAVE - digitos_));
    digitos_ = std::min(digitos_ + n, TAMANHO_CHAVE + 1);
}

void VarredorTexto::outro(bool palavra) {
    descartado_ = false;
    if (digitos_ == TAMANHO_CHAVE && !antes_palavra_ && !palavra) ao_achar_(std::string_view(run_, TAMANHO_CHAVE));
    digitos_ = 0;
    antes_palavra_ = palavra;
}

std::size_t VarredorTexto::varrer(const unsigned char* p, std::size_t n, bool final) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        switch (CLASSES[b]) {
            case DIGITO: {
                std::size_t fim = i + 1;
                while (fim < n && digito(p[fim])) ++fim;
                digitos(p + i, fim - i);
                i = fim;
                break;
            }
            case SEPARADOR:
                if (digitos_ != 0 || antes_palavra_ || descartado_) outro(false);
                ++i;
                break;
            case PALAVRA:
                outro(true);
                ++i;
                break;
            case ALTO: {
                char32_t cp = 0;
                const int comprimento = decodificar(p + i, n - i, cp);
                if (comprimento < 0 && !final) return i;  // the rest comes with the next piece
                if (comprimento <= 0) {
                    descartado_ = true;  // not UTF-8: dropped
                    ++i;
                } else {
                    i += static_cast<std::size_t>(comprimento);
                    outro(QChar::isLetterOrNumber(cp));
                }
                break;
            }
        }
    }
    return n;
}

void VarredorTexto::alimentar(std::string_view pedaco) {
    if (!pendente_.empty()) {
        // Complete the unfinished sequence with the first bytes of this piece (at most 3).
        const std::size_t antes = pendente_.size();
        const std::size_t extra = std::min<std::size_t>(pedaco.size(), 4 - antes);
        std::string junto = pendente_ + std::string(pedaco.substr(0, extra));
        pendente_.clear();
        const std::size_t lidos = varrer(reinterpret_cast<const unsigned char*>(junto.data()), junto.size(), false);
        if (lidos < antes) {
            // Still unfinished: the whole piece was shorter than the rest of the sequence.
            pendente_ = junto.substr(lidos);
            return;
        }
        pedaco.remove_prefix(lidos - antes);
    }
    const std::size_t lidos = varrer(reinterpret_cast<const unsigned char*>(pedaco.data()), pedaco.size(), false);
    pendente_.assign(pedaco.substr(lidos));
}

void VarredorTexto::terminar() {
    if (!pendente_.empty()) {
        const std::string resto = std::move(pendente_);
        pendente_.clear();
        varrer(reinterpret_cast<const unsigned char*>(resto.data()), resto.size(), true);
    }
    outro(false);
}

std::vector<ChaveAcesso> chaves_do_texto(std::string_view texto) {
    std::vector<ChaveAcesso> chaves;
    VarredorTexto v(chaves);
    v.alimentar(texto);
    v.terminar();
    return chaves;
}

void chaves_da_celula(std::string_view texto, bool remove_virgulas, const AoAcharChave& ao_achar) {
    char run[TAMANHO_CHAVE];
    std::size_t n = 0;
    for (char c : texto) {
        if (eh_digito(c)) {
            run[n++] = c;
            if (n == TAMANHO_CHAVE) {
                ao_achar(std::string_view(run, TAMANHO_CHAVE));
                n = 0;
            }
        } else if (c == ' ' || c == '.' || c == '-' || c == '/' || (c == ',' && remove_virgulas)) {
            continue;
        } else {
            n = 0;
        }
    }
}

void chaves_da_celula(std::string_view texto, bool remove_virgulas, std::vector<ChaveAcesso>& chaves) {
    chaves_da_celula(texto, remove_virgulas, [&chaves](std::string_view k) { chaves.emplace_back(k); });
}

}  // namespace arbenta::consulta
