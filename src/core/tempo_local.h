#pragma once
// The local clock, read the same way on every platform.
#include <ctime>
#include <string>

namespace arbenta {

// The local time now, broken down.
std::tm hora_local_agora();
// The local time now as strftime writes it with this format ("%H:%M:%S", "%Y%m%d_%H%M%S").
std::string formatar_hora_local(const char* formato);

}  // namespace arbenta
