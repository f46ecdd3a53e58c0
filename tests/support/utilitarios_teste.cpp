#include "utilitarios_teste.h"

#include "core/caminhos.h"

#include <thread>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace arbenta::teste {

PastaTemporaria::PastaTemporaria() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto c = base / ("arbenta_teste_" + std::to_string(gen()));
        if (std::filesystem::create_directory(c)) {
            caminho_ = c;
            return;
        }
    }
    throw std::runtime_error("não foi possível criar pasta temporária");
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ec;
    std::filesystem::remove_all(caminho_, ec);
}

std::string ler_arquivo(const std::filesystem::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("não abriu " + caminho.string());
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string ler_dados_teste(const std::string& relativo) {
    const char* pasta = std::getenv("ARBENTA_TEST_DATA");
    const std::filesystem::path base = pasta && *pasta ? std::filesystem::path(pasta) : std::filesystem::path(ARBENTA_DADOS_TESTE);
    return ler_arquivo(base / std::filesystem::u8path(relativo));
}

void escrever_arquivo(const std::filesystem::path& caminho, const std::string& bytes) {
    if (caminho.has_parent_path()) std::filesystem::create_directories(caminho.parent_path());
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("não escreveu " + caminho.string());
}

std::vector<std::string> nomes_na_pasta(const std::filesystem::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) nomes.push_back(nome_arquivo_utf8(e.path()));
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

ResultadoComando executar(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::string& entrada) {
    QProcess p;
    QStringList args;
    for (const auto& a : argumentos) args << QString::fromStdString(a);
    p.start(QString::fromStdString(programa), args);
    ResultadoComando r;
    if (!p.waitForStarted(10000)) return r;
    if (!entrada.empty()) p.write(entrada.data(), static_cast<qint64>(entrada.size()));
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = p.readAllStandardOutput().toStdString();
    return r;
}

bool programa_existe(const std::string& programa) {
    return !QStandardPaths::findExecutable(QString::fromStdString(programa)).isEmpty();
}

std::vector<long> processos_com(const std::string& trecho) {
    std::vector<long> r;
#ifdef __linux__
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string nome = e.path().filename().string();
        if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream f(e.path() / "cmdline", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        if (ss.str().find(trecho) != std::string::npos) r.push_back(std::stol(nome));
    }
#else
    (void)trecho;
#endif
    return r;
}

std::string python_com_cryptography() {
    for (const std::string candidato : {"/usr/bin/python3", "python3"}) {
        if (!programa_existe(candidato)) continue;
        if (executar(candidato, {"-c", "import cryptography.fernet"}).codigo == 0) return candidato;
    }
    return {};
}

bool esperar_ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!condicao()) {
        if (std::chrono::steady_clock::now() >= fim) return condicao();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace arbenta::teste
