// Writes realistic NF-e spreadsheets (Latin-1, ";", the portal's columns) for the benchmark:
//   gerar_planilhas_nfe PASTA [--arquivos N] [--linhas M] [--semente S]
// Half the files are issuer spreadsheets (about 30% of their notes go out of the state), half
// recipient ones; keys carry the leading apostrophe, about 2% of the rows repeat an earlier key and
// about 3% are cancelled.
#include "core/caminhos.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Folds each two-byte UTF-8 sequence led by C2 or C3 (U+0080 to U+00FF) into its one Latin-1 byte:
// "ç", C3 A7, gives (3 << 6) | 0x27 = E7. Other bytes pass unchanged, so a character above U+00FF
// would leave its raw UTF-8 bytes in the output.
std::string latin1(const std::string& utf8) {
    std::string r;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size())
            r += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        else
            r += static_cast<char>(c);
    }
    return r;
}

std::string digitos(std::mt19937_64& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
}

std::string dois(unsigned v) {
    std::string s = std::to_string(v);
    if (v < 10) s.insert(0, 1, '0');
    return s;
}

// Draws 1000 to 5000999 cents, so the text runs from "10,00" to "50.009,99"; whole cents keep
// rounding out of it.
std::string valor_br(std::mt19937_64& rng) {
    const unsigned long long centavos = 1000 + rng() % 5000000;
    std::string inteiro = std::to_string(centavos / 100);
    std::string agrupado;
    for (size_t i = 0; i < inteiro.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three: "50009" gets it at
        // i = 2, giving "50.009". The test on i keeps "100" from becoming ".100".
        if (i && (inteiro.size() - i) % 3 == 0) agrupado += '.';
        agrupado += inteiro[i];
    }
    return agrupado + "," + dois(static_cast<unsigned>(centavos % 100));
}

int uso() {
    std::cerr << "uso: gerar_planilhas_nfe PASTA [--arquivos N] [--linhas M] [--semente S]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string pasta;
    long arquivos = 200, linhas = 2000;
    unsigned long long semente = 42;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        try {
            // An option given last, without its value, falls past these tests and the folder test
            // (it starts with "--") to the usage text.
            if (a == "--arquivos" && i + 1 < argc) arquivos = std::stol(argv[++i]);
            else if (a == "--linhas" && i + 1 < argc) linhas = std::stol(argv[++i]);
            else if (a == "--semente" && i + 1 < argc) semente = std::stoull(argv[++i]);
            else if (pasta.empty() && a.rfind("--", 0) != 0) pasta = a;
            else return uso();
        } catch (const std::exception&) {
            return uso();
        }
    }
    // Zero rows gives files with the header alone. A negative count must stop here, before the
    // cast to size_t below turns it into a huge reservation.
    if (pasta.empty() || arquivos < 1 || linhas < 0) return uso();

    const std::vector<std::string> empresas = {
        "Comércio de Alimentos São João Ltda", "Indústria Baiana de Plásticos S.A.", "Farmácia Popular Ação Ltda",
        "Transportes Irmãos Conceição ME",     "Distribuidora Nordeste Eireli",      "Açougue e Mercearia Boa Esperança",
        "Confecções Paraguaçu Ltda",           "Móveis e Decoração Itapuã",          "Cerâmica Recôncavo S.A.",
        "Papelaria Pelourinho Ltda"};
    const std::vector<std::string> ufs_fora = {"SP", "PE", "MG", "RJ", "SE", "AL", "PR", "GO", "CE", "RS"};
    // The loop below writes its 13 fields by hand in this order, so a column added here needs its
    // value at the same place there.
    const std::string cabecalho = latin1(
        "Chave de Acesso;Numero NF-e;Serie;Data de Emissao;CNPJ Emitente;Razao Social Emitente;UF Emit.;"
        "CNPJ Destinatario;Razao Social Destinatário;UF Dest.;Valor;Tipo de Operação;Situação\r\n");
    std::vector<std::string> nomes_latin1;
    for (const auto& e : empresas) nomes_latin1.push_back(latin1(e));
    const std::string saida = latin1("1 - Saída"), entrada = "0 - Entrada";

    // One generator feeds the files in turn: raising --arquivos leaves the earlier files as they
    // were, while another --linhas changes those after the first.
    std::mt19937_64 rng(semente);
    const std::filesystem::path destino = arbenta::caminho_utf8(pasta);
    std::filesystem::create_directories(destino);
    unsigned long long bytes_total = 0;
    for (long f = 0; f < arquivos; ++f) {
        // Eight digits counted up from 10000000, "0001" and two more make 14: f = 7 gives
        // "10000007000107". The last two are only f % 100, not calculated check digits.
        const std::string cnpj = std::to_string(10000000 + f) + "0001" + dois(static_cast<unsigned>(f % 100));
        const bool emitente = f % 2 == 0;
        const unsigned mes = 1 + static_cast<unsigned>(f % 12);
        const std::string aamm = "24" + dois(mes);
        // The file number read as seconds makes the time: f = 3725 gives "010205".
        const std::string nome = "NFe_" + cnpj + "_2024" + dois(mes) + "_" + dois(static_cast<unsigned>(f / 3600 % 24)) +
                                 dois(static_cast<unsigned>(f / 60 % 60)) + dois(static_cast<unsigned>(f % 60)) + ".csv";
        const std::string& razao = nomes_latin1[static_cast<size_t>(f) % nomes_latin1.size()];

        std::string texto = cabecalho;
        texto.reserve(static_cast<size_t>(linhas) * 260 + cabecalho.size());
        std::vector<std::string> chaves;
        for (long l = 0; l < linhas; ++l) {
            const std::string outro_cnpj = digitos(rng, 14);
            const std::string& outro_nome = nomes_latin1[rng() % nomes_latin1.size()];
            const std::string uf_outro = rng() % 10 < 3 ? ufs_fora[rng() % ufs_fora.size()] : "BA";
            // The key carries the issuer's CNPJ, which is the other party's in a recipient
            // spreadsheet.
            const std::string cnpj_emit = emitente ? cnpj : outro_cnpj;
            std::string chave;
            // The empty test comes first because the draw below divides by the list's size. A
            // repeated row shares only the key: its number, date, value and other party are drawn
            // afresh.
            if (!chaves.empty() && rng() % 50 == 0) {
                chave = chaves[rng() % chaves.size()];
            } else {
                // The lengths must add up to 44: 2 + 4 + 14 + 5 + 9 + 1 + 8, and the last digit,
                // which is drawn and not computed from the others.
                chave = "29" + aamm + cnpj_emit + "55001" + digitos(rng, 9) + "1" + digitos(rng, 8);
                chave += static_cast<char>('0' + rng() % 10);
                chaves.push_back(chave);
            }
            const std::string numero = std::to_string(1 + rng() % 999999);
            // Days stop at 28 so that the date exists in every month, February included.
            const std::string data = dois(1 + static_cast<unsigned>(rng() % 28)) + "/" + dois(mes) + "/2024 " +
                                     dois(static_cast<unsigned>(rng() % 24)) + ":" +
                                     dois(static_cast<unsigned>(rng() % 60)) + ":" + dois(static_cast<unsigned>(rng() % 60));
            texto += "'" + chave + ";" + numero + ";1;" + data + ";";
            texto += emitente ? cnpj + ";" + razao + ";BA;" + outro_cnpj + ";" + outro_nome + ";" + uf_outro + ";"
                              : outro_cnpj + ";" + outro_nome + ";" + uf_outro + ";" + cnpj + ";" + razao + ";BA;";
            texto += valor_br(rng) + ";" + (rng() % 10 ? saida : entrada) + ";" +
                     (rng() % 33 ? "Autorizada" : "Cancelada") + "\r\n";
        }
        // Binary mode keeps the "\r\n" written above from being translated again on platforms that
        // expand "\n".
        std::ofstream out(destino / nome, std::ios::binary | std::ios::trunc);
        out.write(texto.data(), static_cast<std::streamsize>(texto.size()));
        if (!out) {
            std::cerr << "falha ao gravar " << nome << "\n";
            return 1;
        }
        bytes_total += texto.size();
    }
    std::printf("%ld planilha(s) de %ld linhas em %s (%.1f MB)\n", arquivos, linhas, pasta.c_str(),
                static_cast<double>(bytes_total) / 1e6);
    return 0;
}
