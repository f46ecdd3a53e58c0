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
#endif

namespace arbenta::plataforma {

namespace {

#ifdef _WIN32
class GerenciadorWindows : public GerenciadorArquivos {
public:
    bool abrir_pasta(const std::filesystem::path& pasta) override {
        const std::wstring p = std::filesystem::absolute(pasta).make_preferred().wstring();
        auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", p.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return r > 32;
    }
    bool mostrar_arquivo(const std::filesystem::path& arquivo) override {
        // explorer.exe takes "/select,<path>" as one argument.
        const QString alvo = QString::fromStdWString(std::filesystem::absolute(arquivo).make_preferred().wstring());
        QProcess p;
        p.setProgram(QStringLiteral("explorer.exe"));
        p.setNativeArguments(QStringLiteral("/select,\"") + alvo + QStringLiteral("\""));
        return p.startDetached();
    }
};
#else
QString nativo(const std::filesystem::path& p) {
    return QString::fromStdString(utf8_caminho(std::filesystem::absolute(p)));
}

class GerenciadorXdg : public GerenciadorArquivos {
public:
    bool abrir_pasta(const std::filesystem::path& pasta) override {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {nativo(pasta)});
    }
    bool mostrar_arquivo(const std::filesystem::path& arquivo) override {
        // A URI, blanks and accents percent-encoded; a comma too, since dbus-send splits arrays at commas.
        QString url = QUrl::fromLocalFile(nativo(arquivo)).toString(QUrl::FullyEncoded);
        url.replace(QLatin1Char(','), QStringLiteral("%2C"));
        const QStringList args = {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.FileManager1"),
                                  QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
                                  QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                                  QStringLiteral("array:string:") + url, QStringLiteral("string:")};
        QProcess p;
        p.start(QStringLiteral("dbus-send"), args);
        if (p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
        return abrir_pasta(arquivo.parent_path());
    }
};
#endif

}  // namespace

std::unique_ptr<GerenciadorArquivos> criar_gerenciador_arquivos() {
#ifdef _WIN32
    return std::make_unique<GerenciadorWindows>();
#else
    return std::make_unique<GerenciadorXdg>();
#endif
}

}  // namespace arbenta::plataforma
