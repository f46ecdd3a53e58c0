#include "platform/gerenciador_arquivos.h"

#include "core/caminhos.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;
#endif

namespace arbenta::plataforma {

namespace {

#ifdef _WIN32

// Why ShellExecute did not open the folder (its result is 32 or less then).
std::string motivo_shell(INT_PTR r) {
    switch (r) {
        case 0: return "o Windows está sem memória para abrir a pasta";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "a pasta não foi encontrada";
        case SE_ERR_ACCESSDENIED: return "acesso negado à pasta";
        case SE_ERR_NOASSOC:
        case SE_ERR_ASSOCINCOMPLETE: return "nenhum programa está associado à abertura de pastas";
        default: return "o Windows não conseguiu abrir a pasta (código " + std::to_string(r) + ")";
    }
}

class GerenciadorWindows : public GerenciadorArquivos {
public:
    std::optional<std::string> abrir_pasta(const std::filesystem::path& pasta) override {
        const std::wstring p = std::filesystem::absolute(pasta).make_preferred().wstring();
        auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", p.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (r > 32) return std::nullopt;
        return motivo_shell(r);
    }
    std::optional<std::string> mostrar_arquivo(const std::filesystem::path& arquivo) override {
        // explorer.exe takes "/select,<path>" as one argument.
        const QString alvo = QString::fromStdWString(std::filesystem::absolute(arquivo).make_preferred().wstring());
        QProcess p;
        p.setProgram(QStringLiteral("explorer.exe"));
        p.setNativeArguments(QStringLiteral("/select,\"") + alvo + QStringLiteral("\""));
        if (p.startDetached()) return std::nullopt;
        return "não foi possível iniciar o Explorer";
    }
};

#else

QString absoluto(const std::filesystem::path& p) {
    return QString::fromStdString(utf8_caminho(std::filesystem::absolute(p)));
}

// What an exit code of xdg-open means (its manual page), for the user.
std::string motivo_xdg(int codigo) {
    const std::string sufixo = " (xdg-open: código " + std::to_string(codigo) + ")";
    switch (codigo) {
        case 1: return "o pedido ao gerenciador de arquivos foi recusado" + sufixo;
        case 2: return "a pasta não foi encontrada" + sufixo;
        case 3: return "nenhum gerenciador de arquivos foi encontrado neste sistema" + sufixo;
        case 4: return "o gerenciador de arquivos não conseguiu abrir a pasta" + sufixo;
        default: return "o gerenciador de arquivos terminou com erro" + sufixo;
    }
}

class GerenciadorXdg : public GerenciadorArquivos {
public:
    GerenciadorXdg(std::filesystem::path programa, std::chrono::milliseconds espera)
        : programa_(std::move(programa)), espera_(espera) {}

    std::optional<std::string> abrir_pasta(const std::filesystem::path& pasta) override {
        const std::string prog = programa_.string();
        const std::string alvo = absoluto(pasta).toStdString();
        std::vector<char*> argv = {const_cast<char*>(prog.c_str()), const_cast<char*>(alvo.c_str()), nullptr};
        // The opener starts with the default signal handling and nothing blocked, whatever this
        // thread has.
        posix_spawnattr_t atributos;
        posix_spawnattr_init(&atributos);
        posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        sigset_t vazio, padrao;
        sigemptyset(&vazio);
        posix_spawnattr_setsigmask(&atributos, &vazio);
        sigemptyset(&padrao);
        sigaddset(&padrao, SIGPIPE);
        sigaddset(&padrao, SIGCHLD);
        posix_spawnattr_setsigdefault(&atributos, &padrao);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, &atributos, argv.data(), environ);
        posix_spawnattr_destroy(&atributos);
        if (rc == ENOENT) return "o xdg-open não está instalado (pacote xdg-utils)";
        if (rc != 0) return "não foi possível executar o xdg-open (" + std::string(std::strerror(rc)) + ")";

        const auto fim = std::chrono::steady_clock::now() + espera_;
        int status = 0;
        while (true) {
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) break;
            if (r < 0 && errno != EINTR) return std::nullopt;  // reaped elsewhere: nothing more to learn
            if (std::chrono::steady_clock::now() >= fim) {
                // The opener runs the file manager in the foreground: it is left to the user, and
                // reaped when it ends.
                std::thread([pid] {
                    int s = 0;
                    while (waitpid(pid, &s, 0) < 0 && errno == EINTR) {
                    }
                }).detach();
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (WIFEXITED(status)) {
            if (WEXITSTATUS(status) == 0) return std::nullopt;
            return motivo_xdg(WEXITSTATUS(status));
        }
        return "o gerenciador de arquivos foi interrompido (xdg-open: sinal " +
               std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) + ")";
    }

    std::optional<std::string> mostrar_arquivo(const std::filesystem::path& arquivo) override {
        // A URI, blanks and accents percent-encoded; a comma too, since dbus-send splits arrays at commas.
        QString url = QUrl::fromLocalFile(absoluto(arquivo)).toString(QUrl::FullyEncoded);
        url.replace(QLatin1Char(','), QStringLiteral("%2C"));
        const QStringList args = {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
                                  QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
                                  QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                                  QStringLiteral("array:string:") + url, QStringLiteral("string:")};
        QProcess p;
        p.start(QStringLiteral("dbus-send"), args);
        if (p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return std::nullopt;
        return abrir_pasta(arquivo.parent_path());
    }

private:
    std::filesystem::path programa_;
    std::chrono::milliseconds espera_;
};

#endif

}  // namespace

std::unique_ptr<GerenciadorArquivos> criar_gerenciador_arquivos() {
#ifdef _WIN32
    return std::make_unique<GerenciadorWindows>();
#else
    return criar_gerenciador_xdg("xdg-open", std::chrono::seconds(3));
#endif
}

#ifndef _WIN32
std::unique_ptr<GerenciadorArquivos> criar_gerenciador_xdg(std::filesystem::path programa,
                                                           std::chrono::milliseconds espera) {
    return std::make_unique<GerenciadorXdg>(std::move(programa), espera);
}
#endif

}  // namespace arbenta::plataforma
