/*
 * Builds workbooks for tests in two ways: libxlsxwriter for ordinary text sheets, and libzip with
 * XML glued together from strings for hand-made ones. The builders of hand-made workbooks only
 * return a list of EntradaZip, which a test may alter before gravar_zip turns it into an archive.
 * gravar_zip gives libzip a callback for each entry, and the bytes are produced during zip_close,
 * block by block. The entries are borrowed, so the list has to stay alive and unchanged until
 * gravar_zip returns. Text put into the XML is not escaped, which lets a test insert markup of its
 * own.
 */
#include "planilhas_teste.h"

#include "core/caminhos.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

namespace arbenta::teste {

namespace {

// Streams one EntradaZip into libzip.
struct FonteRepetida {
    // Borrowed from the vector passed to gravar_zip, not owned.
    const EntradaZip* e;
    // Offset in the whole logical content, as if inicio, the repetitions and fim were one string;
    // ler works out the part from it.
    std::size_t posicao = 0;

    std::size_t tamanho() const { return e->inicio.size() + e->repetido.size() * e->vezes + e->fim.size(); }
    // Copies up to n bytes from posicao on, one contiguous run per turn, and returns fewer than n
    // only at the end of the content (0 once it is used up). With inicio "ab", repetido "xyz"
    // twice and fim "c", the size is 9; at posicao 6 the offset in the repetition is (6 - 2) % 3 =
    // 1, so the run is "yz", and the next turn starts at "c".
    std::size_t ler(char* destino, std::size_t n) {
        std::size_t escritos = 0;
        while (escritos < n && posicao < tamanho()) {
            const std::size_t meio = e->repetido.size() * e->vezes;
            const char* origem;
            std::size_t disponivel;
            if (posicao < e->inicio.size()) {
                origem = e->inicio.data() + posicao;
                disponivel = e->inicio.size() - posicao;
            } else if (posicao < e->inicio.size() + meio) {
                // An empty repetido makes meio 0, so this branch is not entered and the remainder
                // is not taken by zero.
                const std::size_t dentro = (posicao - e->inicio.size()) % e->repetido.size();
                origem = e->repetido.data() + dentro;
                disponivel = e->repetido.size() - dentro;
            } else {
                const std::size_t dentro = posicao - e->inicio.size() - meio;
                origem = e->fim.data() + dentro;
                disponivel = e->fim.size() - dentro;
            }
            const std::size_t k = std::min(disponivel, n - escritos);
            std::memcpy(destino + escritos, origem, k);
            escritos += k;
            posicao += k;
        }
        return escritos;
    }
};

// The libzip source callback; dados is the FonteRepetida allocated in gravar_zip.
zip_int64_t fonte_repetida(void* dados, void* destino, zip_uint64_t n, zip_source_cmd_t cmd) {
    auto* f = static_cast<FonteRepetida*>(dados);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Rewinds, so a source opened again yields its content from the first byte.
            f->posicao = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return static_cast<zip_int64_t>(f->ler(static_cast<char*>(destino), static_cast<std::size_t>(n)));
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(destino);
            zip_stat_init(st);
            // The full size is known before a byte is read, and the valid flag tells libzip that
            // it may use it.
            st->size = f->tamanho();
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return 2 * sizeof(int);
        case ZIP_SOURCE_FREE:
            // Pairs with the new in gravar_zip: libzip sends this command when it lets go of the
            // source.
            delete f;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Reading forward only: no seeking is offered, so libzip has to take the content in
            // order.
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            return -1;
    }
}

// Starts with a space because it is appended straight to a tag name, as in "<workbook" + NS.
const char* const NS = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                       R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

}  // namespace

bool gravar_zip(const std::filesystem::path& arquivo, const std::vector<EntradaZip>& entradas) {
    int erro = 0;
    // ZIP_TRUNCATE drops whatever an archive already at this path held, so entries of an earlier
    // run do not mix in.
    zip_t* z = zip_open(utf8_caminho(arquivo).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (z == nullptr) return false;
    for (const auto& e : entradas) {
        zip_source_t* s = zip_source_function(z, fonte_repetida, new FonteRepetida{&e});
        if (s == nullptr || zip_file_add(z, e.nome.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
            // A successful zip_file_add passes the source to the archive; only after a failed one
            // is it still ours to free.
            if (s != nullptr) zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // The sources are read and the file is written here, so a disk error shows up in this result
    // and not in the loop.
    return zip_close(z) == 0;
}

std::vector<EntradaZip> pasta_manual(const std::string& dados_planilha, const std::string& itens_sst,
                                     const std::string& alvo_planilha) {
    // alvo_planilha changes only the relationship's Target. The sheet part stays at
    // xl/worksheets/sheet1.xml, so another value can point the relationship at a part that does
    // not exist.
    const std::string rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target=")" +
        alvo_planilha +
        R"("/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
        R"(</Relationships>)";
    // The order matters to callers: index 2 is the sheet, whose repetido and vezes a test can set
    // to multiply rows between the opening and closing tags.
    return {
        {"xl/workbook.xml", std::string("<workbook") + NS + R"(><sheets><sheet name="Folha" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", std::string("<worksheet") + NS + "><sheetData>" + dados_planilha, "", 0, "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", std::string("<sst") + NS + ">" + itens_sst + "</sst>"},
    };
}

void escrever_zip(const std::filesystem::path& caminho, const std::vector<EntradaZip>& entradas) {
    // ASSERT_TRUE returns from the function it stands in, without a value, so this function has to
    // be void.
    ASSERT_TRUE(gravar_zip(caminho, entradas)) << utf8_caminho(caminho);
}

// The sheet parts come first here, then workbook, relationships and shared strings, so indexes
// differ from those of pasta_manual.
std::vector<EntradaZip> pasta_manual_abas(const std::vector<AbaManual>& abas, const std::string& itens_sst) {
    const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string folhas, relacoes;
    std::vector<EntradaZip> entradas;
    for (std::size_t i = 0; i < abas.size(); ++i) {
        // One number ties the three places together: the first sheet gets sheetId 1, rId1 and
        // sheet1.xml.
        const std::string n = std::to_string(i + 1);
        folhas += R"(<sheet name=")" + abas[i].nome + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
        relacoes += R"(<Relationship Id="rId)" + n + R"(" Type=")" + tipo + R"(worksheet" Target="worksheets/sheet)" + n +
                    R"(.xml"/>)";
        // A sheet with no body is still listed in the workbook and its relationships, which leaves
        // a dangling reference. An empty string is different: it gives a part with an empty
        // sheetData.
        if (abas[i].dados)
            entradas.emplace_back("xl/worksheets/sheet" + n + ".xml",
                                  std::string("<worksheet") + NS + "><sheetData>" + *abas[i].dados + "</sheetData></worksheet>");
    }
    // The suffix is not a number, so this Id cannot clash with a sheet's rId1, rId2 and so on.
    relacoes += R"(<Relationship Id="rIdSst" Type=")" + tipo + R"(sharedStrings" Target="sharedStrings.xml"/>)";
    entradas.emplace_back("xl/workbook.xml", std::string("<workbook") + NS + "><sheets>" + folhas + "</sheets></workbook>");
    entradas.emplace_back("xl/_rels/workbook.xml.rels",
                          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                              relacoes + "</Relationships>");
    entradas.emplace_back("xl/sharedStrings.xml", std::string("<sst") + NS + ">" + itens_sst + "</sst>");
    return entradas;
}

bool escrever_planilha_texto(const std::filesystem::path& arquivo, const std::vector<std::vector<std::string>>& linhas,
                             bool outra_folha) {
    lxw_workbook* wb = workbook_new(utf8_caminho(arquivo).c_str());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Planilha1");
    for (std::size_t l = 0; l < linhas.size(); ++l)
        for (std::size_t c = 0; c < linhas[l].size(); ++c)
            if (!linhas[l][c].empty())
                worksheet_write_string(ws, static_cast<lxw_row_t>(l), static_cast<lxw_col_t>(c), linhas[l][c].c_str(),
                                       nullptr);
    if (outra_folha) worksheet_write_string(workbook_add_worksheet(wb, "Outra"), 0, 0, "Nome", nullptr);
    // libxlsxwriter assembles the file in this call and frees the workbook, so wb and its sheets
    // are unusable afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace arbenta::teste
