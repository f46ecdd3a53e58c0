#include "core/consulta/varredura_chaves.h"

#include <QChar>

#include <algorithm>

namespace arbenta::consulta {

namespace {

bool letra_ascii(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Controls that no text file holds: everything below the blank except tab, line feed, vertical
// tab, form feed, carriage return and the four separators 0x1C-0x1F (white space), and DEL.
bool controle_binario(unsigned char c) { return c < 0x09 || (c >= 0x0E && c <= 0x1B) || c == 0x7F; }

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

bool palavra_unicode(char32_t cp) { return cp < 0xA0 || QChar::isLetterOrNumber(cp); }

}  // namespace

void VarredorTexto::caractere(Tipo tipo, char c) {
    inicio_ = false;
    if (tipo == Tipo::Digito) {
        if (digitos_ < TAMANHO_CHAVE) run_[digitos_] = c;
        if (digitos_ <= TAMANHO_CHAVE) ++digitos_;
        return;
    }
    const bool palavra = tipo == Tipo::Palavra;
    if (digitos_ == TAMANHO_CHAVE && !antes_palavra_ && !palavra) chaves_.emplace_back(run_, TAMANHO_CHAVE);
    digitos_ = 0;
    antes_palavra_ = palavra;
}

std::size_t VarredorTexto::varrer(std::string_view bytes, bool final) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (b >= '0' && b <= '9')
                caractere(Tipo::Digito, static_cast<char>(b));
            else
                caractere(letra_ascii(b) || controle_binario(b) ? Tipo::Palavra : Tipo::Separador, 0);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int comprimento = decodificar(p + i, n - i, cp);
        if (comprimento < 0 && !final) return i;  // the rest comes with the next piece
        if (comprimento <= 0) {
            cp = b;  // not UTF-8: the Latin-1 character of this byte
            ++i;
        } else {
            i += static_cast<std::size_t>(comprimento);
            if (inicio_ && cp == 0xFEFF) {
                inicio_ = false;
                continue;
            }
        }
        caractere(palavra_unicode(cp) ? Tipo::Palavra : Tipo::Separador, 0);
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
        const std::size_t lidos = varrer(junto, false);
        if (lidos < antes) {
            // Still unfinished: the whole piece was shorter than the rest of the sequence.
            pendente_ = junto.substr(lidos);
            return;
        }
        pedaco.remove_prefix(lidos - antes);
    }
    const std::size_t lidos = varrer(pedaco, false);
    pendente_.assign(pedaco.substr(lidos));
}

void VarredorTexto::terminar() {
    if (!pendente_.empty()) {
        const std::string resto = std::move(pendente_);
        pendente_.clear();
        varrer(resto, true);
    }
    caractere(Tipo::Separador, 0);
}

std::vector<ChaveAcesso> chaves_do_texto(std::string_view texto) {
    std::vector<ChaveAcesso> chaves;
    VarredorTexto v(chaves);
    v.alimentar(texto);
    v.terminar();
    return chaves;
}

void chaves_da_celula(std::string_view texto, bool remove_virgulas, std::vector<ChaveAcesso>& chaves) {
    char run[TAMANHO_CHAVE];
    std::size_t n = 0;
    for (char c : texto) {
        if (eh_digito(c)) {
            run[n++] = c;
            if (n == TAMANHO_CHAVE) {
                chaves.emplace_back(run, TAMANHO_CHAVE);
                n = 0;
            }
        } else if (c == ' ' || c == '.' || c == '-' || c == '/' || (c == ',' && remove_virgulas)) {
            continue;
        } else {
            n = 0;
        }
    }
}

}  // namespace arbenta::consulta
