#pragma once
// Unicode-aware text helpers (UTF-8 in, UTF-8 out): white space, case, and reading UTF-8 one
// character at a time.
#include <cstddef>
#include <string>
#include <string_view>

namespace arbenta {

// Decodes the well-formed UTF-8 character at texto[i] and moves i past it. False (i unchanged)
// on an ill-formed sequence: a stray or cut sequence, an overlong form, a surrogate, or a
// value beyond U+10FFFF.
bool decodificar_utf8(std::string_view texto, std::size_t& i, char32_t& cp);
// Appends the UTF-8 form of a code point.
void acrescentar_utf8(std::string& saida, char32_t cp);

// White space as Unicode has it: the ASCII blanks 0x09-0x0D and 0x20, U+0085, and the space,
// line and paragraph separators (U+00A0 among them).
bool e_branco(char32_t cp);
// A letter or a number of any script.
bool e_letra_ou_numero(char32_t cp);

// The index just past the run of white space that starts at `inicio` (inicio itself when none).
std::size_t fim_dos_brancos(std::string_view texto, std::size_t inicio);
// Surrounding white space removed (every Unicode blank, not only ASCII).
std::string aparar(std::string_view texto);
// Every run of white space (Unicode blanks, tabs, line breaks) replaced by one ASCII blank; the
// ends are kept (a leading or trailing run becomes one blank). Ill-formed bytes stay as they are.
std::string juntar_brancos(std::string_view texto);
// At most `maximo` characters (code points; an ill-formed byte counts as one): a longer text is
// cut there, never inside a character, and ends in "…" (which is not counted).
std::string encurtar(std::string_view texto, std::size_t maximo);
// Full Unicode lower / upper case ("ß" upper-cases to "SS").
std::string minusculas(const std::string& texto);
std::string maiusculas(const std::string& texto);

// The first n characters (code points, not bytes) of a UTF-8 text, as a view into it.
std::string_view prefixo_caracteres(std::string_view texto, std::size_t n);
// The same, as a copy.
std::string cortar_caracteres(std::string_view texto, std::size_t n);

}  // namespace arbenta
