/*
 * Builds zip archives and small spreadsheet packages for tests. The text writers turn cells into
 * sheet XML that points into one shared-string list, pasta_manual_abas wraps such XML in workbook
 * parts, and gravar_zip hands the parts to libzip. libzip does not read a part when it is added:
 * it pulls the bytes through a callback while zip_close runs, so the entries must stay alive and
 * unchanged until then. Sheet names and ready-made XML go in as given; only cell text is escaped.
 */
#include "planilhas_teste.h"

#include "core/caminhos.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

namespace arbenta::teste {

namespace {

// Streams one EntradaZip into libzip.
struct FonteRepetida {
    // Borrowed: points at an element of the vector given to gravar_zip, which outlives zip_close.
    const EntradaZip* e;
    // Offset in the joined text, kept between reads so that each call goes on where the last one
    // stopped.
    std::size_t posicao = 0;

    std::size_t tamanho() const { return e->inicio.size() + e->repetido.size() * e->vezes + e->fim.size(); }
    // Each turn of the loop copies one contiguous run. With inicio "abc", repetido "xy" four
    // times, fim "z" and n = 5, the calls give "abcxy", "xyxyx" and "yz", 12 bytes in all; the
    // next call returns 0, which libzip takes as the end.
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
                // This branch needs meio > 0, so repetido is not empty here and the modulo never
                // divides by zero.
                const std::size_t dentro = (posicao - e->inicio.size()) % e->repetido.size();
                origem = e->repetido.data() + dentro;
                disponivel = e->repetido.size() - dentro;
            } else {
                const std::size_t dentro = posicao - e->inicio.size() - meio;
                origem = e->fim.data() + dentro;
                disponivel = e->fim.size() - dentro;
            }
            // Limited by the run and by the room left: a repetition cut by the end of the buffer
            // is finished on the next call, since the modulo finds the place inside it again.
            const std::size_t k = std::min(disponivel, n - escritos);
            std::memcpy(destino + escritos, origem, k);
            escritos += k;
            posicao += k;
        }
        return escritos;
    }
};

zip_int64_t fonte_repetida(void* dados, void* destino, zip_uint64_t n, zip_source_cmd_t cmd) {
    auto* f = static_cast<FonteRepetida*>(dados);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Rewinding here lets a source that is opened a second time start from its first byte.
            f->posicao = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return static_cast<zip_int64_t>(f->ler(static_cast<char*>(destino), static_cast<std::size_t>(n)));
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(destino);
            zip_stat_init(st);
            st->size = f->tamanho();
            // libzip reads just the fields flagged in valid. The size is the uncompressed length,
            // worked out without producing the bytes.
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return 2 * sizeof(int);
        case ZIP_SOURCE_FREE:
            // Pairs with the new in gravar_zip: the source owns this object, and libzip sends this
            // command when the source's last reference goes.
            delete f;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            return -1;
    }
}

// Starts with a blank so that it can follow an element name directly, as in "<workbook" + NS.
const char* const NS = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                       R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

}  // namespace

bool gravar_zip(const std::filesystem::path& arquivo, const std::vector<EntradaZip>& entradas) {
    int erro = 0;
    // ZIP_TRUNCATE ignores what an existing file holds, so the archive ends up with these entries
    // alone.
    zip_t* z = zip_open(utf8_caminho(arquivo).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (z == nullptr) return false;
    for (const auto& e : entradas) {
        zip_source_t* s = zip_source_function(z, fonte_repetida, new FonteRepetida{&e});
        // Without an overwrite flag libzip refuses a name already added, so two entries with the
        // same nome make the whole call answer false.
        if (s == nullptr || zip_file_add(z, e.nome.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
            // libzip takes over the source only when the add succeeds; after a failed add it is
            // still ours to free.
            if (s != nullptr) zip_source_free(s);
            zip_discard(z);
            return false;
        }
    }
    // The parts are read, compressed and written here, so a full disk shows up at this point and
    // not in the loop.
    return zip_close(z) == 0;
}

// alvo_planilha changes only the relationship's Target; the sheet part stays at
// xl/worksheets/sheet1.xml. A target such as "worksheets/outra.xml" therefore gives a workbook
// that points at a part it does not have.
std::vector<EntradaZip> pasta_manual(const std::string& dados_planilha, const std::string& itens_sst,
                                     const std::string& alvo_planilha) {
    const std::string rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target=")" +
        alvo_planilha +
        R"("/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
        R"(</Relationships>)";
    return {
        {"xl/workbook.xml", std::string("<workbook") + NS + R"(><sheets><sheet name="Folha" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", std::string("<worksheet") + NS + "><sheetData>" + dados_planilha, "", 0, "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", std::string("<sst") + NS + ">" + itens_sst + "</sst>"},
    };
}

void escrever_zip(const std::filesystem::path& caminho, const std::vector<EntradaZip>& entradas) {
    // ASSERT_TRUE leaves just this function, which must return void for it; the calling test runs
    // on unless it checks for the failure.
    ASSERT_TRUE(gravar_zip(caminho, entradas)) << utf8_caminho(caminho);
}

std::vector<EntradaZip> pasta_manual_abas(const std::vector<AbaManual>& abas, const std::string& itens_sst) {
    const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string folhas, relacoes;
    std::vector<EntradaZip> entradas;
    for (std::size_t i = 0; i < abas.size(); ++i) {
        // The position counted from 1 ties three things together: sheetId, the relationship id and
        // the part's file name. They must stay the same number.
        const std::string n = std::to_string(i + 1);
        folhas += R"(<sheet name=")" + abas[i].nome + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
        relacoes += R"(<Relationship Id="rId)" + n + R"(" Type=")" + tipo + R"(worksheet" Target="worksheets/sheet)" + n +
                    R"(.xml"/>)";
        // A sheet without dados is still listed in the workbook and its relationships. If the
        // second of two has none, rId2 points at worksheets/sheet2.xml and no such part exists.
        if (abas[i].dados)
            entradas.emplace_back("xl/worksheets/sheet" + n + ".xml",
                                  std::string("<worksheet") + NS + "><sheetData>" + *abas[i].dados + "</sheetData></worksheet>");
    }
    relacoes += R"(<Relationship Id="rIdSst" Type=")" + tipo + R"(sharedStrings" Target="sharedStrings.xml"/>)";
    entradas.emplace_back("xl/workbook.xml", std::string("<workbook") + NS + "><sheets>" + folhas + "</sheets></workbook>");
    entradas.emplace_back("xl/_rels/workbook.xml.rels",
                          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                              relacoes + "</Relationships>");
    entradas.emplace_back("xl/sharedStrings.xml", std::string("<sst") + NS + ">" + itens_sst + "</sst>");
    return entradas;
}

namespace {

// Column letters from a 0-based index, in base 26 without a zero digit, hence the c - 1 at each
// step. 0 gives "A" and 25 "Z"; 26 becomes 27, yields 'A', leaves 1, yields 'A' again: "AA". 701
// gives "ZZ".
std::string letras_coluna(std::size_t c) {
    std::string r;
    for (++c; c > 0; c = (c - 1) / 26) r.insert(r.begin(), static_cast<char>('A' + (c - 1) % 26));
    return r;
}

// A shared string as Excel writes it: &, < and > escaped, blanks at an end kept.
std::string item_sst(const std::string& texto) {
    std::string t;
    for (const char ch : texto) {
        if (ch == '&') t += "&amp;";
        else if (ch == '<') t += "&lt;";
        else if (ch == '>') t += "&gt;";
        else t += ch;
    }
    // front() and back() need a text that is not empty; escrever_pasta_texto skips empty cells
    // before coming here.
    const bool preservar = texto.front() == ' ' || texto.back() == ' ';
    return preservar ? R"(<si><t xml:space="preserve">)" + t + "</t></si>" : "<si><t>" + t + "</t></si>";
}

}  // namespace

bool escrever_pasta_texto(const std::filesystem::path& arquivo, const std::vector<AbaTexto>& abas) {
    std::string sst;
    // Runs on across all the sheets, because they share one list. Equal texts are not merged: "a"
    // in A1 and again in B2 become items 0 and 1.
    std::size_t itens = 0;
    std::vector<AbaManual> manuais;
    for (const AbaTexto& aba : abas) {
        std::string dados;
        for (std::size_t l = 0; l < aba.linhas.size(); ++l) {
            std::string celulas;
            for (std::size_t c = 0; c < aba.linhas[l].size(); ++c) {
                // Leaving a cell out does not shift the others, as each reference is made from c
                // and l.
                if (aba.linhas[l][c].empty()) continue;
                // The index written here is the item's place in sst, so the count and the append
                // below must go together.
                celulas += R"(<c r=")" + letras_coluna(c) + std::to_string(l + 1) + R"(" t="s"><v>)" +
                           std::to_string(itens++) + "</v></c>";
                sst += item_sst(aba.linhas[l][c]);
            }
            if (!celulas.empty()) dados += R"(<row r=")" + std::to_string(l + 1) + R"(">)" + celulas + "</row>";
        }
        // dados is set even when the sheet has no cells, so the sheet still gets its part, with an
        // empty sheetData.
        manuais.push_back({aba.nome, dados});
    }
    // The parts' types and the package's relationship, so that other programs open it too.
    const std::string tipo = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string tipos = R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                        R"(<Default Extension="xml" ContentType="application/xml"/>)"
                        R"(<Override PartName="/xl/workbook.xml" ContentType=")" + tipo + R"(sheet.main+xml"/>)"
                        R"(<Override PartName="/xl/sharedStrings.xml" ContentType=")" + tipo + R"(sharedStrings+xml"/>)";
    // These names must match the parts pasta_manual_abas makes, numbered from 1 in the same order.
    for (std::size_t i = 1; i <= abas.size(); ++i)
        tipos += R"(<Override PartName="/xl/worksheets/sheet)" + std::to_string(i) + R"(.xml" ContentType=")" + tipo +
                 R"(worksheet+xml"/>)";
    std::vector<EntradaZip> entradas = pasta_manual_abas(manuais, sst);
    entradas.emplace_back("[Content_Types].xml", tipos + "</Types>");
    entradas.emplace_back("_rels/.rels",
                          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                          R"(relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    return gravar_zip(arquivo, entradas);
}

bool escrever_planilha_texto(const std::filesystem::path& arquivo, const std::vector<std::vector<std::string>>& linhas,
                             bool outra_folha) {
    std::vector<AbaTexto> abas = {{"Planilha1", linhas}};
    if (outra_folha) abas.push_back({"Outra", {{"Nome"}}});
    return escrever_pasta_texto(arquivo, abas);
}

}  // namespace arbenta::teste
