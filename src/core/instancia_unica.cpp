#include "core/instancia_unica.h"

#include "core/caminhos.h"

#include <QLockFile>
#include <QString>

namespace arbenta {

InstanciaUnica::InstanciaUnica(const std::filesystem::path& arquivo_trava)
    : trava_(std::make_unique<QLockFile>(QString::fromStdString(utf8_caminho(arquivo_trava)))) {
    // Never stale by age: the program runs for days. A lock whose program is gone is still
    // recognised by its process id.
    trava_->setStaleLockTime(0);
}

InstanciaUnica::~InstanciaUnica() = default;

InstanciaUnica::Resultado InstanciaUnica::adquirir() {
    if (trava_->tryLock(0)) return Resultado::Adquirida;
    return trava_->error() == QLockFile::LockFailedError ? Resultado::EmUso : Resultado::Falhou;
}

void InstanciaUnica::liberar() { trava_->unlock(); }

}  // namespace arbenta
