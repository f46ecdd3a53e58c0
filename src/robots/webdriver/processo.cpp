#include "robots/webdriver/processo.h"

#include "core/caminhos.h"
#include "platform/processos.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cwchar>
#include <cwctype>
#else
#include <arpa/inet.h>
#include <fcntl.h>

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves this declaration to the program; the child gets this process's environment through
// it.
extern char** environ;
#endif

namespace arbenta::robots {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {
// One argument quoted by the rules CommandLineToArgvW reads back.
std::wstring citar_argumento(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
    std::wstring r = L"\"";
    for (size_t i = 0;; ++i) {
        size_t barras = 0;
        while (i < a.size() && a[i] == L'\\') {
            ++barras;
            ++i;
        }
        if (i == a.size()) {
            r.append(barras * 2, L'\\');
            break;
        }
        if (a[i] == L'"') {
            r.append(barras * 2 + 1, L'\\');
        } else {
            r.append(barras, L'\\');
        }
        r += a[i];
    }
    return r + L"\"";
}

std::wstring maiusculas_w(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(towupper(c));
    return s;
}

// This process's environment with the variables given set: "NAME=value" strings, sorted by
// name without regard to case as Windows keeps them, each ended by a NUL, and a NUL at the end.
std::vector<wchar_t> bloco_ambiente(const VariaveisAmbiente& ambiente) {
    std::vector<std::pair<std::wstring, std::wstring>> variaveis;  // upper-cased name, "NAME=value"
    if (wchar_t* atual = GetEnvironmentStringsW()) {
        for (const wchar_t* p = atual; *p; p += wcslen(p) + 1) {
            const std::wstring entrada = p;
            // Names of the drives' current folders start with "=": kept as they are.
            const auto igual = entrada.find(L'=', 1);
            variaveis.emplace_back(maiusculas_w(entrada.substr(0, igual)), entrada);
        }
        FreeEnvironmentStringsW(atual);
    }
    for (const auto& [nome, valor] : ambiente) {
        const std::wstring n = caminho_utf8(nome).wstring();
        const std::wstring chave = maiusculas_w(n);
        std::erase_if(variaveis, [&](const auto& v) { return v.first == chave; });
        variaveis.emplace_back(chave, n + L"=" + caminho_utf8(valor).wstring());
    }
    std::stable_sort(variaveis.begin(), variaveis.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<wchar_t> bloco;
    for (const auto& v : variaveis) {
        bloco.insert(bloco.end(), v.second.begin(), v.second.end());
        bloco.push_back(L'\0');
    }
    bloco.push_back(L'\0');
    return bloco;
}
}  // namespace

ProcessoGrupo::ProcessoGrupo(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                             bool manter_filhos, const VariaveisAmbiente& ambiente)
    : manter_filhos_(manter_filhos) {
    const std::vector<wchar_t> bloco = bloco_ambiente(ambiente);
    std::wstring linha = citar_argumento(programa.wstring());
    for (const auto& a : argumentos) linha += L" " + citar_argumento(caminho_utf8(a).wstring());
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) throw std::runtime_error("não foi possível criar o grupo de processos");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limite{};
    if (!manter_filhos) {
        // Closing our handle (also when the program ends abruptly) ends every process of the job.
        limite.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    } else {
        limite.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    }
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limite, sizeof(limite));

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::vector<wchar_t> buffer(linha.begin(), linha.end());
    buffer.push_back(L'\0');
    const BOOL ok = CreateProcessW(programa.wstring().c_str(), buffer.data(), nullptr, nullptr, FALSE,
                                   CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                                   const_cast<wchar_t*>(bloco.data()), nullptr, &si, &pi);
    if (!ok) {
        CloseHandle(job);
        throw std::runtime_error("não foi possível iniciar " + caminho_exibido(programa));
    }
    if (!AssignProcessToJobObject(job, pi.hProcess)) {
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        CloseHandle(job);
        throw std::runtime_error("não foi possível colocar o driver em seu grupo de processos");
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    job_ = job;
    processo_ = pi.hProcess;
    pid_ = static_cast<long>(pi.dwProcessId);
}

void ProcessoGrupo::encerrar_grupo() {
    if (encerrado_) return;
    encerrado_ = true;
    if (job_) {
        TerminateJobObject(static_cast<HANDLE>(job_), 1);
        CloseHandle(static_cast<HANDLE>(job_));
        job_ = nullptr;
    }
    if (processo_) {
        // Termination is asynchronous, so this gives the program up to two seconds to be really
        // gone.
        WaitForSingleObject(static_cast<HANDLE>(processo_), 2000);
        CloseHandle(static_cast<HANDLE>(processo_));
        processo_ = nullptr;
    }
}

void ProcessoGrupo::soltar() {
    if (encerrado_) return;
    encerrado_ = true;
    // The program is ended through its own handle first; what happens to the rest of the job
    // depends on manter_filhos_.
    if (processo_) {
        TerminateProcess(static_cast<HANDLE>(processo_), 1);
        WaitForSingleObject(static_cast<HANDLE>(processo_), 2000);
        CloseHandle(static_cast<HANDLE>(processo_));
        processo_ = nullptr;
    }
    if (job_) {
        // Without KILL_ON_JOB_CLOSE the browser outlives the handle.
        if (!manter_filhos_) TerminateJobObject(static_cast<HANDLE>(job_), 1);
        CloseHandle(static_cast<HANDLE>(job_));
        job_ = nullptr;
    }
}

bool ProcessoGrupo::em_execucao() {
    if (encerrado_ || !processo_) return false;
    // A zero wait only polls: the handle is signalled once the program has ended, so a time-out
    // means it still runs.
    return WaitForSingleObject(static_cast<HANDLE>(processo_), 0) == WAIT_TIMEOUT;
}

int porta_livre_local() {
    // Winsock must be started before the first socket call; the static initialiser does it once,
    // even with several threads.
    static const int iniciado = [] {
        WSADATA d;
        return WSAStartup(MAKEWORD(2, 2), &d);
    }();
    (void)iniciado;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) throw std::runtime_error("sem socket para escolher a porta do driver");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then reads the choice back into the same
    // structure.
    a.sin_port = 0;
    int tam = sizeof(a);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &tam) != 0) {
        closesocket(s);
        throw std::runtime_error("nenhuma porta livre para o driver");
    }
    const int porta = ntohs(a.sin_port);
    // The port must be released before the driver can bind it, so start the driver soon after this
    // call.
    closesocket(s);
    return porta;
}

bool executando_como_root() { return false; }

#else

ProcessoGrupo::ProcessoGrupo(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                             bool manter_filhos, const VariaveisAmbiente& ambiente)
    : manter_filhos_(manter_filhos) {
    // This process's environment, the variables given replaced.
    std::vector<std::string> variaveis;
    for (char** e = environ; *e; ++e) {
        const std::string entrada = *e;
        const std::string nome = entrada.substr(0, entrada.find('='));
        if (std::none_of(ambiente.begin(), ambiente.end(), [&](const auto& v) { return v.first == nome; })) {
            variaveis.push_back(entrada);
        }
    }
    for (const auto& [nome, valor] : ambiente) variaveis.push_back(nome + "=" + valor);
    std::vector<char*> envp;
    for (auto& v : variaveis) envp.push_back(v.data());
    envp.push_back(nullptr);

    const std::string exe = programa.string();
    std::vector<std::string> copia;
    copia.push_back(exe);
    for (const auto& a : argumentos) copia.push_back(a);
    std::vector<char*> argv;
    for (auto& a : copia) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&atributos, 0);  // its own group, led by itself
    sigset_t vazio;
    sigemptyset(&vazio);
    posix_spawnattr_setsigmask(&atributos, &vazio);
    sigset_t padrao;
    sigemptyset(&padrao);
    sigaddset(&padrao, SIGPIPE);
    sigaddset(&padrao, SIGTERM);
    sigaddset(&padrao, SIGINT);
    posix_spawnattr_setsigdefault(&atributos, &padrao);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &acoes, &atributos, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atributos);
    if (rc != 0) throw std::runtime_error("não foi possível iniciar " + exe);
    pid_ = pid;
}

namespace {
// The process groups, other than the program's own, that its direct children lead or belong
// to. chromedriver starts a browser that may outlive it (detach) in a group of its own.
std::vector<pid_t> grupos_dos_filhos(pid_t pai) {
    std::vector<pid_t> r;
    for (const auto& p : plataforma::listar_processos()) {
        if (p.pai != pai) continue;
        const auto g = static_cast<pid_t>(p.grupo);
        // These tests guard the later kill(-g): -1 would signal every process we may signal, 0 our
        // own group. A group shared by several children is listed once.
        if (g > 1 && g != pai && g != getpgrp() && std::find(r.begin(), r.end(), g) == r.end()) r.push_back(g);
    }
    return r;
}

// Reaps the program, waiting at most about two seconds.
void colher(long pid) {
    // 200 polls of 10 ms make the two seconds.
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        const pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
        if (r != 0) return;  // reaped, or not our child any more
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
}  // namespace

void ProcessoGrupo::encerrar_grupo() {
    if (encerrado_ || pid_ <= 0) return;
    encerrado_ = true;
    // Noted while the program still runs: once it is gone its children belong to init.
    const auto outros = grupos_dos_filhos(static_cast<pid_t>(pid_));
    // A negative number addresses a whole group; pid_ is also the group's number because the child
    // was made its leader.
    kill(-static_cast<pid_t>(pid_), SIGKILL);
    for (const pid_t g : outros) kill(-g, SIGKILL);
    colher(pid_);
}

void ProcessoGrupo::soltar() {
    if (encerrado_ || pid_ <= 0) return;
    encerrado_ = true;
    if (manter_filhos_) {
        // Only the program is signalled, so a browser in the same group keeps running.
        kill(static_cast<pid_t>(pid_), SIGTERM);
    } else {
        kill(-static_cast<pid_t>(pid_), SIGKILL);
    }
    colher(pid_);
}

bool ProcessoGrupo::em_execucao() {
    if (encerrado_ || pid_ <= 0) return false;
    int status = 0;
    // Zero means still running. The first call after the exit reaps the program and later ones get
    // -1; both answer false.
    return waitpid(static_cast<pid_t>(pid_), &status, WNOHANG) == 0;
}

int porta_livre_local() {
    // Close-on-exec keeps the socket out of a program that another thread starts meanwhile.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) throw std::runtime_error("sem socket para escolher a porta do driver");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t tam = sizeof(a);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &tam) != 0) {
        close(s);
        throw std::runtime_error("nenhuma porta livre para o driver");
    }
    const int porta = ntohs(a.sin_port);
    close(s);
    return porta;
}

bool executando_como_root() { return geteuid() == 0; }

#endif

ProcessoGrupo::~ProcessoGrupo() {
    if (!encerrado_) encerrar_grupo();
}

std::string saida_de_programa(const std::filesystem::path& programa, const std::vector<std::string>& argumentos,
                              int tempo_ms) {
    QProcess p;
    QStringList args;
    for (const auto& a : argumentos) args << QString::fromStdString(a);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QString::fromStdString(utf8_caminho(programa)), args);
    if (!p.waitForStarted(tempo_ms)) return {};
    // A program that reads its input sees the end of it instead of waiting until the time-out.
    p.closeWriteChannel();
    // The limit applies to the start and to the run separately: with 15000 a call can last about
    // 31 seconds, counting the second after the kill.
    if (!p.waitForFinished(tempo_ms)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return p.readAllStandardOutput().toStdString();
}

}  // namespace arbenta::robots
