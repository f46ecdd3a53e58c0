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

using namespace arbenta;

namespace {

// The program's line once start-up has ended: every folder and file it makes is there.
constexpr const char* LINHA_INICIADO = "✓ Sistema iniciado.";

// Reads what the program prints until `linha` shows up, or the program ends, or (a bound for a
// broken build, not a measure of speed) two minutes pass.
std::string esperar_linha(QProcess& p, const std::string& linha) {
    std::string saida;
    const auto fim = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (saida.find(linha) == std::string::npos && std::chrono::steady_clock::now() < fim) {
        if (!p.waitForReadyRead(200) && p.state() == QProcess::NotRunning) break;
        saida += p.readAllStandardOutput().toStdString();
    }
    return saida + p.readAllStandardOutput().toStdString();
}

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
