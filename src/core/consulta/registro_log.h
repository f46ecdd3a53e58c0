#pragma once
// Where the consultation's core code writes the lines of the tab's log box.
#include <functional>
#include <string>

namespace arbenta::consulta {

// Appends one line to the log; may be empty (no log wanted).
using RegistroLog = std::function<void(const std::string& linha)>;

}  // namespace arbenta::consulta
