#pragma once
// A program started in its own process group (a Job Object on Windows), so that ending it also
// ends every process it started (chromedriver and the browser it launched).
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace arbenta::robots {

// Environment variables given to a started program in place of this process's own (name,
// value; UTF-8).
using VariaveisAmbiente = std::vector<std::pair<std::string, std::string>>;

class ProcessoGrupo {
public:
    // Starts programa with the arguments (no shell), standard input/output/error on the null
    // device, in this process's environment with the variables of `ambiente` set. manter_filhos:
    // the processes the program starts may outlive it when it is released (a browser left open
    // for the user). Throws std::runtime_error when it cannot start.
    ProcessoGrupo(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                  bool manter_filhos = false, const VariaveisAmbiente& ambiente = {});
    ~ProcessoGrupo();  // encerrar_grupo() unless soltar() was called
    ProcessoGrupo(const ProcessoGrupo&) = delete;
    ProcessoGrupo& operator=(const ProcessoGrupo&) = delete;

    // Kills the whole group at once, with the groups of its direct children that left it (a
    // detached browser), and reaps the program. Idempotent, never blocks for long.
    void encerrar_grupo();
    // Ends the program alone; the processes it started stay (only with manter_filhos).
    void soltar();
    bool em_execucao();
    long pid() const { return pid_; }

private:
    long pid_ = 0;
    bool encerrado_ = false;
    bool manter_filhos_ = false;
#ifdef _WIN32
    void* job_ = nullptr;
    void* processo_ = nullptr;
#endif
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int porta_livre_local();

// Runs a program (no shell) and returns its standard output, or "" when it fails or takes
// longer than the time-out in milliseconds.
std::string saida_de_programa(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                              int tempo_ms = 15000);

// True when this process runs as root (never on Windows).
bool executando_como_root();

}  // namespace arbenta::robots
