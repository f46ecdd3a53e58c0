/*
 * Lists processes with their parents and answers questions about descent from that data. On Linux
 * each entry is parsed from /proc; on Windows it comes from a snapshot, with start times read
 * separately to check each parent link. Processes may end while they are being read, so a failed
 * read counts as absence and raises no error.
 */
#include "platform/processos.h"

#include <optional>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <tlhelp32.h>

#include <map>
#elif defined(__linux__)
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#endif

namespace arbenta::plataforma {

namespace {

// A walk up the parents never goes further than this (a loop of stale ids, a deep tree).
constexpr int MAX_GERACOES = 256;

#ifdef _WIN32

// The time a process started, or nothing when it cannot be opened (gone, or not ours to read).
std::optional<unsigned long long> inicio_processo(long pid) {
    // The limited query right is enough for GetProcessTimes and is granted for more processes than
    // full query access.
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h) return std::nullopt;
    FILETIME criacao{}, saida{}, kernel{}, usuario{};
    const BOOL ok = GetProcessTimes(h, &criacao, &saida, &kernel, &usuario);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    // Joins the two halves into one 64-bit count, so that start times compare as plain numbers.
    ULARGE_INTEGER t;
    t.LowPart = criacao.dwLowDateTime;
    t.HighPart = criacao.dwHighDateTime;
    return t.QuadPart;
}

#elif defined(__linux__)

// "pid (comm) state ppid pgrp ...": comm may hold blanks and parentheses.
std::optional<ProcessoSistema> ler_stat(const std::filesystem::path& pasta, long pid) {
    std::ifstream f(pasta / "stat");
    std::string linha;
    if (!std::getline(f, linha)) return std::nullopt;
    // The last parenthesis ends comm even when the name holds some itself: "42 (a) b) S 1 42"
    // leaves " S 1 42", read as state S, parent 1, group 42.
    const auto fecha = linha.rfind(')');
    if (fecha == std::string::npos) return std::nullopt;
    std::istringstream resto(linha.substr(fecha + 1));
    char estado = 0;
    ProcessoSistema p;
    p.pid = pid;
    if (!(resto >> estado >> p.pai >> p.grupo)) return std::nullopt;
    return p;
}

std::optional<ProcessoSistema> ler_processo(long pid) {
    if (pid <= 0) return std::nullopt;
    return ler_stat(std::filesystem::path("/proc") / std::to_string(pid), pid);
}

#endif

}  // namespace

std::vector<ProcessoSistema> listar_processos() {
    std::vector<ProcessoSistema> r;
#ifdef _WIN32
    HANDLE foto = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (foto == INVALID_HANDLE_VALUE) return r;
    PROCESSENTRY32W e{};
    // Process32FirstW fails unless the structure's size is set first.
    e.dwSize = sizeof(e);
    for (BOOL ok = Process32FirstW(foto, &e); ok; ok = Process32NextW(foto, &e)) {
        r.push_back({static_cast<long>(e.th32ProcessID), static_cast<long>(e.th32ParentProcessID), 0});
    }
    CloseHandle(foto);
#elif defined(__linux__)
    std::error_code ec;
    // The error_code forms end the loop on a failure instead of throwing, and the entries read so
    // far are kept.
    for (std::filesystem::directory_iterator it("/proc", ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        // Only the all-digit directories of /proc are processes. One that ended since the listing
        // has no readable stat and is left out.
        if (nome.empty() || nome.find_first_not_of("0123456789") != std::string::npos) continue;
        if (auto p = ler_stat(it->path(), std::stol(nome))) r.push_back(*p);
    }
#endif
    return r;
}

std::vector<long> filhos_de(long pid) {
    std::vector<long> r;
    if (pid <= 0) return r;
    for (const auto& p : listar_processos()) {
        if (p.pai == pid && p.pid != pid) r.push_back(p.pid);
    }
    return r;
}

bool descende_de(long pid, long ancestral) {
    if (pid <= 0 || ancestral <= 0) return false;
#ifdef _WIN32
    std::map<long, long> pais;
    for (const auto& p : listar_processos()) pais[p.pid] = p.pai;
    long atual = pid;
    // Each turn passes the parent's start time on as the next child's, so no process is opened
    // twice. With a child started at 500, a parent at 400 is accepted and one at 700 ends the
    // walk.
    std::optional<unsigned long long> inicio_atual = inicio_processo(atual);
    for (int i = 0; i < MAX_GERACOES; ++i) {
        if (atual == ancestral) return true;
        const auto it = pais.find(atual);
        if (it == pais.end() || it->second <= 0 || it->second == atual) return false;
        const long pai = it->second;
        const auto inicio_pai = inicio_processo(pai);
        // A parent we cannot read, or one younger than its child, is not the child's parent.
        if (!inicio_pai || !inicio_atual || *inicio_pai > *inicio_atual) return false;
        atual = pai;
        inicio_atual = inicio_pai;
    }
    return false;
#elif defined(__linux__)
    long atual = pid;
    for (int i = 0; i < MAX_GERACOES; ++i) {
        // Tested before the stop at pid 1, so 1 itself can be the ancestor. For 300 started by
        // 200, asking about 200 is answered on the second turn.
        if (atual == ancestral) return true;
        if (atual <= 1) return false;
        // Read afresh at each step instead of from one listing; a process that has ended meanwhile
        // gives false.
        const auto p = ler_processo(atual);
        if (!p || p->pai == atual) return false;
        atual = p->pai;
    }
    return false;
#else
    // With no process list on this platform, only the process itself can be recognised.
    return pid == ancestral;
#endif
}

}  // namespace arbenta::plataforma
