#pragma once
// What the fuzz targets share: a scratch file for the parsers that read files. The file lives
// in $TMPDIR (scripts/fuzz.sh points it at memory) and is named by process, so parallel jobs of
// libFuzzer do not meet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

namespace arbenta::fuzz {


inline std::filesystem::path arquivo_de_trabalho(const std::string& nome) {
    static const std::filesystem::path pasta = [] {
        const auto p = std::filesystem::temp_directory_path() / ("arbenta_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return pasta / nome;
}

inline void gravar(const std::filesystem::path& arquivo, const std::uint8_t* dados, std::size_t n) {
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(dados), static_cast<std::streamsize>(n));
}

// A broken promise of the code under test: libFuzzer keeps the input and reports it.
[[noreturn]] inline void falhou(const char* o_que) {
    std::fprintf(stderr, "invariante quebrada: %s\n", o_que);
    std::abort();
}

}  // namespace arbenta::fuzz

// Run by libFuzzer once before the first input. The console lines of the code under test (one
// per refused input) are not wanted: libFuzzer reports on stderr. (Each target is one source
// file, so this header defines it once per program.)
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cout.setstate(std::ios::badbit);
    return 0;
}
