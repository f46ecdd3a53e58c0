// Runs the processor's engine on a folder, as the "Proc. CSV" tab does in folder mode:
//   bench_processador [--sem-pdf] [--threads N] PASTA
// All three options on, or with --sem-pdf the TXT option only; N worker threads (default one per
// core; 1 handles the spreadsheets one at a time). Prints the engine's log lines, then the
// seconds of each phase (added up over the threads), the total and the peak memory.
#include "core/caminhos.h"
#include "core/planilha_nfe.h"
#include "core/processador/motor.h"
#include "core/tarefas.h"
#include "platform/alocador.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

using namespace arbenta;

// Stands in for the dialogs: both kinds of question are answered yes at once, so a run never waits
// for a person and the times hold no pauses.
class InteracaoConsole : public InteracaoUsuario {
public:
    void log(const std::string& mensagem) override { std::cout << mensagem << '\n'; }
    bool perguntar_ok_cancelar(const std::string&, const std::string&) override { return true; }
    bool perguntar_sim_nao(const std::string&, const std::string&) override { return true; }
    void mostrar_caixa(TipoCaixa, const std::string& titulo, const std::string& texto) override {
        std::cout << "[" << titulo << "] " << texto << '\n';
    }
};

// Gives the engine what the tab's controls would: the folder mode, the path and the options. The
// single flag pdf_ drives both the PDF and the total, while the TXT stays on.
class AbaBench : public processador::AbaProcessador {
public:
    AbaBench(std::filesystem::path pasta, bool pdf) : pasta_(std::move(pasta)), pdf_(pdf) {}
    processador::SelecaoProcessador ler_selecao() override { return {"pasta", pasta_, {}}; }
    bool gerar_txt() override { return true; }
    bool gerar_pdf() override { return pdf_; }
    bool gerar_total() override { return pdf_; }
    std::vector<std::string> buscar_razoes_sociais(const std::vector<std::string>& cnpjs) override {
        std::vector<std::string> nomes;
        // One name is added per CNPJ, in the order received, so the result lines up with the
        // argument. empresas_ is never filled, so the lookups run against an empty register.
        for (const auto& c : cnpjs) nomes.push_back(processador::buscar_razao_social_por_cnpj(empresas_, c));
        return nomes;
    }
    void definir_arquivo_selecionado(const std::filesystem::path&) override {}
    void resultados_disponiveis() override {}

private:
    std::filesystem::path pasta_;
    bool pdf_;
    ListaEmpresas empresas_;
};

// Both branches give units of 1024 x 1024 bytes: Windows reports bytes, Linux kilobytes, so 204800
// there becomes 200. A failed query on Windows gives 0.
double pico_memoria_mb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS pmc{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return double(pmc.PeakWorkingSetSize) / 1048576.0;
    return 0;
#else
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0;  // kilobytes on Linux
#endif
}

double megabytes_de_planilhas(const std::filesystem::path& pasta) {
    std::uintmax_t total = 0;
    // Looks at the folder itself, not its subfolders, and counts just the files whose name is read
    // as an NF-e spreadsheet's. The sum is in decimal megabytes, unlike the memory figure.
    for (const auto& e : std::filesystem::directory_iterator(pasta)) {
        std::error_code ec;
        if (e.is_regular_file(ec) && ler_nome_planilha_nfe(nome_arquivo_utf8(e.path()))) total += e.file_size(ec);
    }
    return double(total) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the program sets it.
    arbenta::plataforma::configurar_alocador();
    bool pdf = true;
    // 0 stands for "not given" and is passed on as such; the option itself accepts 1 to 1024, so a
    // user cannot ask for 0.
    unsigned threads = 0;
    std::string pasta;
    bool uso_errado = false;
    for (int i = 1; i < argc && !uso_errado; ++i) {
        const std::string a = argv[i];
        if (a == "--sem-pdf") {
            pdf = false;
        } else if (a == "--threads" && i + 1 < argc) {
            try {
                const long n = std::stol(argv[++i]);
                uso_errado = n < 1 || n > 1024;
                threads = static_cast<unsigned>(n);
            } catch (const std::exception&) {
                uso_errado = true;
            }
        } else if (pasta.empty() && a.rfind("--", 0) != 0) {
            // Takes a single folder: a second one, an unknown option or a --threads without its
            // number falls to the branch below and prints the usage.
            pasta = a;
        } else {
            uso_errado = true;
        }
    }
    if (pasta.empty() || uso_errado) {
        std::cerr << "uso: bench_processador [--sem-pdf] [--threads N] PASTA\n";
        return 2;
    }
    const std::filesystem::path caminho = caminho_utf8(pasta);
    std::error_code ec;
    // With the error code, a path that is missing or cannot be examined gives the message instead
    // of an exception.
    if (!std::filesystem::is_directory(caminho, ec)) {
        std::cerr << "pasta não encontrada: " << pasta << "\n";
        return 2;
    }
    // Measured before the clock starts, so listing the folder is not part of the total.
    const double mb = megabytes_de_planilhas(caminho);

    InteracaoConsole ui;
    AbaBench aba(caminho, pdf);
    processador::TemposFases t;
    const auto inicio = std::chrono::steady_clock::now();
    processador::logic(aba, ui, &t, threads);
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();

    std::printf("threads: %u\n", threads ? threads : PoolTarefas::threads_padrao());
    std::printf("leitura: %.3f s\n", t.leitura);
    std::printf("regras: %.3f s\n", t.regras);
    std::printf("xlsx: %.3f s\n", t.xlsx);
    std::printf("txt: %.3f s\n", t.txt);
    std::printf("pdf: %.3f s\n", t.pdf);
    // These seconds are added up over the threads, so the rate is per thread: 400 MB read by 8
    // threads busy for 1 s each gives 50 MB/s, though the total shows about 1 s. The guard avoids
    // dividing by zero when nothing was read.
    const double entrada = t.leitura + t.regras;
    std::printf("entrada: %.1f MB, %.0f MB/s (leitura + regras)\n", mb, entrada > 0 ? mb / entrada : 0.0);
    std::printf("total: %.3f s\n", total);
    std::printf("pico de memória: %.1f MB\n", pico_memoria_mb());
    return 0;
}
