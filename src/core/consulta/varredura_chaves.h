#pragma once
// The two ways a key file's content yields access keys, written as plain scanners (one pass, no
// regular expression, no copy of the text). Each key found is handed to the caller as it is met.
//
// Text (TXT, CSV): every run of exactly 44 ASCII digits that no word character touches: a letter,
// a digit of any script, or the underscore. The bytes are read as UTF-8 (a leading byte-order
// mark skipped). Every other character (blanks, punctuation, symbols, control bytes such as NUL,
// a DOS end-of-file byte or U+0085) stands beside a key without blocking it. A byte that does
// not decode is dropped: the characters on its two sides decide whether a key stands there, but
// digits never join across it into a key.
//
// Workbook cells: the cell's text without blanks, points, hyphens and slashes (and commas, when
// asked); then every 44 digits of a run, left to right, without overlap and without any boundary
// test (a run of 88 digits is two keys, a run of 45 is its first 44 digits).
#include "core/consulta/chave_acesso.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

// Takes one key as it is found: 44 ASCII digits, valid during the call only.
using AoAcharChave = std::function<void(std::string_view chave)>;

// Scans text handed in pieces (a file read block by block). A multi-byte character split between
// two pieces is put together again.
class VarredorTexto {
public:
    explicit VarredorTexto(AoAcharChave ao_achar) : ao_achar_(std::move(ao_achar)) {}
    // Keys appended to the list given.
    explicit VarredorTexto(std::vector<ChaveAcesso>& chaves)
        : VarredorTexto([&chaves](std::string_view k) { chaves.emplace_back(k); }) {}

    void alimentar(std::string_view pedaco);
    // The end of the text: a key right at the end is taken.
    void terminar();

private:
    std::size_t varrer(const unsigned char* p, std::size_t n, bool final);
    void digitos(const unsigned char* p, std::size_t n);
    // A character that is not an ASCII digit; palavra: a letter, another digit or the underscore.
    void outro(bool palavra);

    AoAcharChave ao_achar_;
    std::string pendente_;      // an unfinished UTF-8 sequence at the end of the last piece
    bool inicio_ = true;        // no character seen yet
    bool antes_palavra_ = false;  // the character before the current run (or the last one) is a word character
    bool descartado_ = false;   // a byte that does not decode was dropped after the last character
    std::size_t digitos_ = 0;   // length of the current run of digits (counts past 44)
    char run_[TAMANHO_CHAVE] = {};
};

// The keys of a whole text, in order.
std::vector<ChaveAcesso> chaves_do_texto(std::string_view texto);

// Hands over the keys of one workbook cell, in order.
void chaves_da_celula(std::string_view texto, bool remove_virgulas, const AoAcharChave& ao_achar);
// Appends them to the list.
void chaves_da_celula(std::string_view texto, bool remove_virgulas, std::vector<ChaveAcesso>& chaves);

}  // namespace arbenta::consulta
