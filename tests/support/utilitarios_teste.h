#pragma once
// Helpers shared by the tests: a fresh temporary folder, file I/O, running a command.
#include <chrono>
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
// Names of the entries of a folder, sorted.
std::vector<std::string> nomes_na_pasta(const std::filesystem::path& pasta);

// Runs a program with arguments (no shell), returns its exit code and its standard output.
struct ResultadoComando {
    int codigo = -1;
    std::string saida;
};
ResultadoComando executar(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::string& entrada = {});

// True when a program is found on PATH.
bool programa_existe(const std::string& programa);

// Polls the condition (no UI events) until it holds or the deadline passes; its last answer.
// Deadlines are generous: a busy machine is slow, not wrong.
bool esperar_ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite = std::chrono::seconds(30));

// Processes whose command line contains the text (a run's own browser profile folder); empty
// where the system does not list them (only Linux does here).
std::vector<long> processos_com(const std::string& trecho);

// A Python 3 that has the "cryptography" package (Debian's first), or "" when none has it.
std::string python_com_cryptography();

}  // namespace arbenta::teste
