#pragma once
// A workbook of one sheet, written row by row straight into its archive: text cells as inline
// strings (escaped as Excel reads them back), number cells, empty cells left out. The file
// replaces its target only once complete.
#include "core/arquivo_em_gravacao.h"
#include "core/xlsx/escritor_zip.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::xlsx {

class EscritorXlsx {
public:
    // The most rows and columns a sheet holds.
    static constexpr std::uint32_t kMaximoLinhas = 1048576;
    static constexpr std::uint32_t kMaximoColunas = 16384;

    // `linhas` and `colunas`: the sheet's size, first row included (the dimension Excel shows);
    // `bytes_texto`: about how many bytes of text its cells hold, to tell whether the sheet may
    // pass 4 GB. Throws ErroArquivo, also for a size beyond the limits above.
    EscritorXlsx(const std::filesystem::path& caminho, const std::string& nome_folha, std::uint64_t linhas,
                 std::uint64_t colunas, std::uint64_t bytes_texto, PoolTarefas* pool = nullptr);

    // Starts the next row (the first is row 1); cells go in column order, empty ones left out.
    void nova_linha();
    void texto(std::uint32_t coluna, std::string_view valor);
    void numero(std::uint32_t coluna, double valor);

    // Ends the sheet, writes the workbook's other parts and renames the file into place.
    void confirmar();

private:
    void referencia(std::uint32_t coluna);
    void descarregar_se_cheio();

    ArquivoEmGravacao arquivo_;
    EscritorZip zip_;
    std::string nome_folha_;
    std::uint64_t linhas_;
    std::uint64_t colunas_;
    std::vector<std::string> letras_;  // column letters, by column
    std::string xml_;
    std::uint64_t linha_ = 0;
    std::string numero_linha_;
};

}  // namespace arbenta::xlsx
