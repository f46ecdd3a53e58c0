#pragma once
// The application's folders. BASE_DIR is the executable's folder, or the folder named by
// the environment variable ARBENTA_BASE_DIR when it is set (development runs and tests).
#include <filesystem>

namespace arbenta::config {

std::filesystem::path BASE_DIR();
std::filesystem::path CONFIG_DIR();         // BASE_DIR/Config
std::filesystem::path FILE_EMPRESAS();      // CONFIG_DIR/empresas.enc
std::filesystem::path FILE_CONFIGURACOES(); // CONFIG_DIR/arbenta.ini
std::filesystem::path FILE_TRAVA();         // CONFIG_DIR/arbenta.lock (one program per data folder)
std::filesystem::path BACKUP_DIR();         // CONFIG_DIR/backups_auto
std::filesystem::path DOWNLOAD_ROOT();      // BASE_DIR/Downloads
std::filesystem::path TEMP_DIR();           // DOWNLOAD_ROOT/Temp (created on demand)
std::filesystem::path CERTIDAO_DIR();       // DOWNLOAD_ROOT/Certidoes
std::filesystem::path EMITENTE_DIR();       // DOWNLOAD_ROOT/Emitente
std::filesystem::path DESTINATARIO_DIR();   // DOWNLOAD_ROOT/Destinatário
std::filesystem::path DAE_DIR();            // DOWNLOAD_ROOT/DAE
std::filesystem::path BACKUPS_MANUAIS_DIR();// BASE_DIR/Backups (backup tab)
// The fixed root of a previous installation ([legacy] root setting).
std::filesystem::path CAMINHO_LEGADO();
std::filesystem::path CAMINHO_LEGADO_CONFIG();

// Sets BASE_DIR explicitly (start-up passes the executable's folder; tests a temporary one).
// ARBENTA_BASE_DIR, when set, still wins.
void definir_base_dir(const std::filesystem::path& pasta);

// Creates CONFIG_DIR, BACKUP_DIR, DOWNLOAD_ROOT, CERTIDAO_DIR, EMITENTE_DIR, DESTINATARIO_DIR
// and DAE_DIR, in that order, with missing parents. Throws std::filesystem::filesystem_error.
void criar_diretorios();

}  // namespace arbenta::config
