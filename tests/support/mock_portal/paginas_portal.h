#pragma once
// Pieces of the mock portal's pages shared by its parts (pages and redirects: servidor_http.h): the
// ASLibrary login form (its button under an overlay, so that only a script click reaches it) and
// a small valid PDF.
#include "servidor_http.h"

#include <string>

namespace arbenta::teste {

// The form posts to acao; the fields start with the given texts. extra: more HTML inside the form
// (the captcha stand-in).
std::string formulario_aslibrary(const std::string& acao, const std::string& login, const std::string& senha,
                                 const std::string& extra = "");

// A one-page PDF that shows the text (ASCII), with a correct cross-reference table.
std::string pdf_minimo(const std::string& texto);

}  // namespace arbenta::teste
