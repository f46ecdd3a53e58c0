/*
 * Derives the program's folders and files from one base folder, worked out again on each call. The
 * base is the environment variable if set, else the folder given to definir_base_dir, else the
 * current directory. A path obtained before definir_base_dir may therefore differ from one
 * obtained later, so the base has to be set first.
 */
#include "core/config.h"

#include "core/caminhos.h"
#include "core/configuracoes.h"

#include <cstdlib>
#include <mutex>

namespace arbenta::config {

namespace {
std::mutex g_mutex;
std::filesystem::path g_base;

std::filesystem::path base_do_ambiente() {
#ifdef _WIN32
    // The wide variant keeps characters outside the ANSI code page; an empty variable counts as
    // unset.
    if (const wchar_t* v = _wgetenv(L"ARBENTA_BASE_DIR"); v && *v) return std::filesystem::path(v);
#else
    if (const char* v = std::getenv("ARBENTA_BASE_DIR"); v && *v) return caminho_utf8(v);
#endif
    return {};
}
}  // namespace

void definir_base_dir(const std::filesystem::path& pasta) {
    std::lock_guard lock(g_mutex);
    g_base = pasta;
}

std::filesystem::path BASE_DIR() {
    auto env = base_do_ambiente();
    // A relative value is resolved against the working directory at the time of the call.
    if (!env.empty()) return std::filesystem::absolute(env);
    std::lock_guard lock(g_mutex);
    // An empty path means that no base was set.
    if (!g_base.empty()) return g_base;
    return std::filesystem::current_path();
}

std::filesystem::path CONFIG_DIR() { return BASE_DIR() / "Config"; }
std::filesystem::path FILE_EMPRESAS() { return CONFIG_DIR() / "empresas.enc"; }
std::filesystem::path FILE_CONFIGURACOES() { return CONFIG_DIR() / "arbenta.ini"; }
std::filesystem::path FILE_TRAVA() { return CONFIG_DIR() / "arbenta.lock"; }
std::filesystem::path BACKUP_DIR() { return CONFIG_DIR() / "backups_auto"; }
std::filesystem::path DOWNLOAD_ROOT() { return BASE_DIR() / "Downloads"; }
std::filesystem::path TEMP_DIR() { return DOWNLOAD_ROOT() / "Temp"; }
std::filesystem::path CERTIDAO_DIR() { return DOWNLOAD_ROOT() / "Certidoes"; }
std::filesystem::path EMITENTE_DIR() { return DOWNLOAD_ROOT() / "Emitente"; }
// The accented name goes through caminho_utf8 because Windows would read a narrow literal in its
// own code page.
std::filesystem::path DESTINATARIO_DIR() { return DOWNLOAD_ROOT() / caminho_utf8("Destinatário"); }
std::filesystem::path DAE_DIR() { return DOWNLOAD_ROOT() / "DAE"; }
std::filesystem::path BACKUPS_MANUAIS_DIR() { return BASE_DIR() / "Backups"; }
// Follows the installed settings; before definir_configuracoes runs this is the default root.
std::filesystem::path CAMINHO_LEGADO() { return configuracoes()->legado_raiz; }
std::filesystem::path CAMINHO_LEGADO_CONFIG() { return CAMINHO_LEGADO() / "Config"; }

void criar_diretorios() {
    for (const auto& p : {CONFIG_DIR(), BACKUP_DIR(), DOWNLOAD_ROOT(), CERTIDAO_DIR(), EMITENTE_DIR(),
                          DESTINATARIO_DIR(), DAE_DIR()}) {
        std::filesystem::create_directories(p);
    }
}

}  // namespace arbenta::config
