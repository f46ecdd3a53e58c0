#pragma once
// A workbook of one sheet, written row by row straight into its archive: text cells as inline
// strings (escaped as Excel reads them back), number cells, empty cells left out. The file
// replaces its target only once complete.
#include "core/arquivo_em_gravacao.h"
#include "core/xlsx/escritor_zip.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::xlsx {

// Rows of the sheet as XML, in a text of their own: the rows of one call of
// EscritorXlsx::escrever_linhas, or the writer's own.
class LinhasXlsx {
public:
    // Starts the next row; cells go in column order, empty ones left out.
    void nova_linha();
    void texto(std::uint32_t coluna, std::string_view valor);
    void numero(std::uint32_t coluna, double valor);

private:
    friend class EscritorXlsx;
    LinhasXlsx(const std::vector<std::string>& letras, std::string& xml, std::uint64_t antes, std::uint64_t ate)
        : letras_(letras), xml_(xml), linha_(antes), ate_(ate) {}
    void referencia(std::uint32_t coluna);
    // Closes the open row.
    void fechar();

    const std::vector<std::string>& letras_;
    std::string& xml_;
    std::uint64_t linha_;  // the number of the last row started
    std::uint64_t ate_;    // the last row these may start
    bool aberta_ = false;
    std::string numero_linha_;
};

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

    // The next `quantas` rows, made by `gerar` in runs of rows (the run from `de` to `ate`, counted
    // from 0 for the first of them) on the pool's workers and compressed there; they stand in the
    // sheet in order. `gerar` must bear being run on several threads at once; every run is done
    // when this returns.
    using GerarLinhas = std::function<void(LinhasXlsx& linhas, std::uint64_t de, std::uint64_t ate)>;
    void escrever_linhas(std::uint64_t quantas, const GerarLinhas& gerar);

    // Ends the sheet, writes the workbook's other parts and renames the file into place.
    void confirmar();

private:
    void descarregar_se_cheio();

    ArquivoEmGravacao arquivo_;
    EscritorZip zip_;
    std::string nome_folha_;
    std::uint64_t linhas_;
    std::vector<std::string> letras_;  // column letters, by column
    std::string xml_;
    LinhasXlsx proprias_;  // the rows written one by one, into xml_
};

}  // namespace arbenta::xlsx
