#pragma once
// One program per data folder: a lock file in CONFIG_DIR held while the program runs. Two
// programs on one folder would each save their own list over the other's.
#include <filesystem>
#include <memory>
#include <string>

class QLockFile;

namespace arbenta {

inline constexpr const char* TEXTO_JA_EM_EXECUCAO = "O Arbenta Fiscal já está em execução.";

// The box of a lock held by another computer (a data folder on a network share): who holds it,
// and the question whether to take the folder over.
std::string texto_trava_outro_computador(const std::string& host);

class InstanciaUnica {
public:
    explicit InstanciaUnica(const std::filesystem::path& arquivo_trava);
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica&) = delete;
    InstanciaUnica& operator=(const InstanciaUnica&) = delete;

    enum class Resultado { Adquirida, EmUso, OutroComputador, Falhou };
    // Takes the lock without waiting. A lock that names no live process on this computer is
    // taken over: one left by a program that ended without releasing it (a crash, a kill), and
    // one that cannot be read (empty, cut or garbage: a power cut while it was written). A lock
    // of a running program is never taken over, however old. A lock written on another computer
    // answers OutroComputador (host_da_trava() names it) and is left as it is. Writes nothing
    // when the lock is in use. Falhou: the lock file cannot be created.
    Resultado adquirir();
    // Takes over the lock of another computer, on the user's explicit answer. Still EmUso when
    // a program of this computer holds it meanwhile.
    Resultado assumir();
    // The host named by the lock that adquirir() found written on another computer.
    const std::string& host_da_trava() const { return host_; }
    void liberar();

private:
    // Removes a lock that no program holds and takes it.
    Resultado tomar();

    std::unique_ptr<QLockFile> trava_;
    std::string host_;
};

}  // namespace arbenta
