#pragma once
// The reason of a failed file operation as the user reads it: in Portuguese, and saying plainly
// when the disk is full.
#include <string>
#include <system_error>

namespace arbenta {

// An errno value ("o disco está cheio" for ENOSPC); one without a text of its own gives the
// system's message and its number.
std::string motivo_erro(int erro);
// An error code of the generic category (errno) or of the system's (Windows error codes there,
// errno elsewhere).
std::string motivo_erro(const std::error_code& erro);

}  // namespace arbenta
