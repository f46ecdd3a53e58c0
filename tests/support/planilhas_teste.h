#pragma once
// Workbooks for tests, made by hand: sheets of text cells as Excel writes them (shared strings),
// and archives of any parts a test gives (foreign writers, damaged or hostile workbooks).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arbenta::teste {

// A 44-digit access key of a Bahia NF-e of April 2024 issued under cnpj_emitente (14 digits),
// with the note's number as digits 26-34.
inline std::string chave_nfe(const std::string& cnpj_emitente, int numero) {
    const std::string n = std::to_string(numero);
    return "292404" + cnpj_emitente + "55001" + std::string(9 - n.size(), '0') + n + "1000000001";
}

// One entry of a hand-made archive: inicio, then repetido written vezes times, then fim. The
// repetition is streamed into the archive, never held whole (a part of hundreds of megabytes
// costs a few kilobytes of memory).
struct EntradaZip {
    EntradaZip(std::string n, std::string i, std::string r = {}, std::size_t v = 0, std::string f = {})
        : nome(std::move(n)), inicio(std::move(i)), repetido(std::move(r)), vezes(v), fim(std::move(f)) {}
    std::string nome;
    std::string inicio;
    std::string repetido;
    std::size_t vezes = 0;
    std::string fim;
};

// Writes a zip archive (deflated) with the entries. False when it could not be written.
bool gravar_zip(const std::filesystem::path& arquivo, const std::vector<EntradaZip>& entradas);
// The same, failing the current test when it cannot be written (call under ASSERT_NO_FATAL_FAILURE).
void escrever_zip(const std::filesystem::path& caminho, const std::vector<EntradaZip>& entradas);

// The parts of a one-sheet workbook "Folha" made by hand, in this order: the workbook, its
// relationships, the sheet (its <sheetData> body as inicio, the closing tags as fim, so that a
// test may put a repetition between) and the shared strings' <si> items.
std::vector<EntradaZip> pasta_manual(const std::string& dados_planilha, const std::string& itens_sst = "",
                                     const std::string& alvo_planilha = "worksheets/sheet1.xml");

// The entries of a workbook made by hand: one sheet per (name, <sheetData> body), in order, and
// the shared strings' <si> items. A sheet without a body has no part in the archive.
struct AbaManual {
    std::string nome;
    std::optional<std::string> dados;
};
std::vector<EntradaZip> pasta_manual_abas(const std::vector<AbaManual>& abas, const std::string& itens_sst = "");

// One sheet of text cells by rows ("" leaves the cell out).
struct AbaTexto {
    std::string nome;
    std::vector<std::vector<std::string>> linhas;
};
// A workbook of these sheets in order, every cell a shared string. False when it could not be written.
bool escrever_pasta_texto(const std::filesystem::path& arquivo, const std::vector<AbaTexto>& abas);

// A workbook whose first sheet "Planilha1" holds the rows as text cells ("" leaves the cell out);
// with outra_folha, a second sheet "Outra" holds "Nome" in A1. False when it could not be written.
bool escrever_planilha_texto(const std::filesystem::path& arquivo, const std::vector<std::vector<std::string>>& linhas,
                             bool outra_folha = false);

}  // namespace arbenta::teste
