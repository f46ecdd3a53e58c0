/*
 * Finds the running processes whose command line holds a given text, such as a profile folder, by
 * reading /proc; on systems other than Linux the list is empty.
 */
#include "navegador_teste.h"

#include <fstream>
#include <sstream>

namespace arbenta::teste {

std::vector<long> processos_com(const std::string& trecho) {
    std::vector<long> r;
#ifdef __linux__
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string nome = e.path().filename().string();
        // Processes are the all-digit entries of /proc, which also lets std::stol parse the name
        // below.
        if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream f(e.path() / "cmdline", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        if (ss.str().find(trecho) != std::string::npos) r.push_back(std::stol(nome));
    }
#else
    (void)trecho;
#endif
    return r;
}

}  // namespace arbenta::teste
