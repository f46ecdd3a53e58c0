// Peak memory and time of reading hostile workbooks under 1 MB, and of two large legitimate
// ones: the register import, a read of every cell of every sheet with the caps of every read,
// and the key-list import of the MDF-e tab. Each read runs in a forked child; the figure is the
// child's peak resident memory. Usage: bench_leitura_xlsx [pasta]
#include "core/cadastro/planilha_cadastro.h"
#include "core/consulta/importacao_chaves.h"
#include "core/xlsx/xlsx_leitor.h"
#include "planilhas_teste.h"
#include "utilitarios_teste.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace arbenta;
using teste::EntradaZip;

namespace {

// Both literals start with a space so that NS can follow a tag name directly, as in "<sst" + NS +
// ">".
const char* const NS = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                       R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// The entries come from a function, not a stored vector, so a sample takes memory only while its
// own file is being written.
struct Amostra {
    const char* nome;
    std::function<std::vector<EntradaZip>()> entradas;
};

// The texts are inline strings, so a sample can replace the shared strings in e[3] and leave this
// header as it is.
std::string cabecalho() {
    return R"(<row r="1"><c t="inlineStr"><is><t>Nome</t></is></c><c t="inlineStr"><is><t>Usuario</t></is></c>)"
           R"(<c t="inlineStr"><is><t>Senha</t></is></c></row>)";
}

// A register sheet of n companies in the five columns of the template.
std::vector<EntradaZip> empresas(int n) {
    // The entries are used by index throughout: e[0] is the workbook, e[2] the sheet, e[3] the
    // shared strings. An entry is inicio, then repetido vezes times, then fim, so appending to
    // inicio adds rows ahead of the closing tags.
    auto e = teste::pasta_manual(R"(<row r="1"><c t="inlineStr"><is><t>Nome</t></is></c><c t="inlineStr"><is><t>CNPJ</t></is></c>)"
                                 R"(<c t="inlineStr"><is><t>IE</t></is></c><c t="inlineStr"><is><t>Usuario</t></is></c>)"
                                 R"(<c t="inlineStr"><is><t>Senha</t></is></c></row>)");
    for (int r = 2; r <= n + 1; ++r) {
        const std::string k = std::to_string(r);
        // Row 2 gets the CNPJ 00000000000002, 13 zeros and the row number. The IE goes in as a
        // plain number cell, the other four as inline text.
        e[2].inicio += "<row><c t=\"inlineStr\"><is><t>Empresa Exemplo " + k + " Ltda</t></is></c><c t=\"inlineStr\"><is><t>" +
                       std::string(14 - k.size(), '0') + k + "</t></is></c><c><v>" + k + "</v></c><c t=\"inlineStr\"><is><t>usuario" + k +
                       "</t></is></c><c t=\"inlineStr\"><is><t>senha-" + k + "</t></is></c></row>";
    }
    return e;
}

// A key list of n distinct keys (São Paulo, July 2024), one per row, as shared strings.
std::vector<EntradaZip> chaves(int n) {
    auto e = teste::pasta_manual("");
    e[3].inicio = std::string("<sst") + NS + ">";
    // Shared string i holds the key numbered i + 1, and the row added in the same turn refers to
    // it by i, so the two must grow together. A key is 25 fixed digits, the nine of the number and
    // 10 fixed digits, 44 in all.
    for (int i = 0; i < n; ++i) {
        std::string numero = std::to_string(i + 1);
        numero.insert(0, 9 - numero.size(), '0');
        e[3].inicio += "<si><t>3524071234567800019055001" + numero + "1000000019</t></si>";
        e[2].inicio += "<row><c t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
    }
    e[3].fim = "</sst>";
    return e;
}

// The order fixes the file numbers given in main. Bulk content goes into repetido and vezes, so it
// need not be built here as one huge string.
std::vector<Amostra> amostras() {
    return {
        {"coluna XFD em 20.000 linhas",
         [] {
             auto e = teste::pasta_manual(cabecalho());
             // XFD is Excel's last column, number 16,384. A reader that filled in every column
             // before the cell would hold about 328 million cells for 20,000 values.
             for (int r = 2; r <= 20001; ++r)
                 e[2].inicio += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
             return e;
         }},
        {"500 MB de <c/> vazias",
         [] {
             auto e = teste::pasta_manual(cabecalho());
             std::string linha = "<row>";
             for (int i = 0; i < 100; ++i) linha += "<c/>";
             e[2].repetido = linha + "</row>";
             // A row is 411 bytes with 100 empty cells, so the sheet unpacks to about 514 MB and
             // 125 million cells without text.
             e[2].vezes = 1'250'000;
             return e;
         }},
        {"células de texto até o limite",
         [] {
             auto e = teste::pasta_manual(cabecalho());
             e[2].repetido = "<row><c><v>12345678901234567890</v></c><c><v>12345678901234567890</v></c></row>";
             // Two cells of 20 characters per row: 1.2 million cells and 24 MB of text.
             e[2].vezes = 600'000;
             return e;
         }},
        {"um texto compartilhado de 60 KB em cada célula",
         [] {
             auto e = teste::pasta_manual(cabecalho());
             e[2].repetido = R"(<row><c t="s"><v>0</v></c></row>)";
             // All 200,000 cells point at string 0. Copied into each of them, its 60,000
             // characters would come to 12 GB.
             e[2].vezes = 200'000;
             e[3].inicio = std::string("<sst") + NS + "><si><t>";
             e[3].repetido = "x";
             e[3].vezes = 60'000;
             e[3].fim = "</t></si></sst>";
             return e;
         }},
        {"2 milhões de textos compartilhados",
         [] {
             auto e = teste::pasta_manual(cabecalho());
             e[3].inicio = std::string("<sst") + NS + ">";
             e[3].repetido = "<si><t>abcdefgh</t></si>";
             // No cell refers to these strings, so the cost is that of the table alone: 16.8 MB of
             // characters in 2.1 million texts.
             e[3].vezes = 2'100'000;
             e[3].fim = "</sst>";
             return e;
         }},
        {"10.000 abas sobre a mesma parte",
         [] {
             auto e = teste::pasta_manual(cabecalho());
             e[2].repetido = "<row><c/><c/><c/><c/><c/><c/><c/><c/></row>";
             e[2].vezes = 20'000;
             e[0].inicio = std::string("<workbook") + NS + "><sheets>";
             e[0].repetido = R"(<sheet name="X" sheetId="1" r:id="rId1"/>)";
             // Every sheet element carries the same rId1. Read anew for each of them, the 20,000
             // rows of eight cells make 1.6 billion cells.
             e[0].vezes = 10'000;
             e[0].fim = "</sheets></workbook>";
             return e;
         }},
        {"atributo de 100 MB",
         [] {
             // The sheet stops inside the s attribute and the repeated digits continue its value,
             // so fim has to close the quote, the cell and everything around it.
             auto e = teste::pasta_manual(R"(<row r="1"><c r="A1" s=")");
             e[2].repetido = "1";
             e[2].vezes = 100'000'000;
             e[2].fim = R"("/></row></sheetData></worksheet>)";
             return e;
         }},
        {"elementos aninhados em 100 MB",
         [] {
             auto e = teste::pasta_manual("");
             e[2].repetido = "<x>";
             // No closing tag follows any of these, so the depth reaches 33 million and a record
             // kept per open element grows with it.
             e[2].vezes = 33'000'000;
             return e;
         }},
        {"1.000.000 chaves em textos compartilhados", [] { return chaves(1'000'000); }},
        {"20.000 empresas em 5 colunas",
         [] { return empresas(20'000); }},
        {"99.000 empresas em 5 colunas (acima de 1 MB)",
         [] { return empresas(99'000); }},
    };
}

enum Resultado { LIDA = 0, RECUSADA = 1, SEM_CHAVE = 2 };

struct Medida {
    teste::MedidaFilho filho;
    double segundos = 0;
    const char* resultado() const {
        switch (filho.codigo) {
            case LIDA: return "lida";
            case RECUSADA: return "recusada";
            case SEM_CHAVE: return "sem chave";
            // Codes outside the enum end here, so a new Resultado needs a case of its own.
            default: return "FALHOU";
        }
    }
};

// ler answers how the read ended.
Medida medir(const std::function<Resultado()>& ler) {
    Medida m;
    const auto inicio = std::chrono::steady_clock::now();
    // The read fills the child's memory: only its code and peak come back. The clock runs in the
    // parent and includes starting the child and waiting for it.
    m.filho = teste::medir_em_filho([&] { return static_cast<int>(ler()); });
    m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path pasta = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "bench_leitura_xlsx";
    std::filesystem::create_directories(pasta);
    std::printf("%-48s %9s | %-10s %8s %7s | %-10s %8s %7s | %-10s %8s %7s\n", "amostra", "arquivo", "cadastro", "pico MB",
                "s", "todas", "pico MB", "s", "chaves", "pico MB", "s");
    int n = 0;
    for (const auto& a : amostras()) {
        const auto arquivo = pasta / ("amostra_" + std::to_string(++n) + ".xlsx");
        // The entries are a temporary, gone before the reads below fork, so their strings are not
        // held during the measures.
        if (!teste::gravar_zip(arquivo, a.entradas())) {
            std::printf("%s: não foi possível gravar\n", a.nome);
            continue;
        }
        const auto cadastro = medir([&] {
            try {
                ListaEmpresas lista;
                cadastro::importar_planilha(lista, arquivo, [](std::size_t) { return true; }, [] { return true; });
                return LIDA;
            } catch (const cadastro::ErroPlanilhaCadastro&) {
                return RECUSADA;
            }
        });
        const auto todas = medir([&] {
            try {
                std::size_t bytes = 0;
                xlsx::percorrer_planilhas(arquivo, [&](const xlsx::Planilha& p) {
                    for (const auto& c : p.celulas) bytes += c.texto.size();
                });
                return LIDA;
            } catch (const xlsx::ErroXlsx&) {
                return RECUSADA;
            }
        });
        // Read: the file read to its end (with or without keys); refused: the read stopped.
        const auto lista = medir([&] {
            // A refusal is recognised by a log line that starts with ❌, and this is checked first;
            // otherwise novo_lote tells a file with keys from one without.
            const auto r = consulta::importar_arquivo_chaves(arquivo, consulta::PERFIL_MDFE);
            for (const auto& linha : r.linhas_log)
                if (linha.rfind("❌", 0) == 0) return RECUSADA;
            return r.novo_lote ? LIDA : SEM_CHAVE;
        });
        const auto mb = [](long long b) { return static_cast<double>(b) / (1024.0 * 1024.0); };
        std::printf("%-48s %6.0f KB | %-10s %8.1f %7.2f | %-10s %8.1f %7.2f | %-10s %8.1f %7.2f\n", a.nome,
                    static_cast<double>(std::filesystem::file_size(arquivo)) / 1024.0, cadastro.resultado(),
                    mb(cadastro.filho.pico), cadastro.segundos, todas.resultado(), mb(todas.filho.pico), todas.segundos,
                    lista.resultado(), mb(lista.filho.pico), lista.segundos);
        // Shows each row as soon as it is done, and keeps it out of the buffer that the next
        // sample's children would inherit.
        std::fflush(stdout);
    }
    return 0;
}
