// The "Utilitários" tab as the main window builds it: the holders set by a pick, the service and
// link buttons handing their exact text to the starter, the company check of the services, the
// blank link cell and the folder shortcuts.
#include "ambiente_app.h"
#include "core/caminhos.h"
#include "gui/comum/caixa_log.h"
#include "gui/modulos/bloco_utilitarios.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace arbenta;
using teste::AmbienteApp;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> SERVICOS = {
    "Consulta Credenciamento", "Senha SEFAZ",          "Cadastro DIE",  "Certidão Estadual",
    "SPED ICMS/IPI",           "Débitos Tributários", "Consultar PAF", "Consulta Sócio/Responsável",
};
const std::vector<std::string> LINKS = {
    "Site SEFAZ",     "RICMS 2012",     "ANEXO I",       "Consulta NF-e",
    "Consulta NFC-e", "Consulta NF3-e", "Consulta CT-e", "Programas SPED",
};

// Row and column of a button in the grid of its box.
std::pair<int, int> posicao(QPushButton* botao) {
    for (auto* grade : botao->parentWidget()->findChildren<QGridLayout*>()) {
        const int i = grade->indexOf(botao);
        if (i < 0) continue;
        int linha = 0, coluna = 0, altura = 0, largura = 0;
        grade->getItemPosition(i, &linha, &coluna, &altura, &largura);
        return {linha, coluna};
    }
    return {-1, -1};
}

std::vector<std::string> textos(const std::vector<QPushButton*>& botoes) {
    std::vector<std::string> r;
    for (auto* b : botoes) r.push_back(b->text().toStdString());
    return r;
}

class Utilitarios : public ::testing::Test {
protected:
    void SetUp() override {
        Empresa sem_chaves;  // a record taken over from a previous installation: keys missing
        sem_chaves["nome"] = "Sem Chaves";
        sem_chaves["senha"] = "x";
        amb.gravar_loja({nova_empresa("ACME LTDA", "12.345.678/0001-90", "29.111.222", "acme_user", "acme_pass"),
                         sem_chaves});
        auto& app = amb.iniciar();
        aba = app.bloco<gui::BlocoUtilitarios>();
        ASSERT_NE(aba, nullptr);
        aba->iniciar_servico = [this](const std::string& s) { iniciados.push_back(s); };
    }

    AmbienteApp amb;
    gui::BlocoUtilitarios* aba = nullptr;
    std::vector<std::string> iniciados;
};

}  // namespace

TEST_F(Utilitarios, GradesDeBotoesComSeusTextos) {
    EXPECT_EQ(aba->cartoes.direito.titulo->text(), QStringLiteral("2. Ferramentas e Atalhos:"));
    EXPECT_EQ(textos(aba->botoes_servicos), SERVICOS);
    for (size_t i = 0; i < aba->botoes_servicos.size(); ++i) {
        EXPECT_EQ(posicao(aba->botoes_servicos[i]), std::make_pair(static_cast<int>(i) / 2, static_cast<int>(i) % 2)) << SERVICOS[i];
    }
    EXPECT_EQ(textos(aba->botoes_pastas),
              (std::vector<std::string>{"PASTA EMITENTE", "PASTA DESTINATÁRIO", "PASTA CERTIDÃO", "PASTA DAEs"}));
    for (size_t i = 0; i < aba->botoes_pastas.size(); ++i) {
        EXPECT_EQ(posicao(aba->botoes_pastas[i]), std::make_pair(static_cast<int>(i) / 2, static_cast<int>(i) % 2));
    }
    ASSERT_EQ(aba->botoes_links.size(), 9u);
    std::vector<std::string> links = LINKS;
    links.push_back("");
    EXPECT_EQ(textos(aba->botoes_links), links);
    for (size_t i = 0; i < aba->botoes_links.size(); ++i) {
        EXPECT_EQ(posicao(aba->botoes_links[i]), std::make_pair(static_cast<int>(i) / 3, static_cast<int>(i) % 3));
    }
    EXPECT_EQ(aba->btn_clear->text(), QStringLiteral("🧹 LIMPAR LOG"));
}

// Before any pick the holders are empty: the links start, and of the services only the two that
// need no company.
TEST_F(Utilitarios, SemEmpresaSoOsQueNaoPrecisamDela) {
    EXPECT_TRUE(aba->util_cnpj.empty() && aba->util_ie.empty() && aba->util_user.empty() && aba->util_pass.empty());
    for (auto* b : aba->botoes_servicos) b->click();
    EXPECT_EQ(iniciados, (std::vector<std::string>{"Consultar PAF", "Consulta Sócio/Responsável"}));
    const teste::CaixaVista atencao{QStringLiteral("aviso"), QStringLiteral("Atenção"),
                                    QStringLiteral("Selecione uma empresa primeiro na lista à esquerda.")};
    EXPECT_EQ(amb.dialogos.vistas, std::vector<teste::CaixaVista>(6, atencao));
    iniciados.clear();
    for (auto* b : aba->botoes_links) b->click();
    EXPECT_EQ(iniciados, LINKS) << "o nono botão, em branco, nunca inicia nada";
    EXPECT_EQ(amb.dialogos.vistas.size(), 6u);

    // A record whose CNPJ, IE and login are missing counts as no company.
    aba->seletor->botoes()[1]->click();
    EXPECT_EQ(aba->util_pass, "x");
    EXPECT_TRUE(aba->util_cnpj.empty() && aba->util_ie.empty() && aba->util_user.empty());
    iniciados.clear();
    aba->run_auto("Certidão Estadual");
    EXPECT_TRUE(iniciados.empty());
    EXPECT_EQ(amb.dialogos.vistas, std::vector<teste::CaixaVista>(7, atencao));
}

// With a company every service button and link hands its own text, exactly, to the starter.
TEST_F(Utilitarios, CadaBotaoPassaOSeuTexto) {
    aba->seletor->botoes()[0]->click();
    EXPECT_EQ(aba->util_cnpj, "12.345.678/0001-90");
    EXPECT_EQ(aba->util_ie, "29.111.222");
    EXPECT_EQ(aba->util_user, "acme_user");
    EXPECT_EQ(aba->util_pass, "acme_pass");
    const QString linha = aba->caixa_log->texto().trimmed();
    EXPECT_TRUE(linha.endsWith(QStringLiteral("] > Empresa selecionada para consultas: ACME LTDA"))) << linha.toStdString();
    EXPECT_FALSE(linha.contains(QStringLiteral("acme_pass")));

    for (auto* b : aba->botoes_servicos) b->click();
    EXPECT_EQ(iniciados, SERVICOS);
    iniciados.clear();
    for (auto* b : aba->botoes_links) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(iniciados, LINKS);
    EXPECT_FALSE(aba->botoes_links.back()->isEnabled());
    EXPECT_TRUE(amb.dialogos.vistas.empty());

    // Two clicks, two starts: nothing holds a second one back.
    iniciados.clear();
    aba->botoes_links[0]->click();
    aba->botoes_links[0]->click();
    EXPECT_EQ(iniciados, (std::vector<std::string>{"Site SEFAZ", "Site SEFAZ"}));

    aba->btn_clear->click();
    EXPECT_TRUE(aba->caixa_log->texto().isEmpty());
}

TEST_F(Utilitarios, AtalhosDePastas) {
    const std::vector<fs::path> pastas = {config::EMITENTE_DIR(), config::DESTINATARIO_DIR(), config::CERTIDAO_DIR(),
                                          config::DAE_DIR()};
    for (auto* b : aba->botoes_pastas) b->click();
    EXPECT_EQ(amb.arquivos.pastas_abertas, pastas);
    EXPECT_TRUE(amb.dialogos.vistas.empty());

    // The file manager cannot open the folder: the "Erro" box names the folder and the reason.
    amb.arquivos.falha = "nenhum gerenciador de arquivos foi encontrado neste sistema";
    aba->abrir_certidao();
    EXPECT_EQ(amb.arquivos.pastas_abertas.size(), 5u);
    EXPECT_EQ(amb.dialogos.vistas,
              (std::vector<teste::CaixaVista>{
                  {QStringLiteral("erro"), QStringLiteral("Erro"),
                   QString::fromStdString("Não foi possível abrir a pasta " + caminho_exibido(fs::absolute(config::CERTIDAO_DIR())) +
                                          ":\nnenhum gerenciador de arquivos foi encontrado neste sistema")}}));

    // A folder removed while the program runs: the "Info" box, nothing opened.
    amb.arquivos.falha.reset();
    fs::remove_all(config::DESTINATARIO_DIR());
    aba->abrir_destinatario();
    EXPECT_EQ(amb.arquivos.pastas_abertas.size(), 5u);
    ASSERT_EQ(amb.dialogos.vistas.size(), 2u);
    EXPECT_EQ(amb.dialogos.vistas[1],
              (teste::CaixaVista{QStringLiteral("informacao"), QStringLiteral("Info"), QStringLiteral("Pasta não existe.")}));
    EXPECT_TRUE(aba->caixa_log->texto().isEmpty()) << "nada vai ao log";
}
