#include "core/erro_sistema.h"

#include <cerrno>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// ERROR_DISK_QUOTA_EXCEEDED, which not every SDK's headers name.
constexpr int COTA_EXCEDIDA = 1295;
#endif

namespace arbenta {

namespace {

const char* texto_errno(int erro) {
    switch (erro) {
        case ENOSPC: return "o disco está cheio";
#ifdef EDQUOT
        case EDQUOT: return "o espaço em disco reservado ao usuário acabou";
#endif
        case EFBIG: return "o arquivo passou do tamanho máximo permitido";
        case EACCES:
        case EPERM: return "acesso negado";
        case EROFS: return "o disco só permite leitura";
        case ENOENT: return "o arquivo ou a pasta não existe";
        case ENOTDIR: return "uma parte do caminho não é uma pasta";
        case EISDIR: return "o caminho é uma pasta";
        case EEXIST: return "o arquivo já existe";
        case ENAMETOOLONG: return "o nome do arquivo é longo demais";
        case EMFILE:
        case ENFILE: return "arquivos abertos demais";
        case EIO: return "erro de leitura ou gravação no disco";
        case EBUSY:
#ifdef ETXTBSY
        case ETXTBSY:
#endif
            return "o arquivo está em uso";
        case EXDEV: return "o destino está em outro disco";
        case ENOMEM: return "memória insuficiente";
        default: return nullptr;
    }
}

}  // namespace

std::string motivo_erro(int erro) {
    if (const char* t = texto_errno(erro)) return t;
    return "erro do sistema " + std::to_string(erro) + " (" + std::generic_category().message(erro) + ")";
}

std::string motivo_erro(const std::error_code& erro) {
#ifdef _WIN32
    if (erro.category() == std::system_category()) {
        switch (erro.value()) {
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL: return "o disco está cheio";
            case COTA_EXCEDIDA: return "o espaço em disco reservado ao usuário acabou";
            case ERROR_ACCESS_DENIED: return "acesso negado";
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION: return "o arquivo está em uso por outro programa";
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND: return "o arquivo ou a pasta não existe";
            case ERROR_WRITE_PROTECT: return "o disco só permite leitura";
            case ERROR_FILE_EXISTS:
            case ERROR_ALREADY_EXISTS: return "o arquivo já existe";
            default:
                // Windows words its own messages in the system's language.
                return erro.message() + " (erro " + std::to_string(erro.value()) + ")";
        }
    }
#endif
    return motivo_erro(erro.value());
}

}  // namespace arbenta
