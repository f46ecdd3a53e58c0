#pragma once
// One program per data folder: a lock file in CONFIG_DIR held while the program runs. Two
// programs on one folder would each save their own list over the other's.
#include <filesystem>
#include <memory>
#include <string>

class QLockFile;

namespace arbenta {

inline constexpr const char* TEXTO_JA_EM_EXECUCAO = "O Arbenta Fiscal já está em execução.";

class InstanciaUnica {
public:
    explicit InstanciaUnica(const std::filesystem::path& arquivo_trava);
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica&) = delete;
    InstanciaUnica& operator=(const InstanciaUnica&) = delete;

    enum class Resultado { Adquirida, EmUso, Falhou };
    // Takes the lock without waiting. A lock left by a program that ended without releasing it
    // (a crash, a kill) is recovered; a lock of a running program is never taken over, however
    // old. Writes nothing when the lock is in use. Falhou: the lock file cannot be created.
    Resultado adquirir();
    void liberar();

private:
    std::unique_ptr<QLockFile> trava_;
};

}  // namespace arbenta
