#pragma once
// The two ways a key file's content yields access keys, written as plain scanners (one pass, no
// regular expression, no copy of the text).
//
// Text (TXT, CSV): every run of exactly 44 ASCII digits that no word character touches: not a
// letter, not a digit of any script, not the underscore. The bytes are read as UTF-8 (a leading
// byte-order mark skipped); a byte that does not decode is read as the Latin-1 character of that
// value, so Latin-1 files keep their digits and their letters still count as letters. Bytes that
// are not text (controls other than the white-space ones, C1 controls) count as word characters:
// digits never join across them and no key is taken from inside a binary run.
//
// Workbook cells: the cell's text without blanks, points, hyphens and slashes (and commas, when
// asked); then every 44 digits of a run, left to right, without overlap and without any boundary
// test (a run of 88 digits is two keys, a run of 45 is its first 44 digits).
#include "core/consulta/chave_acesso.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

// Scans text handed in pieces (a file read block by block); keys are appended to the list given.
// A multi-byte character split between two pieces is put together again.
class VarredorTexto {
public:
    explicit VarredorTexto(std::vector<ChaveAcesso>& chaves) : chaves_(chaves) {}
    void alimentar(std::string_view pedaco);
    // The end of the text: a key right at the end is taken.
    void terminar();

private:
    enum class Tipo { Digito, Palavra, Separador };
    void caractere(Tipo tipo, char c);
    std::size_t varrer(std::string_view bytes, bool final);

    std::vector<ChaveAcesso>& chaves_;
    std::string pendente_;  // an unfinished UTF-8 sequence at the end of the last piece
    bool inicio_ = true;    // no character seen yet
    bool antes_palavra_ = false;
    std::size_t digitos_ = 0;  // length of the current run of digits (counts past 44)
    char run_[TAMANHO_CHAVE] = {};
};

// The keys of a whole text, in order.
std::vector<ChaveAcesso> chaves_do_texto(std::string_view texto);

// Appends the keys of one workbook cell.
void chaves_da_celula(std::string_view texto, bool remove_virgulas, std::vector<ChaveAcesso>& chaves);

}  // namespace arbenta::consulta
