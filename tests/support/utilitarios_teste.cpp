/*
 * Gives the tests temporary folders, file access, forked children under resource limits, command
 * runs and process searches. The forking helpers share executar_em_filho, which applies the limits
 * in the child alone and turns its end into one integer. Commands go through QProcess, but on
 * Windows a program missing from PATH may run on the Unix side of Wine, with input, output and
 * exit code passed through files in a PastaTemporaria. File and folder errors are thrown, while a
 * command that cannot start or a child that dies answers -1.
 */
#include "utilitarios_teste.h"

#include "core/caminhos.h"
#include "core/configuracoes.h"

#include <thread>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef __linux__
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#endif
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cctype>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace arbenta::teste {

PastaTemporaria::PastaTemporaria() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto c = base / ("arbenta_teste_" + std::to_string(gen()));
        // Check and claim in one step: true only when this call made the folder, so test processes
        // running at once cannot share one. A name already taken gives false and another is tried;
        // other errors, such as a missing parent, throw at once.
        if (std::filesystem::create_directory(c)) {
            caminho_ = c;
            return;
        }
    }
    throw std::runtime_error("não foi possível criar pasta temporária");
}

PastaTemporaria::~PastaTemporaria() {
    // With the error_code form a removal that fails, say for a file still open on Windows, leaves
    // the folder behind instead of throwing from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(caminho_, ec);
}

namespace {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces a sanitizer by macro, Clang through __has_feature. That question sits in a nested
// #if because a preprocessor without __has_feature could not parse it in the same condition as the
// defined() test.
constexpr bool SOB_SANITIZADOR = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SOB_SANITIZADOR = true;
#else
constexpr bool SOB_SANITIZADOR = false;
#endif
#else
constexpr bool SOB_SANITIZADOR = false;
#endif
}  // namespace

bool sob_sanitizador() { return SOB_SANITIZADOR; }

#ifndef _WIN32
namespace {

// Runs f in a forked child after preparar; answers its exit code (-1 when it died) and its usage.
int executar_em_filho(const std::function<void()>& preparar, const std::function<int()>& f, rusage* uso) {
    // The child works on a copy of memory: variables f changes through its captures stay as they
    // were in the parent. Results come back only as the exit code or in files.
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        preparar();
        int codigo = 99;
        try {
            codigo = f();
        } catch (...) {
            // An exception must not leave this block, or the child would run on into the caller's
            // test as a second copy. It is reported as 98, a code f should not use itself.
            codigo = 98;
        }
        // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
        // whose pending output would otherwise appear twice.
        _exit(codigo);
    }
    int estado = 0;
    rusage ignorado{};
    // wait4 gives the usage of this child alone, not a maximum over all children so far. A child
    // ended by a signal fails WIFEXITED and becomes -1.
    if (wait4(pid, &estado, 0, uso != nullptr ? uso : &ignorado) != pid || !WIFEXITED(estado)) return -1;
    // An exit status keeps 8 bits: a result of 256 comes back as 0, and -1 as 255.
    return WEXITSTATUS(estado);
}

}  // namespace

int executar_com_limite_de_arquivo(std::size_t limite_bytes, const std::function<int()>& f) {
    const auto preparar = [limite_bytes] {
        // By default this signal kills the process at the limit. Ignored, it lets the write fail
        // with an error that f can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite{static_cast<rlim_t>(limite_bytes), static_cast<rlim_t>(limite_bytes)};
        setrlimit(RLIMIT_FSIZE, &limite);
    };
    return executar_em_filho(preparar, f, nullptr);
}

#ifdef __linux__
int executar_em_disco_cheio(const std::filesystem::path& pasta, std::size_t bytes, const std::function<int()>& f) {
    const auto preparar = [&] {
        const std::string opcoes = "size=" + std::to_string(bytes);
        // The order matters: first a mount namespace of the child's own, then its mounts made
        // private, and only then the tmpfs. Without the private step the new mount could spread to
        // the rest of the system where "/" is shared.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", pasta.c_str(), "tmpfs", 0, opcoes.c_str()) != 0) {
            // Ends the child before f runs. The parent sees an ordinary exit code, so f must not
            // return this value for anything else.
            _exit(SEM_DISCO_PROPRIO);
        }
    };
    return executar_em_filho(preparar, f, nullptr);
}
#endif

MedidaFilho medir_em_filho(const std::function<int()>& f, std::size_t limite_virtual) {
    const auto preparar = [limite_virtual] {
        if (limite_virtual > 0 && !SOB_SANITIZADOR) {
            rlimit limite{static_cast<rlim_t>(limite_virtual), static_cast<rlim_t>(limite_virtual)};
            // Allocations past the cap fail, so operator new throws std::bad_alloc; if f does not
            // catch it, the answer is code 98.
            setrlimit(RLIMIT_AS, &limite);
        }
    };
    // Stays zero when the fork fails, so codigo is then -1 and pico 0.
    rusage uso{};
    MedidaFilho m;
    m.codigo = executar_em_filho(preparar, f, &uso);
    // 2048 kilobytes become 2097152 bytes. The peak also counts memory the child got from the test
    // process at the fork, not just what f allocates.
    m.pico = static_cast<long long>(uso.ru_maxrss) * 1024;  // kilobytes on Linux
    return m;
}

long long pico_de_memoria_em_filho(const std::function<int()>& f, std::size_t limite_virtual) {
    const MedidaFilho m = medir_em_filho(f, limite_virtual);
    return m.codigo == 0 ? m.pico : -1;
}
#endif

std::string ler_arquivo(const std::filesystem::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("não abriu " + utf8_caminho(caminho));
    std::ostringstream ss;
    // An empty file sets the fail bit on ss here, as nothing was inserted; str() still gives "",
    // so that is not an error.
    ss << f.rdbuf();
    return ss.str();
}

std::string ler_dados_teste(const std::string& relativo) {
    const char* pasta = std::getenv("ARBENTA_TEST_DATA");
    // A variable that is set but empty counts as unset.
    const std::filesystem::path base = pasta && *pasta ? std::filesystem::path(pasta) : std::filesystem::path(ARBENTA_DADOS_TESTE);
    return ler_arquivo(base / std::filesystem::u8path(relativo));
}

void escrever_arquivo(const std::filesystem::path& caminho, const std::string& bytes) {
    if (caminho.has_parent_path()) std::filesystem::create_directories(caminho.parent_path());
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers opening and writing: a file that did not open leaves the stream failed, and
    // write then does nothing.
    if (!f) throw std::runtime_error("não escreveu " + utf8_caminho(caminho));
}

std::string com_separador_da_plataforma(std::string texto) {
    const char separador = static_cast<char>(std::filesystem::path::preferred_separator);
    std::replace(texto.begin(), texto.end(), '/', separador);
    return texto;
}

std::vector<std::string> nomes_na_pasta(const std::filesystem::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) nomes.push_back(nome_arquivo_utf8(e.path()));
    // The iterator's order is unspecified. Sorting is by bytes, so "B" comes before "a".
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

#ifdef _WIN32
namespace {

// Under Wine the tests' helper programs of this Debian machine (poppler's tools, python3) stand
// in for Windows ones that are not there: ntdll's __wine_unix_spawnvp starts a Unix program and
// waits for it. Its output, exit code and input pass through files.
using SpawnUnix = long(__cdecl*)(char* const*, int);
using UnixDeDos = char*(__cdecl*)(const wchar_t*);

// Looked up once and kept. Null on real Windows, where ntdll has no such export; programa_unix
// uses that to tell that Wine is not there.
SpawnUnix spawn_unix() {
    static const auto f = reinterpret_cast<SpawnUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    return f;
}

// The Unix path of a Windows path (Wine's kernel32), "" when there is none.
std::string caminho_unix(const std::filesystem::path& p) {
    static const auto f = reinterpret_cast<UnixDeDos>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!f) return {};
    char* u = f(std::filesystem::absolute(p).c_str());
    if (!u) return {};
    std::string r(u);
    // Wine allocates the string on the process heap, so it is copied first and then released
    // there.
    HeapFree(GetProcessHeap(), 0, u);
    return r;
}

// The Unix program behind a name ("pdftotext", "/usr/bin/python3"), "" when not under Wine or
// not installed.
std::string programa_unix(const std::string& programa) {
    if (!spawn_unix()) return {};
    const std::string p = programa.rfind('/', 0) == 0 ? programa : "/usr/bin/" + programa;
    // Wine maps Z: to the Unix root by default, so "/usr/bin/python3" is looked for as
    // "Z:/usr/bin/python3".
    return std::filesystem::exists(caminho_utf8("Z:" + p)) ? p : std::string();
}

bool caminho_windows_absoluto(const std::string& a) {
    // "C:/a" and "C:\a" pass; "C:" and "C:a" do not. The size test keeps the indexes in range, and
    // the cast is needed because isalpha is undefined for negative values.
    return a.size() > 2 && std::isalpha(static_cast<unsigned char>(a[0])) && a[1] == ':' && (a[2] == '/' || a[2] == '\\');
}

ResultadoComando executar_unix(const std::string& programa, const std::vector<std::string>& argumentos,
                               const std::string& entrada) {
    PastaTemporaria pasta;
    escrever_arquivo(pasta / "entrada", entrada);
    // The script takes three file paths, and shift 3 leaves the program and its arguments in "$@",
    // quoted so that blanks in them survive. The exit code is written last, so the file "codigo"
    // exists only once the program has ended.
    std::vector<std::string> argv = {"/bin/sh", "-c", "e=$1; s=$2; c=$3; shift 3; \"$@\" <\"$e\" >\"$s\"; echo $? >\"$c\"",
                                     "sh", caminho_unix(pasta / "entrada"), caminho_unix(pasta / "saida"),
                                     caminho_unix(pasta / "codigo"), programa};
    // Only an argument that is a Windows path as a whole is converted; "--saida=C:\x" goes through
    // unchanged.
    for (const std::string& a : argumentos) argv.push_back(caminho_windows_absoluto(a) ? caminho_unix(caminho_utf8(a)) : a);
    std::vector<char*> ponteiros;
    // Taken only once argv is complete: a later push_back could move the strings and leave these
    // pointers dangling.
    for (std::string& a : argv) ponteiros.push_back(a.data());
    ponteiros.push_back(nullptr);
    ResultadoComando r;
    if (spawn_unix()(ponteiros.data(), 1) != 0 || !std::filesystem::exists(pasta / "codigo")) return r;
    r.codigo = std::stoi(ler_arquivo(pasta / "codigo"));
    r.saida = ler_arquivo(pasta / "saida");
    return r;
}

}  // namespace
#endif

ResultadoComando executar(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::string& entrada) {
#ifdef _WIN32
    // A program found on the Windows side wins; the Unix one is the second choice.
    if (QStandardPaths::findExecutable(QString::fromStdString(programa)).isEmpty()) {
        if (const std::string unix = programa_unix(programa); !unix.empty()) return executar_unix(unix, argumentos, entrada);
    }
#endif
    QProcess p;
    QStringList args;
    for (const auto& a : argumentos) args << QString::fromStdString(a);
    p.start(QString::fromStdString(programa), args);
    ResultadoComando r;
    if (!p.waitForStarted(10000)) return r;
    if (!entrada.empty()) p.write(entrada.data(), static_cast<qint64>(entrada.size()));
    // Tells the program that its input has ended, after the data written above is delivered.
    // Without it, one that reads to the end of its input would wait until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // exitCode means something only after a normal exit, so a crash is answered as -1.
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = p.readAllStandardOutput().toStdString();
    return r;
}

bool criar_link_pasta(const std::filesystem::path& alvo, const std::filesystem::path& link) {
#ifdef _WIN32
    // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE (developer mode) is 0x2. Wine answers success
    // and makes nothing: the link counts only once it is there.
    if (!CreateSymbolicLinkW(link.c_str(), alvo.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2)) return false;
    const DWORD atributos = GetFileAttributesW(link.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the flag test by itself, so it is
    // ruled out first.
    return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    // On this side a link that cannot be made is a thrown filesystem_error, not a false.
    std::filesystem::create_directory_symlink(alvo, link);
    return true;
#endif
}

bool programa_existe(const std::string& programa) {
#ifdef _WIN32
    if (!programa_unix(programa).empty()) return true;
#endif
    return !QStandardPaths::findExecutable(QString::fromStdString(programa)).isEmpty();
}

// trecho must not be empty: an empty text is found in every command line, and
// encerrar_processos_com would then signal all those processes.
std::vector<long> processos_com(const std::string& trecho) {
    std::vector<long> r;
#ifdef __linux__
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string nome = e.path().filename().string();
        if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
        // The arguments here are separated by NUL bytes, so a text spanning two of them with a
        // blank is not found. A process that has ended meanwhile reads as empty and is passed
        // over.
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

std::string python_com_cryptography() {
    for (const std::string candidato : {"/usr/bin/python3", "python3"}) {
        if (!programa_existe(candidato)) continue;
        // A Python that lacks the package exits with another code, and one that cannot start
        // answers -1; both lead to the next candidate.
        if (executar(candidato, {"-c", "import cryptography.fernet"}).codigo == 0) return candidato;
    }
    return {};
}

bool esperar_ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!condicao()) {
        // One more look after the deadline, as the condition may just have come true. With a limit
        // of 50 ms it is tested at about 0, 20, 40 and 60 ms, then a last time.
        if (std::chrono::steady_clock::now() >= fim) return condicao();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int encerrar_processos_com(const std::string& trecho) {
    int n = 0;
#ifdef __linux__
    for (long pid : processos_com(trecho)) {
        // Counts signals delivered: a process already gone, or one we may not signal, is left out.
        // kill does not wait for the end, so a test that needs the processes gone must poll for
        // it.
        if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ++n;
    }
#else
    (void)trecho;
#endif
    return n;
}

void instalar_configuracoes_inuteis() {
    // Works on a copy, so settings not named below keep their present values, and the new set is
    // installed in one call at the end.
    Configuracoes c = *configuracoes();
    for (const auto& [papel, host] : hosts_padrao()) c.hosts[papel] = "127.0.0.1:7";
    c.navegador_chrome = "/nao/existe/chromium";
    c.navegador_chromedriver = "/nao/existe/chromedriver";
    c.legado_raiz = "/nao/existe/raiz";
    definir_configuracoes(c);
}

}  // namespace arbenta::teste
