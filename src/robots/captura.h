#pragma once
// The watched-folder capture of a download: polls a folder once a second up to a time limit and
// takes the file that the portal sent. A name noted before the request is never taken.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace arbenta::robots {

enum class RegraCaptura {
    Nfe,       // Temp, 60 s, stop check; any new regular file but *.crdownload/*.tmp, newest, < 120 s old
    Certidao,  // CERTIDAO_DIR, 60 s, no stop check; new *.pdf, newest, < 120 s old
    Dae,       // DAE_DIR, 45 s, stop check; a new *.pdf, whatever its age
    // Every rule takes nothing while a partial download (*.crdownload) that was not in the folder
    // when its names were noted is still there.
};

struct OpcoesCaptura {
    std::chrono::milliseconds limite{0};        // 0: the rule's own (60 s, 60 s, 45 s)
    std::chrono::milliseconds intervalo{1000};  // between polls
    std::chrono::seconds idade_maxima{120};     // Nfe and Certidao
    // The clock that a file's age is measured against (tests move it).
    std::function<std::chrono::system_clock::time_point()> agora;
};

struct ResultadoCaptura {
    std::optional<std::filesystem::path> arquivo;  // the captured file
    bool interrompido = false;                    // the run flag was found off
};

// The names (UTF-8) a folder holds now; noted just before the click that requests the file.
std::set<std::string> anotar_nomes(const std::filesystem::path& pasta);

// A file's birth time where the system keeps one, its modification time otherwise.
std::chrono::system_clock::time_point momento_criacao(const std::filesystem::path& arquivo);

// Waits for the file. rodando is tested before every poll by the rules with a stop check.
ResultadoCaptura aguardar_download(const std::filesystem::path& pasta, RegraCaptura regra,
                                   const std::set<std::string>& nomes_anteriores,
                                   const std::atomic<bool>* rodando = nullptr, const OpcoesCaptura& opcoes = {});

// Files a captured file under its new name without ever replacing an existing file (the file
// is linked or copied there, then removed from the watched folder). Throws std::runtime_error
// with the reason; the captured file then stays where it was.
void mover_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino);

}  // namespace arbenta::robots
