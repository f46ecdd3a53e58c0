#pragma once
// The placeholders of the profiles' texts ("{chave}", "{n}" ...) filled in.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arbenta::consulta {

using ValorModelo = std::pair<std::string_view, std::string_view>;  // {"{n}", "12"}

// The text with each placeholder of the table replaced by its value, in one pass: a value is
// never searched for placeholders again, and a brace that names nothing of the table stays.
std::string preencher_modelo(std::string_view modelo, std::initializer_list<ValorModelo> valores);

// The text cut at its line breaks ("a\n\nb" gives "a", "", "b").
std::vector<std::string> dividir_linhas(std::string_view texto);

}  // namespace arbenta::consulta
