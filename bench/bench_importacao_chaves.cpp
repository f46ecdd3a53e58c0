// The key-file import of the MDF-e and CT-e tabs on large files:
//   bench_importacao_chaves [--chaves N] [--gerar] [PASTA]
//   bench_importacao_chaves --importar ARQUIVO [--perfil mdfe|cte]
// Writes an XLSX (one key per row, as text, shared strings) and a TXT of N distinct keys
// (100,000 by default) into PASTA (a temporary folder by default), then imports each with both
// profiles and prints the seconds of each import; with --gerar it only writes the files.
// --importar imports one existing file once (MDF-e profile unless --perfil cte), for timing the
// whole process from outside.
#include "core/arquivo_em_gravacao.h"
#include "core/caminhos.h"
#include "core/consulta/importacao_chaves.h"
#include "core/xlsx/escritor_zip.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace arbenta;
using namespace arbenta::consulta;

// Distinct keys of São Paulo, July 2024, numbered 1..n as digits 26-34.
std::string chave(long numero) {
    std::string n = std::to_string(numero);
    n.insert(0, 9 - n.size(), '0');
    return "352407" "12345678000190" "55" "001" + n + "1" "00000001" "9";
}

// One sheet "Chaves": a header, then one key per row, every text a shared string (as Excel saves
// them); only the parts that a reader of the cells needs.
bool gerar_xlsx(const std::filesystem::path& arquivo, long n) {
    try {
        ArquivoEmGravacao saida(arquivo);
        xlsx::EscritorZip zip(saida);
        const std::string ns = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                               R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
        const std::string tipo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        zip.adicionar("xl/workbook.xml",
                      "<workbook" + ns + R"(><sheets><sheet name="Chaves" sheetId="1" r:id="rId1"/></sheets></workbook>)");
        zip.adicionar("xl/_rels/workbook.xml.rels",
                      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                      R"(<Relationship Id="rId1" Type=")" + tipo + R"(worksheet" Target="worksheets/sheet1.xml"/>)"
                      R"(<Relationship Id="rId2" Type=")" + tipo + R"(sharedStrings" Target="sharedStrings.xml"/>)"
                      "</Relationships>");
        zip.abrir("xl/worksheets/sheet1.xml", false);
        zip.escrever("<worksheet" + ns + "><sheetData>");
        std::string linhas;
        for (long i = 0; i <= n; ++i) {
            const std::string r = std::to_string(i + 1);
            linhas += R"(<row r=")" + r + R"("><c r="A)" + r + R"(" t="s"><v>)" + std::to_string(i) + "</v></c></row>";
            if (linhas.size() > (1 << 20)) {
                zip.escrever(linhas);
                linhas.clear();
            }
        }
        zip.escrever(linhas + "</sheetData></worksheet>");
        zip.fechar();
        zip.abrir("xl/sharedStrings.xml", false);
        std::string itens = "<sst" + ns + "><si><t>Chave de acesso</t></si>";
        for (long i = 1; i <= n; ++i) {
            itens += "<si><t>" + chave(i) + "</t></si>";
            if (itens.size() > (1 << 20)) {
                zip.escrever(itens);
                itens.clear();
            }
        }
        zip.escrever(itens + "</sst>");
        zip.fechar();
        zip.terminar();
        saida.confirmar();
        return true;
    } catch (const ErroArquivo& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

bool gerar_txt(const std::filesystem::path& arquivo, long n) {
    std::ofstream out(arquivo, std::ios::binary);
    for (long i = 1; i <= n; ++i) out << chave(i) << "\r\n";
    return static_cast<bool>(out);
}

void medir(const std::filesystem::path& arquivo, const PerfilConsulta& perfil, const char* nome, long esperado) {
    const auto inicio = std::chrono::steady_clock::now();
    const ResultadoImportacao r = importar_arquivo_chaves(arquivo, perfil);
    const std::chrono::duration<double> s = std::chrono::steady_clock::now() - inicio;
    const long importadas = static_cast<long>(r.importadas);
    std::printf("%-5s %-5s %8ld chaves  %.3f s%s%s\n", utf8_caminho(arquivo.extension()).c_str(), nome, importadas,
                s.count(), r.incompleta ? "  (lido em parte)" : "",
                esperado < 0 || importadas == esperado ? "" : "  (ERRO: contagem inesperada)");
}

}  // namespace

int main(int argc, char** argv) {
    long n = 100000;
    bool so_gerar = false;
    std::filesystem::path pasta, importar;
    const PerfilConsulta* perfil = &PERFIL_MDFE;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--chaves" && i + 1 < argc) {
            n = std::stol(argv[++i]);
        } else if (a == "--gerar") {
            so_gerar = true;
        } else if (a == "--importar" && i + 1 < argc) {
            importar = caminho_utf8(argv[++i]);
        } else if (a == "--perfil" && i + 1 < argc && (std::string(argv[i + 1]) == "mdfe" || std::string(argv[i + 1]) == "cte")) {
            perfil = std::string(argv[++i]) == "cte" ? &PERFIL_CTE : &PERFIL_MDFE;
        } else if (!a.empty() && a[0] != '-') {
            pasta = caminho_utf8(a);
        } else {
            std::cerr << "uso: bench_importacao_chaves [--chaves N] [--gerar] [PASTA]\n"
                         "     bench_importacao_chaves --importar ARQUIVO [--perfil mdfe|cte]\n";
            return 2;
        }
    }
    if (!importar.empty()) {
        medir(importar, *perfil, perfil == &PERFIL_CTE ? "CT-e" : "MDF-e", -1);
        return 0;
    }
    if (n < 1 || n > 999999999) {
        std::cerr << "--chaves: de 1 a 999999999\n";
        return 2;
    }
    if (pasta.empty()) pasta = std::filesystem::temp_directory_path() / "bench_importacao_chaves";
    std::filesystem::create_directories(pasta);
    const auto xlsx = pasta / "chaves.xlsx";
    const auto txt = pasta / "chaves.txt";
    if (!gerar_xlsx(xlsx, n) || !gerar_txt(txt, n)) {
        std::cerr << "não foi possível gravar os arquivos em " << utf8_caminho(pasta) << "\n";
        return 1;
    }
    std::printf("%ld chaves; XLSX %.1f MB, TXT %.1f MB em %s\n", n, double(std::filesystem::file_size(xlsx)) / 1e6,
                double(std::filesystem::file_size(txt)) / 1e6, utf8_caminho(pasta).c_str());
    if (so_gerar) return 0;
    for (const auto& arquivo : {xlsx, txt}) {
        medir(arquivo, PERFIL_MDFE, "MDF-e", n);
        medir(arquivo, PERFIL_CTE, "CT-e", n);
    }
    return 0;
}
