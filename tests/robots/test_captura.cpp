// The capture rules of the watched download folder.
#include "robots/captura.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace arbenta::robots {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Capture options for quick tests: the folder is polled every 50 ms, up to `limite`. The injected
// clock runs `adiante` ahead, so with 121 s a file written just now looks 121 s old, without any
// real waiting.
OpcoesCaptura rapida(std::chrono::milliseconds limite, std::chrono::seconds adiante = 0s) {
    OpcoesCaptura o;
    o.limite = limite;
    o.intervalo = 50ms;
    o.agora = [adiante] { return std::chrono::system_clock::now() + adiante; };
    return o;
}

// Each row gets a fresh folder: the `antes` files are written, the names are noted, the `depois`
// files arrive, and the capture then runs for at most 300 ms. The rows of 119 s and 121 s stand on
// the two sides of the age limit, which the NF-e and certificate rules apply and the DAE rule does
// not (500 s is still taken).
TEST(Captura, RulesAsATable) {
    struct Caso {
        std::string nome;
        RegraCaptura regra;
        std::vector<std::string> antes;   // in the folder when its names are noted
        std::vector<std::string> depois;  // arriving after (a name ending in "/" is a folder)
        std::chrono::seconds adiante;     // the clock moved forward
        std::string esperado;             // "" = nothing
    };
    const std::vector<Caso> casos = {
        {"final file taken", RegraCaptura::Nfe, {}, {"planilha.csv"}, 0s, "planilha.csv"},
        {"noted name never taken", RegraCaptura::Nfe, {"velho.csv"}, {}, 0s, ""},
        {"partial and temp names passed over", RegraCaptura::Nfe, {},
         {"a.csv.crdownload", "b.tmp", ".org.chromium.Chromium.x1Y2"}, 0s, ""},
        {"folders are not files", RegraCaptura::Nfe, {}, {"pasta.csv/"}, 0s, ""},
        {"121 s old not taken", RegraCaptura::Nfe, {}, {"planilha.csv"}, 121s, ""},
        {"119 s old taken", RegraCaptura::Nfe, {}, {"planilha.csv"}, 119s, "planilha.csv"},
        {"certificate takes only a pdf", RegraCaptura::Certidao, {"antiga.pdf"}, {"nota.txt", "certidao.pdf"}, 0s,
         "certidao.pdf"},
        {"certificate: old pdf refused", RegraCaptura::Certidao, {}, {"certidao.pdf"}, 121s, ""},
        {"DAE waits while a download is partial", RegraCaptura::Dae, {}, {"lista.pdf", "x.pdf.crdownload"}, 0s, ""},
        {"DAE: a partial left before holds nothing back", RegraCaptura::Dae, {"y.crdownload"}, {"lista.pdf"}, 0s,
         "lista.pdf"},
        {"the final name's placeholder waits for its partial file", RegraCaptura::Nfe, {},
         {"planilha.csv", "planilha.csv.crdownload"}, 0s, ""},
        {"certificate: the same", RegraCaptura::Certidao, {}, {"certidao.pdf", ".org.chromium.Chromium.a1"}, 0s, ""},
        {"an old partial file does not hold the spreadsheet back", RegraCaptura::Nfe, {"x.crdownload"},
         {"planilha.csv"}, 0s, "planilha.csv"},
        {"DAE takes a new pdf, whatever its age", RegraCaptura::Dae, {"velha.pdf"}, {"lista.pdf"}, 500s, "lista.pdf"},
    };
    for (const auto& c : casos) {
        teste::PastaTemporaria pasta;
        for (const auto& n : c.antes) teste::escrever_arquivo(pasta / n, "x");
        // Must run between the two groups of files: a name noted here is never taken, so noting
        // later would hide the arrivals as well.
        const auto notados = anotar_nomes(pasta.caminho());
        for (const auto& n : c.depois) {
            if (n.back() == '/') {
                // The closing slash only marks a folder in the table and is cut off: "pasta.csv/"
                // becomes a folder named pasta.csv, which has a spreadsheet's name but is no file.
                fs::create_directory(pasta / n.substr(0, n.size() - 1));
            } else {
                teste::escrever_arquivo(pasta / n, "dados");
            }
        }
        std::atomic<bool> rodando{true};
        const auto r = aguardar_download(pasta.caminho(), c.regra, notados, &rodando, rapida(300ms, c.adiante));
        // The flag stays true for the whole run, so a row that expects nothing must end by its
        // time limit and not report a stop.
        EXPECT_FALSE(r.interrompido) << c.nome;
        // No file is turned into "", so a row that expects nothing also fails when some file is
        // taken.
        EXPECT_EQ(r.arquivo ? r.arquivo->filename().string() : "", c.esperado) << c.nome;
    }
}

TEST(Captura, PartialNamePassedOverUntilChromeGivesTheFinalName) {
    teste::PastaTemporaria pasta;
    teste::escrever_arquivo(pasta / "NFe.csv.crdownload", "meio");
    std::thread chrome([&] {
        // The partial name lasts about 400 ms, well inside the 5 s limit, so the capture has to
        // pass it over on several polls before the rename.
        std::this_thread::sleep_for(400ms);
        fs::rename(pasta / "NFe.csv.crdownload", pasta / "NFe.csv");
    });
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = aguardar_download(pasta.caminho(), RegraCaptura::Nfe, {}, nullptr, rapida(5000ms));
    // Joined before the first ASSERT: that macro returns on failure, and destroying a thread that
    // is still joinable ends the whole test program.
    chrome.join();
    ASSERT_TRUE(r.arquivo);
    EXPECT_EQ(r.arquivo->filename().string(), "NFe.csv");
    // The thread starts shortly before `inicio` is read, so the measured wait can be a little
    // under 400 ms; 350 ms allows for that.
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, 350ms);
}

TEST(Captura, NewestOfTwoNewFiles) {
    teste::PastaTemporaria pasta;
    teste::escrever_arquivo(pasta / "primeiro.csv", "1");
    std::this_thread::sleep_for(1100ms);  // also beats a one-second timestamp resolution
    teste::escrever_arquivo(pasta / "segundo.csv", "2");
    // No names were noted, so both files count as new and only their times decide between them.
    const auto r = aguardar_download(pasta.caminho(), RegraCaptura::Nfe, {}, nullptr, rapida(300ms));
    ASSERT_TRUE(r.arquivo);
    EXPECT_EQ(r.arquivo->filename().string(), "segundo.csv");
}

// The flag drops after 300 ms. The NF-e and DAE captures must report the stop, while the
// certificate capture ignores it and runs to its own limit.
TEST(Captura, StopEndsTheCaptureWithinAboutASecondExceptForTheCertificate) {
    for (auto regra : {RegraCaptura::Nfe, RegraCaptura::Dae, RegraCaptura::Certidao}) {
        teste::PastaTemporaria pasta;
        std::atomic<bool> rodando{true};
        OpcoesCaptura o;  // the production poll of one second
        // For the first two rules the value is zero, yet the capture must still be waiting when
        // the flag drops at 300 ms, or `interrompido` would be false.
        o.limite = regra == RegraCaptura::Certidao ? 2500ms : 0ms;
        std::thread botao([&] {
            std::this_thread::sleep_for(300ms);
            rodando = false;
        });
        const auto inicio = std::chrono::steady_clock::now();
        const auto r = aguardar_download(pasta.caminho(), regra, {}, &rodando, o);
        const auto gasto = std::chrono::steady_clock::now() - inicio;
        botao.join();
        EXPECT_FALSE(r.arquivo);
        if (regra == RegraCaptura::Certidao) {
            EXPECT_FALSE(r.interrompido);
            // The limit is 2500 ms; the check leaves 100 ms for timer differences.
            EXPECT_GE(gasto, 2400ms);
        } else {
            EXPECT_TRUE(r.interrompido);
            EXPECT_LT(gasto, 30s) << "ended by the stop, not by the time limit";
        }
    }
}

// Makes the same checks as the test of that name in test_arquivamento.cpp, so a change to the
// filing rule has to be carried into both.
TEST(Captura, FilingNeverReplacesAnExistingFile) {
    teste::PastaTemporaria pasta;
    teste::escrever_arquivo(pasta / "novo.csv", "novo");
    teste::escrever_arquivo(pasta / "NFe_1_202505_101010.csv", "antigo");
    EXPECT_THROW(mover_sem_substituir(pasta / "novo.csv", pasta / "NFe_1_202505_101010.csv"), std::runtime_error);
    EXPECT_EQ(teste::ler_arquivo(pasta / "NFe_1_202505_101010.csv"), "antigo");
    EXPECT_EQ(teste::ler_arquivo(pasta / "novo.csv"), "novo");
    mover_sem_substituir(pasta / "novo.csv", pasta / "NFe_1_202505_101011.csv");
    EXPECT_EQ(teste::ler_arquivo(pasta / "NFe_1_202505_101011.csv"), "novo");
    EXPECT_FALSE(fs::exists(pasta / "novo.csv"));
}

}  // namespace
}  // namespace arbenta::robots
