#pragma once
// Helpers shared by the tests: a fresh temporary folder, file I/O, running a command.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace arbenta::teste {

// A temporary folder removed when the object goes away.
class PastaTemporaria {
public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::string& nome) const { return caminho_ / std::filesystem::u8path(nome); }

private:
    std::filesystem::path caminho_;
};

std::string ler_arquivo(const std::filesystem::path& caminho);
// A file of tests/dados (ARBENTA_TEST_DATA when set, else the source tree's folder), as bytes.
std::string ler_dados_teste(const std::string& relativo);
void escrever_arquivo(const std::filesystem::path& caminho, const std::string& bytes);
// The text with every "/" as the platform writes a separator ("\\" on Windows): a path the
// program shows the user.
std::string com_separador_da_plataforma(std::string texto);
// Names of the entries of a folder, sorted.
std::vector<std::string> nomes_na_pasta(const std::filesystem::path& pasta);

// Runs a program with arguments (no shell), returns its exit code and its standard output.
struct ResultadoComando {
    int codigo = -1;
    std::string saida;
};
ResultadoComando executar(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::string& entrada = {});

// Processes whose command line contains the text (a run's own profile folder); Linux only.
std::vector<long> processos_com(const std::string& trecho);
// Kills those processes (a browser a test left open for "the user"); the number killed.
int encerrar_processos_com(const std::string& trecho);

// True in a build under AddressSanitizer or ThreadSanitizer: they reserve far more address space
// than they use, so memory figures and address-space caps do not apply there.
bool sob_sanitizador();

#ifndef _WIN32
// Runs f in a forked child whose files may not grow beyond limite_bytes (RLIMIT_FSIZE, as a full
// disk does: writes past it fail with EFBIG). Answers f's result, or -1 when the child died.
int executar_com_limite_de_arquivo(std::size_t limite_bytes, const std::function<int()>& f);

#ifdef __linux__
// The answer of executar_em_disco_cheio when no private disk can be made here (it needs the
// right to mount, as root has): the test is then skipped.
inline constexpr int SEM_DISCO_PROPRIO = 77;
// Runs f in a forked child in which `pasta` (an empty folder) is a disk of its own of
// `bytes` bytes (a tmpfs in a mount namespace of the child's, gone with it): writes past its
// room fail with ENOSPC, as on a full disk. Answers f's result, -1 when the child died, or
// SEM_DISCO_PROPRIO.
int executar_em_disco_cheio(const std::filesystem::path& pasta, std::size_t bytes,
                            const std::function<int()>& f);
#endif

// Runs f in a forked child and answers its peak resident memory in bytes (-1 when the child did
// not end with code 0). With limite_virtual > 0 the child's address space is capped there, so a
// fault that allocates without bound ends the child instead of the machine; not capped under a
// sanitizer (sob_sanitizador).
long long pico_de_memoria_em_filho(const std::function<int()>& f, std::size_t limite_virtual = 0);

// The same, answering f's exit code (-1 when the child died) and the peak whatever the code.
struct MedidaFilho {
    int codigo = -1;
    long long pico = -1;
};
MedidaFilho medir_em_filho(const std::function<int()>& f, std::size_t limite_virtual = 0);
#endif

// A symbolic link to a folder; false where none can be made (MinGW's library makes none, and
// Windows allows them only with a privilege or in developer mode).
bool criar_link_pasta(const std::filesystem::path& alvo, const std::filesystem::path& link);

// True when a program is found on PATH (under Wine, also a program of the Unix side in /usr/bin,
// which executar then runs there, with Windows paths among its arguments made Unix paths).
bool programa_existe(const std::string& programa);

// Polls the condition (no UI events) until it holds or the deadline passes; its last answer.
// Deadlines are generous: a busy machine is slow, not wrong.
bool esperar_ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite = std::chrono::seconds(30));

// A Python 3 that has the "cryptography" package (Debian's first), or "" when none has it.
std::string python_com_cryptography();

// Installs settings that no run could work with, in place of the settings now: every host on a
// port where nothing listens, a browser and a driver that do not exist. A run whose values were
// taken before (at its click) must not notice.
void instalar_configuracoes_inuteis();

}  // namespace arbenta::teste
