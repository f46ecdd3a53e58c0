#include "core/tempo_arquivo.h"

#include "core/windows_api.h"

#ifdef _WIN32
#include <chrono>
#include <cstdint>
#endif

namespace arbenta {

#ifdef _WIN32

namespace {

using Tiques = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;  // FILETIME's 100 ns
// From 1601-01-01, FILETIME's epoch, to 1970-01-01.
constexpr std::int64_t kTiquesAte1970 = 116'444'736'000'000'000;

std::error_code ultimo_erro() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE abrir(const std::filesystem::path& arquivo, DWORD acesso) {
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder as well.
    return CreateFileW(arquivo.c_str(), acesso, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::filesystem::file_time_type tempo_modificacao(const std::filesystem::path& arquivo, std::error_code& ec) {
    ec.clear();
    WIN32_FILE_ATTRIBUTE_DATA dados{};
    if (!GetFileAttributesExW(arquivo.c_str(), GetFileExInfoStandard, &dados)) {
        ec = ultimo_erro();
        return std::filesystem::file_time_type::min();
    }
    const std::int64_t tiques =
        (static_cast<std::int64_t>(dados.ftLastWriteTime.dwHighDateTime) << 32) | dados.ftLastWriteTime.dwLowDateTime;
    const std::chrono::system_clock::time_point sistema(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Tiques(tiques - kTiquesAte1970)));
    return std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
        std::filesystem::file_time_type::clock::from_sys(sistema));
}

void definir_tempo_modificacao(const std::filesystem::path& arquivo, std::filesystem::file_time_type tempo,
                               std::error_code& ec) {
    ec.clear();
    const auto sistema = std::filesystem::file_time_type::clock::to_sys(tempo);
    const std::int64_t tiques =
        std::chrono::floor<Tiques>(sistema.time_since_epoch()).count() + kTiquesAte1970;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(tiques) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(tiques) >> 32);
    HANDLE h = abrir(arquivo, FILE_WRITE_ATTRIBUTES);
    if (h == INVALID_HANDLE_VALUE) {
        ec = ultimo_erro();
        return;
    }
    if (!SetFileTime(h, nullptr, nullptr, &ft)) ec = ultimo_erro();
    CloseHandle(h);
}

#else

std::filesystem::file_time_type tempo_modificacao(const std::filesystem::path& arquivo, std::error_code& ec) {
    return std::filesystem::last_write_time(arquivo, ec);
}

void definir_tempo_modificacao(const std::filesystem::path& arquivo, std::filesystem::file_time_type tempo,
                               std::error_code& ec) {
    std::filesystem::last_write_time(arquivo, tempo, ec);
}

#endif

}  // namespace arbenta
