// The XLSX reader (whole sheets and the cell stream, which must agree), the register import and
// the key-list import over it. An input that starts with "PK" is taken as a
// whole workbook; any other is split at NUL bytes into the parts of a one-sheet workbook (the
// sheet, the shared strings, the workbook, its relationships), stored without compression, so
// that the fuzzer works on the XML rather than on checksums.
#include "comum.h"
#include "core/cadastro/planilha_cadastro.h"
#include "core/consulta/importacao_chaves.h"
#include "core/xlsx/xlsx_leitor.h"

#include <zip.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace arbenta;

namespace {

// The defaults must agree with each other and with montar_pasta: the sheet's rId1 is looked up in
// RELS, whose target, relative to xl/, is the name under which the first part is stored.
const char* const WORKBOOK =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Folha" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const RELS =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

// Cuts the input at the first three NUL bytes at most, so a later NUL stays inside the
// relationships part. An input "A", NUL, "B" gives sheet "A", shared strings "B" and the default
// workbook and relationships.
bool montar_pasta(const std::filesystem::path& arquivo, const std::string& entrada) {
    std::vector<std::string> partes;
    std::size_t inicio = 0;
    while (partes.size() < 3) {
        const auto nul = entrada.find('\0', inicio);
        if (nul == std::string::npos) break;
        partes.push_back(entrada.substr(inicio, nul - inicio));
        inicio = nul + 1;
    }
    partes.push_back(entrada.substr(inicio));
    // Parts the input did not reach become empty. The sheet and the shared strings may stay so,
    // while the other two get defaults that lead the reader to the sheet.
    partes.resize(4);
    if (partes[2].empty()) partes[2] = WORKBOOK;
    if (partes[3].empty()) partes[3] = RELS;
    const char* nomes[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels"};
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (z == nullptr) return false;
    for (int i = 0; i < 4; ++i) {
        // With a last argument of 0 libzip does not take over the buffer, and it reads the data
        // only in zip_close; partes must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, partes[static_cast<std::size_t>(i)].data(), partes[static_cast<std::size_t>(i)].size(), 0);
        const zip_int64_t indice = s ? zip_file_add(z, nomes[i], s, ZIP_FL_OVERWRITE) : -1;
        // A source belongs to the archive only once zip_file_add succeeds, so after a failure it
        // is freed here.
        if (indice < 0) {
            if (s) zip_source_free(s);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0);
    }
    // The archive is written at this call, so errors in writing show up only in its result.
    return zip_close(z) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const auto arquivo = fuzz::arquivo_de_trabalho("pasta.xlsx");
    const std::string entrada(reinterpret_cast<const char*>(dados), n);
    if (entrada.rfind("PK", 0) == 0) {
        fuzz::gravar(arquivo, dados, n);
    } else if (!montar_pasta(arquivo, entrada)) {
        return 0;
    }
    xlsx::Limites limites;  // small caps: the fuzzer looks for faults, not for big inputs
    limites.bytes_entrada = 8 * 1024 * 1024;
    limites.celulas = 50'000;
    // Every cell as the whole sheets keep it, then as the stream hands it over: the same cells,
    // and the same failure, after which the stream may have handed over a part of the sheet that
    // the whole read lost.
    std::vector<std::string> guardadas, em_fluxo;
    bool falha_guardadas = false, falha_fluxo = false;
    const auto vista = [](int l, int c, std::string_view t) {
        return std::to_string(l) + "," + std::to_string(c) + "=" + std::string(t);
    };
    try {
        xlsx::percorrer_planilhas(arquivo, [&](const xlsx::Planilha& p) {
            guardadas.push_back("aba " + p.nome);
            for (const auto& c : p.celulas) guardadas.push_back(vista(c.linha, c.coluna, c.texto));
        }, limites);
    } catch (const xlsx::ErroXlsx&) {
        falha_guardadas = true;
    }
    try {
        xlsx::percorrer_celulas(
            arquivo, [&](const std::string& n) { em_fluxo.push_back("aba " + n); },
            [&](const xlsx::CelulaLida& c) { em_fluxo.push_back(vista(c.linha, c.coluna, c.texto)); }, limites);
    } catch (const xlsx::ErroXlsx&) {
        falha_fluxo = true;
    }
    if (falha_guardadas != falha_fluxo) fuzz::falhou("o fluxo de células falha onde as abas lidas não falham");
    const bool prefixo =
        em_fluxo.size() >= guardadas.size() && std::equal(guardadas.begin(), guardadas.end(), em_fluxo.begin());
    if (falha_fluxo ? !prefixo : guardadas != em_fluxo) fuzz::falhou("o fluxo de células difere das abas lidas");

    for (const consulta::PerfilConsulta* perfil : {&consulta::PERFIL_MDFE, &consulta::PERFIL_CTE}) {
        const auto r = consulta::importar_arquivo_chaves(arquivo, *perfil);
        if (r.novo_lote)
            for (const auto& item : *r.novo_lote)
                if (item.chave.size() != consulta::TAMANHO_CHAVE) fuzz::falhou("chave importada sem 44 dígitos");
    }

    try {
        xlsx::percorrer_planilhas(arquivo, [](const xlsx::Planilha& p) {
            const auto linhas = p.como_linhas();
            std::size_t celulas = 0;
            for (std::size_t i = 0; i < linhas.size(); ++i) {
                if (i > 0 && linhas[i].linha <= linhas[i - 1].linha) fuzz::falhou("linhas fora de ordem");
                for (const auto* c : linhas[i].celulas) {
                    if (c->texto.empty() || linhas[i].texto(c->coluna) != c->texto) fuzz::falhou("célula sem o seu texto");
                }
                celulas += linhas[i].celulas.size();
            }
            if (celulas > p.celulas.size()) fuzz::falhou("mais células nas linhas que na aba");
            try {
                (void)p.como_grade();
            } catch (const xlsx::ErroXlsx&) {
            }
        }, limites);
    } catch (const xlsx::ErroXlsx&) {
    }
    try {
        ListaEmpresas lista;
        (void)cadastro::importar_planilha(lista, arquivo, [](std::size_t) { return true; }, [] { return true; });
    } catch (const cadastro::ErroPlanilhaCadastro&) {
    }
    return 0;
}
