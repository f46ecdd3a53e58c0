#include "core/empresa.h"
#include "core/fernet.h"
#include "core/loja.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace arbenta;
namespace fs = std::filesystem;

namespace {

ListaEmpresas exemplo() {
    ListaEmpresas l;
    l.push_back(nova_empresa("Água Clara Ltda", "12.345.678/0001-90", "", "usuário", "s3nh@\"x\""));
    Empresa antiga = Empresa::object();  // imported record: other keys, other order
    antiga["cnpj"] = "98765432000110";
    antiga["nome"] = "Antiga";
    antiga["extra"] = {{"a", 1}, {"b", nlohmann::ordered_json::array()}};
    l.push_back(antiga);
    return l;
}

std::string capturar_saida(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Loja, TextoIgualAoDoPython) {
    const auto lista = exemplo();
    const std::string nosso = loja::serializar(lista);
    EXPECT_EQ(loja::serializar({}), "[]");
    EXPECT_EQ(nosso.find("\\u"), std::string::npos);
    EXPECT_NE(nosso.find("Água"), std::string::npos);
    EXPECT_NE(nosso.back(), '\n');
    EXPECT_NE(nosso.substr(0, 3), "\xEF\xBB\xBF");

    if (!teste::programa_existe("python3")) GTEST_SKIP() << "python3 ausente";
    auto r = teste::executar("python3", {"-c",
                                         "import sys,json;sys.stdout.buffer.write(json.dumps(json.loads("
                                         "sys.stdin.buffer.read()),indent=4,ensure_ascii=False).encode())"},
                             nosso);
    ASSERT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, nosso);
}

TEST(Loja, GravaECarregaMantendoOrdemEChavesDesconhecidas) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    const auto arquivo = tmp / "empresas.enc";
    loja::gravar_empresas(arquivo, chave, exemplo(), tmp / "backups_auto");
    const std::string bytes = teste::ler_arquivo(arquivo);
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_EQ(fernet::descriptografar(chave, bytes), loja::serializar(exemplo()));

    ListaEmpresas lida;
    const std::string saida = capturar_saida([&] { lida = loja::carregar_empresas(arquivo, chave); });
    EXPECT_EQ(saida, "✓ Empresas carregadas com segurança: 2\n");
    ASSERT_EQ(lida.size(), 2u);
    EXPECT_EQ(lida[1].begin().key(), "cnpj");
    EXPECT_EQ(lida[1]["extra"]["a"], 1);
    EXPECT_EQ(campo(lida[0], "nome"), "Água Clara Ltda");
}

TEST(Loja, FalhasDeCargaDaoListaVazia) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    struct Caso {
        const char* nome;
        std::string bytes;
        bool linha_de_erro;
    };
    std::string alterado = fernet::criptografar(chave, "[]");
    alterado[20] = alterado[20] == 'A' ? 'B' : 'A';
    const std::vector<Caso> casos = {
        {"outra chave", fernet::criptografar(fernet::gerar_chave(), "[]"), true},
        {"alterado", alterado, true},
        {"texto puro", "[{\"nome\": \"x\"}]", true},
        {"vazio", "", true},
        {"não é JSON", fernet::criptografar(chave, "[{\"senha\": \"segredo123\""), true},
        {"não é UTF-8", fernet::criptografar(chave, "[\"\xff\xfe\"]"), true},
        {"objeto", fernet::criptografar(chave, "{\"nome\": \"x\"}"), false},
        {"número", fernet::criptografar(chave, "42"), false},
    };
    for (const auto& c : casos) {
        const auto arquivo = tmp / "empresas.enc";
        teste::escrever_arquivo(arquivo, c.bytes);
        ListaEmpresas lida{nova_empresa("x", "", "", "u", "s")};
        const std::string saida = capturar_saida([&] { lida = loja::carregar_empresas(arquivo, chave); });
        EXPECT_TRUE(lida.empty()) << c.nome;
        EXPECT_EQ(saida.rfind("Erro ao carregar empresas criptografadas: ", 0) == 0, c.linha_de_erro) << c.nome << saida;
        EXPECT_EQ(saida.find("segredo123"), std::string::npos) << "a mensagem não cita o conteúdo";
        EXPECT_EQ(teste::ler_arquivo(arquivo), c.bytes) << "a carga não muda o arquivo";
    }
    EXPECT_TRUE(loja::carregar_empresas(tmp / "ausente.enc", chave).empty());
}

TEST(Loja, GravarSobreLojaIlegivelGuardaUmaCopia) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    const std::string antigo = fernet::criptografar(fernet::gerar_chave(), "[]");
    teste::escrever_arquivo(tmp / "empresas.enc", antigo);
    loja::gravar_empresas(tmp / "empresas.enc", chave, exemplo(), tmp / "backups_auto");
    loja::gravar_empresas(tmp / "empresas.enc", chave, exemplo(), tmp / "backups_auto");
    std::vector<fs::path> copias;
    for (const auto& e : fs::directory_iterator(tmp / "backups_auto")) copias.push_back(e.path());
    ASSERT_EQ(copias.size(), 1u);
    EXPECT_EQ(copias[0].filename().string().rfind("empresas_ilegivel_", 0), 0u);
    EXPECT_EQ(teste::ler_arquivo(copias[0]), antigo);
    EXPECT_TRUE(loja::arquivo_e_loja_valida(tmp / "empresas.enc", chave));
}

// A store path that cannot be written (here a folder) fails the save and leaves no "unreadable
// store" copy behind: there is no store file whose bytes could be lost.
TEST(Loja, GravarSobrePastaFalhaSemCopiaIlegivel) {
    teste::PastaTemporaria tmp;
    fs::create_directories(tmp / "empresas.enc");
    teste::escrever_arquivo(tmp / "empresas.enc" / "x", "x");
    EXPECT_ANY_THROW(loja::gravar_empresas(tmp / "empresas.enc", fernet::gerar_chave(), exemplo(), tmp / "backups_auto"));
    EXPECT_TRUE(!fs::exists(tmp / "backups_auto") || fs::is_empty(tmp / "backups_auto"));
}

TEST(Loja, CopiasRotativas) {
    teste::PastaTemporaria tmp;
    const auto loja_arq = tmp / "empresas.enc";
    const auto pasta = tmp / "backups_auto";
    EXPECT_FALSE(loja::criar_backup_automatico(loja_arq, pasta)) << "sem loja, nenhuma cópia";

    teste::escrever_arquivo(loja_arq, "token");
    const auto tempo = fs::file_time_type::clock::now() - std::chrono::hours(30);
    fs::last_write_time(loja_arq, tempo);
    fs::create_directories(pasta);
    for (int i = 0; i < 12; ++i) teste::escrever_arquivo(pasta / ("empresas_backup_20200101_0000" + std::to_string(10 + i) + ".json"), "x");
    teste::escrever_arquivo(pasta / "empresas_20200101_000000.json", "legado");

    auto nova = loja::criar_backup_automatico(loja_arq, pasta);
    ASSERT_TRUE(nova);
    auto de_novo = loja::criar_backup_automatico(loja_arq, pasta);  // same second (usually): replaces
    ASSERT_TRUE(de_novo);
    EXPECT_EQ(teste::ler_arquivo(*de_novo), "token");
    EXPECT_EQ(fs::last_write_time(*de_novo), tempo);

    int rotativas = 0;
    for (const auto& e : fs::directory_iterator(pasta)) {
        if (e.path().filename().string().rfind("empresas_backup_", 0) == 0) ++rotativas;
    }
    EXPECT_EQ(rotativas, 10);
    EXPECT_TRUE(fs::exists(pasta / "empresas_20200101_000000.json"));
    EXPECT_TRUE(fs::exists(*de_novo));
    EXPECT_FALSE(fs::exists(pasta / "empresas_backup_20200101_000010.json"));
}

TEST(Loja, CopiaComTempoAtual) {
    teste::PastaTemporaria tmp;
    teste::escrever_arquivo(tmp / "a", "x");
    fs::last_write_time(tmp / "a", fs::file_time_type::clock::now() - std::chrono::hours(48));
    loja::copiar_arquivo(tmp / "a", tmp / "b", false);
    EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(tmp / "b"), std::chrono::minutes(1));
}

#ifndef _WIN32
TEST(Loja, GravacaoInterrompidaDeixaLojaLegivel) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    const auto arquivo = tmp / "empresas.enc";
    loja::gravar_empresas(arquivo, chave, exemplo(), tmp / "b");
    ListaEmpresas grande;
    for (int i = 0; i < 20000; ++i) grande.push_back(nova_empresa("Empresa " + std::to_string(i), "", "", "u", std::string(200, 's')));
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;) loja::gravar_empresas(arquivo, chave, grande, tmp / "b");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 37 * tentativa));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        EXPECT_TRUE(loja::arquivo_e_loja_valida(arquivo, chave)) << "tentativa " << tentativa;
    }
}
#endif
