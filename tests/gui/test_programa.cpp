// The program itself, started as a user starts it, on the offscreen platform.
#include "core/fernet.h"

#include "utilitarios_teste.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

using namespace arbenta;

namespace {

// The program's line once start-up has ended: every folder and file it makes is there.
constexpr const char* LINHA_INICIADO = "✓ Sistema iniciado.";

// Reads what the program prints until one of `linhas` shows up, or the program ends, or (a
// bound for a broken build, not a measure of speed) two minutes pass.
std::string esperar_uma_das_linhas(QProcess& p, const std::vector<std::string>& linhas) {
    std::string saida;
    const auto achou = [&] {
        for (const auto& l : linhas) {
            if (saida.find(l) != std::string::npos) return true;
        }
        return false;
    };
    const auto fim = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!achou() && std::chrono::steady_clock::now() < fim) {
        if (!p.waitForReadyRead(200) && p.state() == QProcess::NotRunning) break;
        saida += p.readAllStandardOutput().toStdString();
    }
    return saida + p.readAllStandardOutput().toStdString();
}

std::string esperar_linha(QProcess& p, const std::string& linha) { return esperar_uma_das_linhas(p, {linha}); }

void preparar(QProcess& p, const std::filesystem::path& pasta) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("ARBENTA_BASE_DIR", QString::fromStdString(pasta.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
}

void encerrar(QProcess& p) {
    p.kill();
    p.waitForFinished(-1);
}

// Starts the program with BASE_DIR = pasta and returns what it printed once it is fully up.
std::string iniciar_e_ler(const std::filesystem::path& pasta) {
    const char* bin = std::getenv("ARBENTA_BIN");
    if (!bin) return "ARBENTA_BIN ausente";
    QProcess p;
    preparar(p, pasta);
    p.start(QString::fromUtf8(bin), {});
    const std::string saida = esperar_linha(p, LINHA_INICIADO);
    encerrar(p);
    return saida;
}

}  // namespace

TEST(Programa, PrimeiroInicioCriaPastasEChave) {
    teste::PastaTemporaria tmp;
    const std::string saida = iniciar_e_ler(tmp.caminho());
    ASSERT_NE(saida.find(LINHA_INICIADO), std::string::npos) << saida;
    for (const char* pasta : {"Config", "Config/backups_auto", "Downloads", "Downloads/Certidoes", "Downloads/Emitente",
                              "Downloads/Destinatário", "Downloads/DAE"}) {
        EXPECT_TRUE(std::filesystem::is_directory(tmp / pasta)) << pasta;
    }
    QSettings ini(QString::fromStdString((tmp / "Config/arbenta.ini").string()), QSettings::IniFormat);
    EXPECT_TRUE(fernet::chave_valida(ini.value("store/key").toString().toStdString()));
}

TEST(Programa, CarregaLojaEscritaPeloPython) {
    const std::string python = teste::python_com_cryptography();
    if (python.empty()) GTEST_SKIP() << "python3-cryptography ausente";
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    teste::escrever_arquivo(tmp / "Config/arbenta.ini", "[store]\nkey=" + chave + "\n");
    auto r = teste::executar(python, {"-c",
                                      "import sys,json;from cryptography.fernet import Fernet;"
                                      "k=sys.stdin.buffer.readline().strip();"
                                      "l=[{'nome':'Ação %d'%i,'cnpj':'','ie':'','usuario':'u','senha':'s'} for i in range(3)];"
                                      "sys.stdout.write(Fernet(k).encrypt(json.dumps(l,indent=4,ensure_ascii=False).encode()).decode())"},
                             chave + "\n");
    ASSERT_EQ(r.codigo, 0);
    teste::escrever_arquivo(tmp / "Config/empresas.enc", r.saida);
    const std::string saida = iniciar_e_ler(tmp.caminho());
    EXPECT_NE(saida.find("✓ Empresas carregadas com segurança: 3"), std::string::npos) << saida;
    EXPECT_EQ(saida.find(chave), std::string::npos) << "a chave nunca é impressa";
}

namespace {

// Every file and folder below pasta with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> retrato(const std::filesystem::path& pasta) {
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
        r[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
    }
    return r;
}

}  // namespace

// A second start on the same data folder says so and ends without touching any file; once the
// first program is gone (killed: its lock is left behind), the next start runs normally.
TEST(Programa, SegundoInicioNaMesmaPastaNaoMexeEmNada) {
    const char* bin = std::getenv("ARBENTA_BIN");
    if (!bin) GTEST_SKIP() << "ARBENTA_BIN ausente";
    teste::PastaTemporaria tmp;
    QProcess primeiro;
    preparar(primeiro, tmp.caminho());
    primeiro.start(QString::fromUtf8(bin), {});
    // Fully up: the picture is taken once it has written all it writes at start.
    ASSERT_NE(esperar_linha(primeiro, LINHA_INICIADO).find(LINHA_INICIADO), std::string::npos);
    const auto antes = retrato(tmp.caminho());
    ASSERT_TRUE(std::filesystem::exists(tmp / "Config/arbenta.lock"));

    QProcess segundo;
    preparar(segundo, tmp.caminho());
    segundo.start(QString::fromUtf8(bin), {});
    const std::string saida = esperar_linha(segundo, "já está em execução");
    EXPECT_NE(saida.find("O Arbenta Fiscal já está em execução."), std::string::npos) << saida;
    EXPECT_EQ(saida.find("VERIFICANDO DADOS LEGADO"), std::string::npos) << "o segundo não chega a iniciar";
    encerrar(segundo);  // the box waits for a click
    EXPECT_EQ(retrato(tmp.caminho()), antes);

    encerrar(primeiro);
    QProcess terceiro;
    preparar(terceiro, tmp.caminho());
    terceiro.start(QString::fromUtf8(bin), {});
    const std::string saida3 = esperar_linha(terceiro, LINHA_INICIADO);
    EXPECT_NE(saida3.find(LINHA_INICIADO), std::string::npos) << saida3;
    EXPECT_EQ(saida3.find("já está em execução"), std::string::npos);
    encerrar(terceiro);
}

// What a power cut leaves in the lock's place (an empty, cut or garbled file) never keeps the
// program from starting; a lock of another computer is named in the box and left as it is.
TEST(Programa, TravaQuebradaNaoImpedeOInicio) {
    const char* bin = std::getenv("ARBENTA_BIN");
    if (!bin) GTEST_SKIP() << "ARBENTA_BIN ausente";
    const std::string iniciou = LINHA_INICIADO;
    const std::string em_uso = "já está em execução";
    struct Caso {
        const char* nome;
        std::string conteudo;
    };
    for (const auto& c : std::vector<Caso>{{"vazia", ""},
                                           {"lixo", std::string("\0\0\0\xff\xfe", 5)},
                                           {"cortada", "1\narbenta\n"}}) {
        teste::PastaTemporaria tmp;
        teste::escrever_arquivo(tmp / "Config/arbenta.lock", c.conteudo);
        QProcess p;
        preparar(p, tmp.caminho());
        p.start(QString::fromUtf8(bin), {});
        const std::string saida = esperar_uma_das_linhas(p, {iniciou, em_uso});
        EXPECT_NE(saida.find(iniciou), std::string::npos) << c.nome << ": " << saida;
        EXPECT_EQ(saida.find(em_uso), std::string::npos) << c.nome;
        encerrar(p);
    }

    teste::PastaTemporaria tmp;
    const std::string de_outro = "4242\narbenta\noutro-pc\n";
    teste::escrever_arquivo(tmp / "Config/arbenta.lock", de_outro);
    QProcess p;
    preparar(p, tmp.caminho());
    p.start(QString::fromUtf8(bin), {});
    const std::string saida = esperar_uma_das_linhas(p, {iniciou, em_uso});
    EXPECT_NE(saida.find("O Arbenta Fiscal já está em execução."), std::string::npos) << saida;
    EXPECT_NE(saida.find("em uso por outro computador: outro-pc"), std::string::npos) << saida;
    EXPECT_EQ(saida.find(iniciou), std::string::npos) << "sem a resposta do usuário o programa não inicia";
    encerrar(p);  // the box waits for the answer
    EXPECT_EQ(teste::ler_arquivo(tmp / "Config/arbenta.lock"), de_outro);
}

// At start the program's own temporary files older than a day go from the folders it writes; a
// recent one (a write perhaps under way) stays.
TEST(Programa, TemporariosAntigosSaoRemovidosAoIniciar) {
    const char* bin = std::getenv("ARBENTA_BIN");
    if (!bin) GTEST_SKIP() << "ARBENTA_BIN ausente";
    teste::PastaTemporaria tmp;
    const auto antigo = tmp / "Config/.empresas.enc.0A1B2C3D.tmp";
    const auto recente = tmp / "Config/.empresas.enc.99999999.tmp";
    teste::escrever_arquivo(antigo, "parte");
    teste::escrever_arquivo(recente, "parte");
    std::filesystem::last_write_time(antigo, std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
    QProcess p;
    preparar(p, tmp.caminho());
    p.start(QString::fromUtf8(bin), {});
    const std::string saida = esperar_linha(p, LINHA_INICIADO);
    EXPECT_NE(saida.find("ℹ Arquivos temporários antigos removidos: 1"), std::string::npos) << saida;
    EXPECT_FALSE(std::filesystem::exists(antigo));
    EXPECT_TRUE(std::filesystem::exists(recente));
    encerrar(p);
}

#ifndef _WIN32
// Under a file-size limit a write fails and is reported; the signal of the limit does not end
// the program (here no byte may be written: the lock cannot be made, and the box says so).
TEST(Programa, LimiteDeTamanhoDeArquivoNaoEncerraOPrograma) {
    const char* bin = std::getenv("ARBENTA_BIN");
    if (!bin) GTEST_SKIP() << "ARBENTA_BIN ausente";
    teste::PastaTemporaria tmp;
    QProcess p;
    preparar(p, tmp.caminho());
    p.setChildProcessModifier([] {
        rlimit limite{0, 0};
        setrlimit(RLIMIT_FSIZE, &limite);
    });
    p.start(QString::fromUtf8(bin), {});
    const std::string saida = esperar_linha(p, "Não foi possível preparar");
    const bool derrubado = p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::CrashExit;
    EXPECT_FALSE(derrubado) << "o programa foi encerrado pelo sinal " << p.exitCode();
    EXPECT_NE(saida.find("Não foi possível preparar as pastas do sistema"), std::string::npos) << saida;
    EXPECT_NE(saida.find("arbenta.lock"), std::string::npos) << saida;
    encerrar(p);
}
#endif
