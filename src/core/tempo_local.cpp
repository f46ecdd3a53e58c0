/*
 * Reads the system clock, converts it into a std::tm of its own with each platform's call, and
 * lets strftime turn that into text.
 */
#include "core/tempo_local.h"

namespace arbenta {

std::tm hora_local_agora() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

std::string formatar_hora_local(const char* formato) {
    const std::tm local = hora_local_agora();
    char buf[64] = {};
    std::strftime(buf, sizeof buf, formato, &local);
    return buf;
}

}  // namespace arbenta
