#include "core/instancia_unica.h"

#include "core/caminhos.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QString>
#include <QSysInfo>

namespace arbenta {

namespace {

// QLockFile writes its lines (process id, program, host, and more) in one call: a file without
// the first three whole lines was cut while it was written, and names nothing for sure.
bool trava_completa(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(4096).count('\n') >= 3;
}

}  // namespace

std::string texto_trava_outro_computador(const std::string& host) {
    return std::string(TEXTO_JA_EM_EXECUCAO) + "\nA pasta de dados está em uso por outro computador: " + host +
           "\n\nSe o sistema não está aberto nesse computador, deseja usar esta pasta mesmo assim?";
}

InstanciaUnica::InstanciaUnica(const std::filesystem::path& arquivo_trava)
    : trava_(std::make_unique<QLockFile>(QString::fromStdString(utf8_caminho(arquivo_trava)))) {
    // Never stale by age: the program runs for days. A lock whose program is gone is still
    // recognised by its process id.
    trava_->setStaleLockTime(0);
}

InstanciaUnica::~InstanciaUnica() = default;

InstanciaUnica::Resultado InstanciaUnica::tomar() {
    // The removal fails while a program holds the file (a native lock, taken before its
    // contents are written), so a lock being written right now is never taken.
    trava_->removeStaleLockFile();
    if (trava_->tryLock(0)) return Resultado::Adquirida;
    if (trava_->error() != QLockFile::LockFailedError) return Resultado::Falhou;
    // Neither removed nor readable: not a lock that this program wrote.
    QFile arquivo(trava_->fileName());
    if (arquivo.exists() && !arquivo.open(QIODevice::ReadOnly)) return Resultado::Falhou;
    return Resultado::EmUso;
}

InstanciaUnica::Resultado InstanciaUnica::adquirir() {
    host_.clear();
    if (trava_->tryLock(0)) return Resultado::Adquirida;
    if (trava_->error() != QLockFile::LockFailedError) return Resultado::Falhou;
    // QLockFile has already taken over a lock of a program of this computer that is gone. What
    // it leaves in place: a lock it cannot read, one of another computer, and one that names
    // this very process (a process id reused after a restart).
    qint64 pid = 0;
    QString host;
    QString aplicacao;
    if (!trava_completa(trava_->fileName()) || !trava_->getLockInfo(&pid, &host, &aplicacao)) return tomar();
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        host_ = host.toStdString();
        return Resultado::OutroComputador;
    }
    if (pid == QCoreApplication::applicationPid()) return tomar();
    return Resultado::EmUso;
}

InstanciaUnica::Resultado InstanciaUnica::assumir() {
    const Resultado r = tomar();
    if (r == Resultado::Adquirida) host_.clear();
    return r;
}

void InstanciaUnica::liberar() { trava_->unlock(); }

}  // namespace arbenta
