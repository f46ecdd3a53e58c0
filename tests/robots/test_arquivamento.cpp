// Filing a captured download: never over an existing file.
#include "robots/arquivamento.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace arbenta::robots {
namespace {

namespace fs = std::filesystem;

TEST(Arquivamento, FilingNeverReplacesAnExistingFile) {
    teste::PastaTemporaria pasta;
    teste::escrever_arquivo(pasta / "novo.csv", "novo");
    teste::escrever_arquivo(pasta / "NFe_1_202505_101010.csv", "antigo");
    // The target name is taken, so the move must throw and change neither side: the old file keeps
    // "antigo" and the source still holds "novo" for another try.
    EXPECT_THROW(mover_sem_substituir(pasta / "novo.csv", pasta / "NFe_1_202505_101010.csv"), std::runtime_error);
    EXPECT_EQ(teste::ler_arquivo(pasta / "NFe_1_202505_101010.csv"), "antigo");
    EXPECT_EQ(teste::ler_arquivo(pasta / "novo.csv"), "novo");
    // The same source goes to a free name; that it is gone afterwards shows a move, not a copy.
    mover_sem_substituir(pasta / "novo.csv", pasta / "NFe_1_202505_101011.csv");
    EXPECT_EQ(teste::ler_arquivo(pasta / "NFe_1_202505_101011.csv"), "novo");
    EXPECT_FALSE(fs::exists(pasta / "novo.csv"));
}

}  // namespace
}  // namespace arbenta::robots
