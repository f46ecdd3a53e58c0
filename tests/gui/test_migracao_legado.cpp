// Start-up with a previous installation's company file: the question, the import through the
// progress window, and what the next start does.
#include "ambiente_app.h"
#include "core/backup/legado.h"
#include "core/caminhos.h"
#include "gui/comum/janela_progresso.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <chrono>
#include <ctime>

#include <gtest/gtest.h>

using namespace arbenta;
using teste::AmbienteApp;

namespace fs = std::filesystem;

namespace {

// Plants an old company file in a temporary environment, scripts the answers to the boxes and
// starts the program, which asks and imports within amb.iniciar(). Answers, hooks and files must
// therefore be in place before that call. The tests then compare the boxes shown, the store, the
// loaded records and the copies in the backup folder; reiniciar starts again in the same folder to
// see whether the question returns. The last test opens the progress window by itself.
const char* const TITULO_PERGUNTA = "Dados Antigos Encontrados";

fs::path pasta_legado(const AmbienteApp& amb) { return amb.configuracao.legado_raiz / "Config"; }

// Writes the bytes as given, so broken JSON and encrypted content can be planted as well as good
// lists.
void escrever_legado(const AmbienteApp& amb, const std::string& bytes) {
    fs::create_directories(pasta_legado(amb));
    teste::escrever_arquivo(pasta_legado(amb) / "empresas.json", bytes);
}

// Only the middle sentence varies between cases; the rest is compared word for word, including the
// folder as the program displays it.
QString pergunta_esperada(const AmbienteApp& amb, const QString& meio) {
    return QStringLiteral("Foi encontrada uma instalação anterior do sistema em:\n") +
           QString::fromStdString(caminho_exibido(pasta_legado(amb))) + QStringLiteral("\n\n") + meio +
           QStringLiteral("\n\nOs dados originais serão preservados com backup.\n"
                          "Clique em SIM para importar os dados automaticamente.");
}

// The import's copies of the old file ("empresas_<stamp>.json") in backups_auto.
std::vector<fs::path> copias_do_legado() {
    // The iterator throws when the folder does not exist, so call this after a start. Only names
    // that begin with the prefix count, and folders of such a name are left out.
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(config::BACKUP_DIR())) {
        if (nome_arquivo_utf8(e.path()).rfind("empresas_", 0) == 0 && e.is_regular_file()) r.push_back(e.path());
    }
    return r;
}

// Starts the window again in the same folder, answering the question with `resposta`.
void reiniciar(AmbienteApp& amb, bool resposta) {
    // The old window is destroyed before the new one is built, so two never share the folder.
    // Clearing the boxes makes later counts refer to the new start alone.
    amb.app.reset();
    amb.dialogos.vistas.clear();
    amb.dialogos.respostas = {resposta};
    amb.iniciar();
}

// Uneven on purpose: an unknown key, a record with "senha" before "nome", missing fields and an
// accented name. An import that normalised records would change at least one of them.
const char* const TRES_EMPRESAS =
    "[{\"nome\": \"Álvaro Ltda\", \"cnpj\": \"1\", \"usuario\": \"u1\", \"senha\": \"s1\", \"extra\": 7},\n"
    " {\"senha\": \"s2\", \"nome\": \"Beta\"},\n"
    " {\"nome\": \"Gama\", \"cnpj\": \"3\", \"ie\": \"9\", \"usuario\": \"u3\", \"senha\": \"s3\"}]";

}  // namespace

TEST(MigracaoLegado, PerguntaComContagemOuSemEla) {
    const std::string material = "material-antigo-numero-2";
    struct Caso {
        const char* nome;
        std::function<std::string()> conteudo;
        QString meio;
    };
    // The number appears only when the file can be read as plain JSON. The encrypted case gets the
    // general question even though its key material is configured, and so does truncated JSON.
    const std::vector<Caso> casos = {
        {"array simples", [] { return std::string(TRES_EMPRESAS); },
         QStringLiteral("Foram encontradas 3 empresa(s) para migrar.")},
        {"objeto com empresas", [] { return std::string(R"({"versao": 2, "empresas": [{"nome": "A"}, {"nome": "B"}]})"); },
         QStringLiteral("Foram encontradas 2 empresa(s) para migrar.")},
        {"token", [&] { return fernet::criptografar(backup::chave_de_material(material), TRES_EMPRESAS); },
         QStringLiteral("Deseja importar os dados para o novo sistema?")},
        {"JSON inválido", [] { return std::string("[{\"nome\": "); },
         QStringLiteral("Deseja importar os dados para o novo sistema?")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteApp amb;
        amb.configuracao.legado_material_2 = material;
        escrever_legado(amb, c.conteudo());
        // Refusing ends the matter after the question, so exactly one box is expected.
        amb.dialogos.respostas = {false};
        amb.iniciar();
        ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
        EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("sim_nao"));
        EXPECT_EQ(amb.dialogos.vistas[0].titulo, QString::fromUtf8(TITULO_PERGUNTA));
        EXPECT_EQ(amb.dialogos.vistas[0].texto, pergunta_esperada(amb, c.meio));
    }
}

TEST(MigracaoLegado, NaoDeixaTudoComoEstavaEPerguntaDeNovo) {
    AmbienteApp amb;
    escrever_legado(amb, TRES_EMPRESAS);
    amb.dialogos.respostas = {false};
    // The refusal is reported on standard output and not in a box, so capture has to begin before
    // the start.
    testing::internal::CaptureStdout();
    amb.iniciar();
    const std::string saida = testing::internal::GetCapturedStdout();
    EXPECT_NE(saida.find("ℹ Usuário optou por não migrar os dados"), std::string::npos);
    EXPECT_FALSE(fs::exists(config::FILE_EMPRESAS()));
    EXPECT_TRUE(copias_do_legado().empty());
    EXPECT_TRUE(amb.app->lista_empresas().empty());

    reiniciar(amb, false);
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u) << "a próxima partida pergunta de novo";
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QString::fromUtf8(TITULO_PERGUNTA));

    // A store of 0 bytes counts as missing.
    teste::escrever_arquivo(config::FILE_EMPRESAS(), "");
    reiniciar(amb, false);
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QString::fromUtf8(TITULO_PERGUNTA));
}

TEST(MigracaoLegado, SimImportaCarregaENaoPerguntaMais) {
    AmbienteApp amb;
    escrever_legado(amb, TRES_EMPRESAS);
    const std::string original = teste::ler_arquivo(pasta_legado(amb) / "empresas.json");
    // Starts as true so that the test also fails if the result box never appears and the hook
    // never sets it.
    bool progresso_aberto_no_resultado = true;
    amb.dialogos.ao_mostrar = [&](const teste::CaixaVista& v) {
        // The yes/no question passes through the same hook, but comes before the import and says
        // nothing about the progress window.
        if (v.tipo != QStringLiteral("informacao")) return;
        progresso_aberto_no_resultado = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Visibility is tested too, since a closed window may still exist as a hidden
            // top-level widget.
            if (w->windowTitle() == QStringLiteral("Migrando Dados...") && w->isVisible()) progresso_aberto_no_resultado = true;
        }
    };
    amb.dialogos.respostas = {true};
    auto& app = amb.iniciar();

    ASSERT_EQ(amb.dialogos.vistas.size(), 2u);
    EXPECT_EQ(amb.dialogos.vistas[1].tipo, QStringLiteral("informacao"));
    EXPECT_EQ(amb.dialogos.vistas[1].titulo, QStringLiteral("Migração Concluída"));
    EXPECT_EQ(amb.dialogos.vistas[1].texto,
              QStringLiteral("Dados importados e criptografados com sucesso!\n\nO aplicativo está pronto para o uso."));
    EXPECT_FALSE(progresso_aberto_no_resultado) << "a janela de progresso fecha antes da caixa de resultado";

    // Records, their key order and unknown keys as they came.
    const auto esperado = nlohmann::ordered_json::parse(TRES_EMPRESAS);
    ASSERT_EQ(app.lista_empresas().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(app.lista_empresas()[i].dump(), esperado[i].dump());

    // The old file is untouched; its copy outside the rotation is not clear text.
    EXPECT_EQ(teste::ler_arquivo(pasta_legado(amb) / "empresas.json"), original);
    const auto copias = copias_do_legado();
    ASSERT_EQ(copias.size(), 1u);
    const std::string copia = teste::ler_arquivo(copias[0]);
    EXPECT_EQ(copia.find("\"senha\""), std::string::npos);  // a token never holds a double quote
    // Decrypting with the store's key must give back the exact bytes, line breaks included, so the
    // copy is of the file itself and not of the parsed records.
    EXPECT_EQ(fernet::descriptografar(amb.configuracao.chave_loja, copia), original);

    // The scripted yes should go unused: the store now exists, so no box is shown and the three
    // records come from it.
    reiniciar(amb, true);
    EXPECT_TRUE(amb.dialogos.vistas.empty()) << "depois de importar não pergunta mais";
    EXPECT_EQ(amb.app->lista_empresas().size(), 3u);
}

TEST(MigracaoLegado, ArquivoSemListaTerminaEmMigracaoParcial) {
    // Values that hold no list of records, each ending without a store.
    for (const char* conteudo : {"42", "\"texto\"", "true", "[]", "{}", "   \n", "{\"nome\": "}) {
        SCOPED_TRACE(conteudo);
        AmbienteApp amb;
        escrever_legado(amb, conteudo);
        amb.dialogos.respostas = {true};
        amb.iniciar();
        // Filtered by type because the question box is also among those seen.
        const auto avisos = amb.dialogos.de_tipo("aviso");
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0].titulo, QStringLiteral("Migração Parcial"));
        EXPECT_EQ(avisos[0].texto, QStringLiteral("Não foi possível extrair dados válidos dos JSON antigos."));
        EXPECT_FALSE(fs::exists(config::FILE_EMPRESAS()));
        EXPECT_TRUE(amb.app->lista_empresas().empty());
    }
}

TEST(MigracaoLegado, CopiaImpossivelTerminaEmErroSemGravarALoja) {
    AmbienteApp amb;
    escrever_legado(amb, TRES_EMPRESAS);
    // Folders in the place of every copy name of the next seconds: the copy cannot be written.
    const auto agora = std::chrono::system_clock::now();
    // The copy's name holds the local time to the second, which the test cannot foresee. Ten
    // names, from now to nine seconds ahead, cover a start that reaches the copy in that time; a
    // folder cannot be opened as a file for writing.
    for (int s = 0; s < 10; ++s) {
        const std::time_t t = std::chrono::system_clock::to_time_t(agora + std::chrono::seconds(s));
        // The stamp takes 15 characters, such as 20240131_235959, and the terminating null.
        char carimbo[32];
        std::strftime(carimbo, sizeof carimbo, "%Y%m%d_%H%M%S", std::localtime(&t));
        fs::create_directories(config::BACKUP_DIR() / ("empresas_" + std::string(carimbo) + ".json"));
    }
    amb.dialogos.respostas = {true};
    // Captured only to keep the expected error out of the test output; the text is dropped.
    testing::internal::CaptureStderr();
    amb.iniciar();
    testing::internal::GetCapturedStderr();
    const auto erros = amb.dialogos.de_tipo("erro");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].titulo, QStringLiteral("Erro na Migração"));
    EXPECT_TRUE(erros[0].texto.startsWith(QStringLiteral("Ocorreu um erro crítico na leitura:\n")));
    // The reason after the heading depends on the system, so only its presence is checked.
    EXPECT_GT(erros[0].texto.size(), QStringLiteral("Ocorreu um erro crítico na leitura:\n").size());
    EXPECT_FALSE(fs::exists(config::FILE_EMPRESAS()));

    // No store was written, so the next start finds the old file as before; answering no keeps it
    // to a single box.
    reiniciar(amb, false);
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u) << "depois de um erro a pergunta volta";
}

TEST(JanelaProgresso, ModalCentradaComBarraIndeterminada) {
    QWidget dono;
    gui::JanelaProgresso janela(&dono, QStringLiteral("Migrando Dados..."),
                                QStringLiteral("Migrando dados da versão anterior..."),
                                QStringLiteral("Processando arquivos de configuração..."));
    janela.abrir();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Migrando Dados..."));
    EXPECT_EQ(janela.size(), QSize(500, 300));
    const QSize tela = QGuiApplication::primaryScreen()->size();
    // Half of the 500 by 300 window is taken from the screen's centre: on a 1920 by 1080 screen
    // the corner is at 710, 390.
    EXPECT_EQ(janela.pos(), QPoint(tela.width() / 2 - 250, tela.height() / 2 - 150));
    EXPECT_EQ(janela.lbl_cabecalho->text(), QStringLiteral("Migrando dados da versão anterior..."));
    EXPECT_EQ(janela.lbl_cabecalho->font().pointSize(), 16);
    EXPECT_EQ(janela.lbl_status->text(), QStringLiteral("Processando arquivos de configuração..."));
    EXPECT_TRUE(janela.lbl_status->wordWrap());
    EXPECT_EQ(janela.barra->width(), 400);
    // With minimum and maximum both 0, QProgressBar shows a busy indicator instead of a
    // percentage.
    EXPECT_EQ(janela.barra->maximum(), 0) << "indeterminada";
    janela.fechar();
    EXPECT_FALSE(janela.isVisible());
}
