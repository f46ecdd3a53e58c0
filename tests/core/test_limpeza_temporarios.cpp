// The start's sweep of temporary files: the folders this program writes, and no other.
#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/limpeza_temporarios.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace arbenta;
namespace fs = std::filesystem;

namespace {

// Leaves a partial file dated 30 hours back. That age must stay above the limit from which the
// sweep removes files, or the test proves nothing.
fs::path temporario_antigo(const fs::path& pasta) {
    fs::create_directories(pasta);
    const fs::path p = pasta / ".relatorio.pdf.0123ABCD.tmp";
    teste::escrever_arquivo(p, "parte");
    // Has to follow the write, which sets the time to now.
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(30));
    return p;
}

}  // namespace

TEST(LimpezaTemporarios, PastasDoSistemaENenhumaOutra) {
    teste::PastaTemporaria base;
    teste::PastaTemporaria legado;
    // The folders asked for below depend on this base and on the settings, so both come first.
    config::definir_base_dir(base.caminho());
    Configuracoes c;
    c.legado_raiz = legado.caminho();
    definir_configuracoes(c);
    config::criar_diretorios();
    fs::create_directories(config::BACKUPS_MANUAIS_DIR());

    const fs::path relatorios = legado / "Downloads" / "Destinatário" / "2025" / "03";
    const std::vector<fs::path> varridas = {
        temporario_antigo(config::CONFIG_DIR()),
        temporario_antigo(config::BACKUP_DIR()),
        temporario_antigo(config::BACKUPS_MANUAIS_DIR()),
        temporario_antigo(relatorios / "Consultas_MDFe" / "12345678000190 - ACME"),
        temporario_antigo(relatorios / "Consultas_CTe" / "12345678000190"),
    };
    // Near misses: a file directly in Consultas_MDFe instead of in a folder below it, a month that
    // is not a number, and a folder of another name.
    const std::vector<fs::path> intocadas = {
        temporario_antigo(config::DOWNLOAD_ROOT()),
        temporario_antigo(config::DAE_DIR()),
        temporario_antigo(relatorios / "Consultas_MDFe"),
        temporario_antigo(legado / "Downloads" / "Destinatário" / "2025" / "março" / "Consultas_MDFe" / "x"),
        temporario_antigo(relatorios / "Outros" / "x"),
    };
    EXPECT_EQ(remover_temporarios_antigos_das_pastas(), varridas.size());
    for (const auto& p : varridas) EXPECT_FALSE(fs::exists(p)) << utf8_caminho(p);
    for (const auto& p : intocadas) EXPECT_TRUE(fs::exists(p)) << utf8_caminho(p);
    // The settings are global and would still name a folder that is deleted when the test ends.
    definir_configuracoes(Configuracoes{});
}
