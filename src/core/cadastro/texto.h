#pragma once
// Unicode-aware text helpers of the register (UTF-8 in, UTF-8 out).
#include <string>

namespace arbenta::cadastro {

// Surrounding white space removed (every Unicode blank, not only ASCII).
std::string aparar(const std::string& texto);
// Full Unicode lower / upper case ("ß" upper-cases to "SS").
std::string minusculas(const std::string& texto);
std::string maiusculas(const std::string& texto);

}  // namespace arbenta::cadastro
