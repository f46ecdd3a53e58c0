// The browser's profile (the history of the portal pages visited) is made by the driver in the
// run's own temporary folder: closing the browser leaves nothing of it in the system's
// temporary folder, while a browser left open for the user keeps its profile.
#include "core/configuracoes.h"
#include "mock_portal/portal_falso.h"
#include "navegador_teste.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <iostream>

namespace arbenta::robots {
namespace {

namespace fs = std::filesystem;

// Chromium's switches for this machine, without a profile of the test's own: the driver makes
// the profile, as for the user.
std::vector<std::string> sem_perfil_proprio() {
    auto a = teste::argumentos_teste("x");
    std::erase_if(a, [](const std::string& s) { return s.rfind("--user-data-dir=", 0) == 0; });
    return a;
}

// Points the system's temporary folder (TMPDIR) at a folder of the test's own, with a short
// path as /tmp is (the browser's local socket lives under it).
class TemporarioProprio {
public:
    TemporarioProprio() {
        char modelo[] = "/tmp/abtXXXXXX";
        if (mkdtemp(modelo)) pasta_ = modelo;
        const char* antes = std::getenv("TMPDIR");
        if (antes) antes_ = antes;
        setenv("TMPDIR", pasta_.c_str(), 1);
    }
    ~TemporarioProprio() {
        if (antes_) {
            setenv("TMPDIR", antes_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        std::error_code ec;
        fs::remove_all(pasta_, ec);
    }
    const fs::path& caminho() const { return pasta_; }

private:
    fs::path pasta_;
    std::optional<std::string> antes_;
};

TEST(PerfilNavegador, ClosingTheBrowserLeavesNoProfileBehind) {
    ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
    teste::PortalFalso portal;
    teste::PastaTemporaria downloads;
    TemporarioProprio tmp;
    for (const auto& [nome, opcoes] : std::vector<std::pair<std::string, OpcoesNavegador>>{
             {"nfe", opcoes_nfe(downloads.caminho())}, {"certidão", opcoes_utilitarios(downloads.caminho())}}) {
        OpcoesNavegador o = opcoes;
        o.argumentos_extras = sem_perfil_proprio();
        auto n = criar_driver(o, *configuracoes());
        ASSERT_FALSE(n->pasta_temporaria().empty()) << nome;
        EXPECT_EQ(n->pasta_temporaria().parent_path(), tmp.caminho()) << nome;
        n->sessao().abrir(portal.url(teste::CAMINHO_LOGIN_NFE));
        ASSERT_FALSE(teste::nomes_na_pasta(n->pasta_temporaria()).empty()) << nome << ": o perfil é feito ali";

        const auto inicio = std::chrono::steady_clock::now();
        n->fechar();
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        std::cout << nome << ": fechado em " << segundos << " s\n";
        EXPECT_TRUE(teste::nomes_na_pasta(tmp.caminho()).empty())
            << nome << ": " << ::testing::PrintToString(teste::nomes_na_pasta(tmp.caminho()));
        EXPECT_TRUE(teste::processos_com(n->pasta_temporaria().string()).empty()) << nome;
    }
}

TEST(PerfilNavegador, ABrowserLeftOpenKeepsItsProfile) {
    ASSERT_NO_FATAL_FAILURE(teste::exigir_navegador());
    teste::PortalFalso portal;
    TemporarioProprio tmp;
    OpcoesNavegador o = opcoes_efiscalizacao();
    o.argumentos_extras = sem_perfil_proprio();
    auto n = criar_driver(o, *configuracoes());
    const fs::path pasta = n->pasta_temporaria();
    n->sessao().abrir(portal.url(teste::CAMINHO_LOGIN_NFE));
    n->soltar();
    EXPECT_FALSE(teste::nomes_na_pasta(pasta).empty()) << "a janela do usuário continua com o seu perfil";
    EXPECT_FALSE(teste::processos_com(pasta.string()).empty()) << "a janela continua aberta";
    // This test's own window: closed here.
    teste::encerrar_processos_com(pasta.string());
    teste::esperar_ate([&] { return teste::processos_com(pasta.string()).empty(); });
    std::error_code ec;
    fs::remove_all(pasta, ec);
}

}  // namespace
}  // namespace arbenta::robots
