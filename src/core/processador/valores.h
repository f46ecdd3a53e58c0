#pragma once
// Money values of the NF-e spreadsheets: cell text to number, number to "R$ 1.234,56".
#include <optional>
#include <string>
#include <string_view>

namespace arbenta::processador {

// A cell's text to a number; never fails (unreadable text gives 0). A missing cell is
// std::nullopt. A minus sign before the first digit makes the number negative; two or more of
// one separator and no other are thousands groups ("1.234.567"); with both separators the last
// one is the decimal separator; a single point or comma is the decimal separator ("1.234").
double str_para_float(std::optional<std::string_view> valor_str);
inline double str_para_float(std::string_view valor_str) { return str_para_float(std::optional<std::string_view>(valor_str)); }
inline double str_para_float(const std::string& valor_str) { return str_para_float(std::string_view(valor_str)); }
inline double str_para_float(const char* valor_str) { return str_para_float(std::string_view(valor_str)); }

// "R$ " + the number with two decimals (round half to even on the exact binary value),
// "." between thousands and "," before the decimals; a negative number keeps its "-" after "R$ ".
std::string formatar_moeda_br(double valor_float);
// The same text appended to `saida` (no allocation once `saida` has room).
void acrescentar_moeda_br(double valor_float, std::string& saida);

}  // namespace arbenta::processador
