// The "Backup" tab: manual copies, retention, the restore window and flow, delete all, open folder.
#include "ambiente_app.h"
#include "core/backup/agendador.h"
#include "core/caminhos.h"
#include "gui/modulos/modulo_backup.h"
#include "gui/modulos/janela_restauracao.h"
#include "gui/modulos/bloco_empresa.h"
#include "gui/modulos/bloco_sefaz.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <chrono>

using namespace arbenta;
using teste::AmbienteApp;
using teste::processar_eventos;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Wednesday 10 June 2026, 12:00:00: the stamp of every copy the tab makes in these tests.
const backup::DataHora RELOGIO{2026, 6, 10, 12, 0, 0};
// RELOGIO written as year, month, day, underscore and time. File names are built from this text,
// so the two must change together.
const char* const CARIMBO = "20260610_120000";

// The running app with its Backup tab at hand. The default writes a store holding no companies,
// while com_loja=false leaves no store file at all, and the tab treats the two differently. The
// fixed clock can be set only after iniciar(), when the module exists.
struct Aba {
    AmbienteApp amb;
    gui::ModuloBackup* m = nullptr;

    explicit Aba(const ListaEmpresas& loja = {}, bool com_loja = true) {
        if (com_loja) amb.gravar_loja(loja);
        amb.iniciar();
        m = amb.app->bloco<gui::ModuloBackup>();
        m->definir_relogio([] { return RELOGIO; });
    }
    fs::path pasta() const { return m->pasta_backups; }
    QString log() const { return m->txt_log_backup->toPlainText(); }
    // The encrypted bytes as they lie on disk. Fernet puts a fresh random value into each
    // encryption, so equal bytes mean the file was left alone or copied, not written anew.
    std::string loja_bytes() const { return teste::ler_arquivo(config::FILE_EMPRESAS()); }
};

// A copy in the backups folder, modified `idade` ago.
fs::path copia_antiga(const fs::path& pasta, const std::string& nome, std::chrono::minutes idade,
                      const std::string& bytes = "x") {
    const fs::path p = pasta / caminho_utf8(nome);
    teste::escrever_arquivo(p, bytes);
    // Set after the write, which would otherwise put the time back to now. Ages given in minutes
    // keep the order of the copies clear however fast the test creates them.
    fs::last_write_time(p, fs::file_time_type::clock::now() - idade);
    return p;
}

using teste::nomes_na_pasta;

int contar(const QString& texto, const QString& trecho) { return static_cast<int>(texto.count(trecho)); }

}  // namespace

TEST(BackupAba, EstadoAoAbrir) {
    Aba a;
    EXPECT_EQ(a.pasta(), config::BASE_DIR() / "Backups");
    // The start creates the folder itself; nothing in this test does.
    EXPECT_TRUE(fs::is_directory(a.pasta()));
    EXPECT_EQ(a.m->lbl_ultimo_backup->text(), QStringLiteral("Nenhum backup realizado"));
    EXPECT_EQ(a.m->lbl_status_backup->text(), QStringLiteral("Status: Backup automático desativado"));
    // Starting and stopping the automatic backup exclude each other, so just one of the two
    // buttons can be pressed.
    EXPECT_TRUE(a.m->btn_iniciar_backup_auto->isEnabled());
    EXPECT_FALSE(a.m->btn_parar_backup_auto->isEnabled());
    EXPECT_EQ(a.m->modo_backup, QStringLiteral("diario"));
    EXPECT_TRUE(a.m->ent_backup_horario->text().isEmpty());
    EXPECT_TRUE(a.m->ent_qtd_backups->text().isEmpty());
    EXPECT_TRUE(a.m->combo_backup_dia_semana->currentText().isEmpty()) << "nenhum dia escolhido";
    EXPECT_TRUE(a.m->combo_backup_dia_mes->currentText().isEmpty());
    // The list is filled although nothing is chosen, so an empty currentText() above means no
    // selection and not a missing list.
    EXPECT_EQ(a.m->combo_backup_dia_mes->count(), 31);
    EXPECT_TRUE(a.log().isEmpty());

    // One mode group at a time.
    const auto visiveis = [&] {
        // Visibility is asked relative to the tab, because the window has not been shown here and
        // isVisible() would be false for all three groups.
        return std::vector<bool>{a.m->grupo_diario->isVisibleTo(a.m->parent), a.m->grupo_semanal->isVisibleTo(a.m->parent),
                                 a.m->grupo_mensal->isVisibleTo(a.m->parent)};
    };
    EXPECT_EQ(visiveis(), (std::vector<bool>{true, false, false}));
    a.m->rb_mensal->click();
    EXPECT_EQ(a.m->modo_backup, QStringLiteral("mensal"));
    EXPECT_EQ(visiveis(), (std::vector<bool>{false, false, true}));
    a.m->rb_semanal->click();
    EXPECT_EQ(visiveis(), (std::vector<bool>{false, true, false}));
}

TEST(BackupAba, RotuloMostraACopiaMaisNovaJaExistente) {
    AmbienteApp amb;
    // The folder is filled before the start, which Aba would not allow, because the label has to
    // pick up copies that were there already.
    const fs::path pasta = config::BASE_DIR() / "Backups";
    fs::create_directories(pasta);
    copia_antiga(pasta, "backup_20200101_000000.json", 120min);
    // Names and file times disagree on purpose. This name carries the oldest date but the file is
    // 5 minutes old against 120, so the label must go by the modification time. outro.json is
    // newer still and is passed over because its name is not that of a backup.
    const fs::path nova = copia_antiga(pasta, "backup_auto_20190101_000000.json", 5min);
    copia_antiga(pasta, "outro.json", 1min);
    amb.iniciar();
    const QString texto = amb.app->bloco<gui::ModuloBackup>()->lbl_ultimo_backup->text();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Último backup: "))) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral(" (backup_auto_20190101_000000.json)"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QString::fromStdString(backup::formatar_tempo_arquivo(fs::last_write_time(nova), "%d/%m/%Y %H:%M:%S"))));
}

TEST(BackupAba, CopiaManualSemLojaAvisa) {
    Aba a({}, false);
    // Without a store file there is nothing to copy: the tab warns and leaves the folder empty.
    a.m->btn_criar_backup->click();
    ASSERT_EQ(a.amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(a.amb.dialogos.vistas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(a.amb.dialogos.vistas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(a.amb.dialogos.vistas[0].texto, QStringLiteral("Não há dados para backup!"));
    EXPECT_TRUE(nomes_na_pasta(a.pasta()).empty());
}

TEST(BackupAba, CopiaManualNoMesmoSegundoSubstituiEDataEAgora) {
    Aba a(ListaEmpresas{nova_empresa("Alfa", "", "", "u", "s")});
    // The store was last written days ago; the copy's time is the time of the copy.
    fs::last_write_time(config::FILE_EMPRESAS(), fs::file_time_type::clock::now() - 72h);
    a.m->btn_criar_backup->click();
    // The clock stands still, so the second copy gets the same name as the first and takes its
    // place.
    a.m->btn_criar_backup->click();

    const std::string nome = std::string("backup_") + CARIMBO + ".json";
    EXPECT_EQ(nomes_na_pasta(a.pasta()), std::vector<std::string>{nome});
    EXPECT_EQ(teste::ler_arquivo(a.pasta() / nome), a.loja_bytes());
    const auto idade = fs::file_time_type::clock::now() - fs::last_write_time(a.pasta() / nome);
    // The copy must not inherit the 72-hour-old time of the store. Label, retention and restore
    // list go by the modification time, and a copy that looked three days old could be removed as
    // the oldest right after being made.
    EXPECT_LT(idade, 1min);

    const auto info = a.amb.dialogos.de_tipo("informacao");
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[1].titulo, QStringLiteral("Sucesso"));
    EXPECT_EQ(info[1].texto, QStringLiteral("Backup criado com sucesso!\n\nArquivo: %1\nPasta: %2")
                                 .arg(QString::fromStdString(nome), QString::fromStdString(caminho_exibido(a.pasta()))));
    // Both runs are logged and confirmed to the user, even though one file remains.
    EXPECT_EQ(contar(a.log(), QStringLiteral("✅ Backup manual criado: ") + QString::fromStdString(nome)), 2);
    EXPECT_TRUE(a.m->lbl_ultimo_backup->text().endsWith(QStringLiteral("(%1)").arg(QString::fromStdString(nome))));
}

TEST(BackupAba, RetencaoPorManterUltimos) {
    struct Caso {
        // The text as typed in the field. Empty, zero, negative and non-numeric text all mean that
        // nothing is removed; spaces around a number are ignored.
        const char* manter;
        std::vector<std::string> restantes_antigas;  // of the four older copies
    };
    const std::vector<std::string> antigas = {"backup_20260101_000000.json", "backup_auto_20260102_000000.json",
                                              "backup_antes_restauracao_20260103_000000.json",
                                              "backup_20260104_000000.json"};  // oldest first
    const std::vector<Caso> casos = {
        {"", antigas},
        {"0", antigas},
        {"-2", antigas},
        {"dez", antigas},
        {" 3 ", {antigas[2], antigas[3]}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("Manter últimos = '") + c.manter + "'");
        Aba a(ListaEmpresas{nova_empresa("Alfa", "", "", "u", "s")});
        for (size_t i = 0; i < antigas.size(); ++i) {
            // The ages run from 100 minutes for the first name down to 70 for the last, so the
            // list order is also the age order.
            copia_antiga(a.pasta(), antigas[i], std::chrono::minutes(100 - 10 * static_cast<int>(i)));
        }
        a.m->ent_qtd_backups->setText(QString::fromLatin1(c.manter));
        testing::internal::CaptureStdout();
        a.m->btn_criar_backup->click();
        testing::internal::GetCapturedStdout();

        const std::string nova = std::string("backup_") + CARIMBO + ".json";
        // The new copy counts towards the limit. With " 3 " it stays together with the two newest
        // old ones, antigas[2] and antigas[3], while antigas[0] and antigas[1] go.
        std::vector<std::string> esperado = c.restantes_antigas;
        esperado.push_back(nova);
        // Sorted by name to match the listing of the folder; the order of age plays no part in
        // this comparison.
        std::sort(esperado.begin(), esperado.end());
        EXPECT_EQ(nomes_na_pasta(a.pasta()), esperado);
        const int removidas = static_cast<int>(antigas.size() - c.restantes_antigas.size());
        EXPECT_EQ(contar(a.log(), QStringLiteral("🗑️ Backup antigo removido: ")), removidas);
        if (removidas) {
            // The log names each file that was removed, so the user can tell which copies are
            // gone.
            EXPECT_TRUE(a.log().contains(QStringLiteral("🗑️ Backup antigo removido: ") + QString::fromStdString(antigas[0])));
            EXPECT_TRUE(a.log().contains(QStringLiteral("🗑️ Backup antigo removido: ") + QString::fromStdString(antigas[1])));
        }
        // The copy just made survives, is named by the label and heads the restore list.
        EXPECT_EQ(a.amb.dialogos.de_tipo("informacao").size(), 1u);
        EXPECT_TRUE(a.m->lbl_ultimo_backup->text().endsWith(QStringLiteral("(%1)").arg(QString::fromStdString(nova))));
        a.m->btn_restaurar_backup->click();
        ASSERT_TRUE(a.m->janela_restauracao);
        EXPECT_TRUE(a.m->janela_restauracao->opcoes.front()->text().startsWith(QString::fromStdString(nova + " - ")));
        // Closes the modal window before the next case builds a new app.
        a.m->janela_restauracao->btn_cancelar->click();
    }
}

TEST(BackupAba, JanelaOfereceAsVinteMaisNovas) {
    Aba a;
    for (int i = 0; i < 25; ++i) {
        char nome[64];
        // Days 01 to 25, each a minute newer than the one before: the first is 1000 minutes old
        // and the last 976. The newest has 1536 bytes, shown as 1.50 KB; the others have 100,
        // which is 0.098 and shows as 0.10 KB.
        std::snprintf(nome, sizeof nome, "backup_202601%02d_000000.json", i + 1);
        copia_antiga(a.pasta(), nome, std::chrono::minutes(1000 - i), std::string(i == 24 ? 1536 : 100, 'x'));
    }
    a.m->btn_restaurar_backup->click();
    // The click returns while the window is still open, so the test can go on to use its buttons.
    gui::JanelaRestauracao* j = a.m->janela_restauracao;
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Selecionar Backup para Restauração"));
    EXPECT_EQ(j->windowModality(), Qt::ApplicationModal);
    ASSERT_EQ(j->opcoes.size(), 20u);
    const std::string tempo = backup::formatar_tempo_arquivo(fs::last_write_time(a.pasta() / "backup_20260125_000000.json"),
                                                             "%d/%m/%Y %H:%M:%S");
    EXPECT_EQ(j->opcoes.front()->text(), QString::fromStdString("backup_20260125_000000.json - " + tempo + " - 1.50 KB"));
    // Twenty entries counted down from day 25 end at day 06; days 01 to 05 are the ones left out.
    EXPECT_TRUE(j->opcoes.back()->text().startsWith(QStringLiteral("backup_20260106_000000.json - ")));
    EXPECT_TRUE(j->opcoes[1]->text().endsWith(QStringLiteral(" - 0.10 KB")));
    // No copy is chosen in advance, so a restore needs a deliberate choice.
    for (auto* o : j->opcoes) EXPECT_FALSE(o->isChecked());

    // Without a choice the window warns and stays open.
    j->btn_restaurar->click();
    ASSERT_EQ(a.amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(a.amb.dialogos.vistas[0].texto, QStringLiteral("Selecione um backup!"));
    EXPECT_TRUE(j->isVisible());
    j->btn_cancelar->click();
    // The pointer may be null by now or the window merely hidden; either counts as closed.
    EXPECT_FALSE(a.m->janela_restauracao && a.m->janela_restauracao->isVisible());
}

TEST(BackupAba, RestaurarSemCopiasAvisa) {
    Aba a;
    a.m->btn_restaurar_backup->click();
    ASSERT_EQ(a.amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(a.amb.dialogos.vistas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(a.amb.dialogos.vistas[0].texto, QStringLiteral("Nenhum backup encontrado para restaurar!"));
    // With nothing to offer, the window is not created at all.
    EXPECT_FALSE(a.m->janela_restauracao);
}

TEST(BackupAba, RestaurarCopiaBoaRecarregaTudo) {
    const ListaEmpresas antiga = {nova_empresa("Antiga Ltda", "1", "", "u", "s")};
    const ListaEmpresas restaurada = {nova_empresa("Nova Ltda", "2", "", "u2", "s2"),
                                      nova_empresa("Outra Ltda", "3", "", "u3", "s3")};
    Aba a(antiga);
    const std::string bytes_antigos = a.loja_bytes();
    // Built as the app writes its own store, serialized and then encrypted with the key in use, so
    // this copy passes the check made before a restore.
    const std::string bytes_copia = fernet::criptografar(a.amb.configuracao.chave_loja, loja::serializar(restaurada));
    copia_antiga(a.pasta(), "backup_20260101_000000.json", 60min, bytes_copia);
    // A picker showing the register (its search matches every name) and the register's cards.
    a.amb.app->bloco<gui::BlocoSefaz>()->seletor->ent_pesquisa->setText(QStringLiteral("ltda"));
    a.amb.app->bloco<gui::BlocoSefaz>()->seletor->atualizar_lista();
    ASSERT_EQ(a.amb.app->bloco<gui::BlocoSefaz>()->seletor->botoes().size(), 1u);
    ASSERT_EQ(a.amb.app->bloco<gui::BlocoEmpresa>()->cartoes().size(), 1u);

    a.m->btn_restaurar_backup->click();
    gui::JanelaRestauracao* j = a.m->janela_restauracao;
    ASSERT_NE(j, nullptr);
    // "no" to the question changes nothing and keeps the window.
    a.amb.dialogos.respostas = {false, true};
    // The choice survives the refusal: the second attempt below presses only the restore button.
    j->opcoes[0]->click();
    j->btn_restaurar->click();
    EXPECT_EQ(a.loja_bytes(), bytes_antigos);
    EXPECT_TRUE(j->isVisible());

    j->btn_restaurar->click();
    const auto perguntas = a.amb.dialogos.de_tipo("sim_nao");
    ASSERT_EQ(perguntas.size(), 2u);
    EXPECT_EQ(perguntas[1].titulo, QStringLiteral("Confirmar"));
    EXPECT_EQ(perguntas[1].texto, QStringLiteral("Tem certeza que deseja restaurar este backup?\n\n"
                                                 "ATENÇÃO: Todos os dados atuais serão SUBSTITUÍDOS!"));
    // The store becomes an exact copy of the chosen file. Had it been encrypted again, the bytes
    // would differ.
    EXPECT_EQ(a.loja_bytes(), bytes_copia);
    const std::string seguranca = std::string("backup_antes_restauracao_") + CARIMBO + ".json";
    ASSERT_TRUE(fs::exists(a.pasta() / seguranca));
    // The store about to be replaced is saved first, under its own prefix, so the restore can
    // itself be undone.
    EXPECT_EQ(teste::ler_arquivo(a.pasta() / seguranca), bytes_antigos);

    ASSERT_EQ(a.amb.app->lista_empresas().size(), 2u);
    EXPECT_EQ(a.amb.app->lista_empresas()[0].dump(), restaurada[0].dump());
    // The pickers are already up to date when the restore returns, while the cards are rebuilt
    // through the event loop and are checked after processar_eventos().
    EXPECT_EQ(a.amb.app->bloco<gui::BlocoSefaz>()->seletor->botoes().size(), 2u) << "seletores recarregados";
    processar_eventos();
    EXPECT_EQ(a.amb.app->bloco<gui::BlocoEmpresa>()->cartoes().size(), 2u) << "cartões do cadastro refeitos";

    EXPECT_TRUE(a.log().contains(QStringLiteral("✅ Dados restaurados do backup: backup_20260101_000000.json")));
    const auto info = a.amb.dialogos.de_tipo("informacao");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].titulo, QStringLiteral("Sucesso"));
    EXPECT_EQ(info[0].texto, QStringLiteral("Backup restaurado com sucesso! Os dados foram recarregados."));
    // The safety copy was made just now and the restored one is an hour old, so the label names
    // the safety copy.
    EXPECT_TRUE(a.m->lbl_ultimo_backup->text().endsWith(QStringLiteral("(%1)").arg(QString::fromStdString(seguranca))));
    EXPECT_FALSE(a.m->janela_restauracao && a.m->janela_restauracao->isVisible()) << "a janela fecha depois de restaurar";

    // The replaced store heads the next restore list.
    a.m->btn_restaurar_backup->click();
    ASSERT_TRUE(a.m->janela_restauracao);
    EXPECT_TRUE(a.m->janela_restauracao->opcoes.front()->text().startsWith(QString::fromStdString(seguranca + " - ")));
}

TEST(BackupAba, RestaurarArquivoQueNaoEhLojaEhRecusado) {
    const ListaEmpresas atual = {nova_empresa("Atual Ltda", "1", "", "u", "s")};
    struct Caso {
        const char* nome;
        std::function<std::string(const std::string& chave)> bytes;
    };
    // Each case fails for another reason: text that was never encrypted, a token made with a
    // foreign key, content that decrypts but is an object and not a list, and an empty file.
    const std::vector<Caso> casos = {
        {"texto", [](const std::string&) { return std::string("[{\"nome\": \"em claro\"}]"); }},
        {"outra chave", [](const std::string&) { return fernet::criptografar(fernet::gerar_chave(), "[]"); }},
        {"objeto JSON", [](const std::string& k) { return fernet::criptografar(k, "{\"nome\": \"X\"}"); }},
        {"vazio", [](const std::string&) { return std::string(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Aba a(atual);
        const std::string antes = a.loja_bytes();
        copia_antiga(a.pasta(), "backup_20260101_000000.json", 60min, c.bytes(a.amb.configuracao.chave_loja));
        a.m->btn_restaurar_backup->click();
        ASSERT_TRUE(a.m->janela_restauracao);
        a.m->janela_restauracao->opcoes[0]->click();
        a.m->janela_restauracao->btn_restaurar->click();

        const auto erros = a.amb.dialogos.de_tipo("erro");
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_EQ(erros[0].titulo, QStringLiteral("Erro"));
        EXPECT_TRUE(erros[0].texto.contains(QStringLiteral("não é um backup válido do cadastro de empresas")))
            << erros[0].texto.toStdString();
        // The copy is checked before anything is written. A refusal therefore leaves the store
        // byte for byte as it was and makes no safety copy, which would only push a useless entry
        // into the list.
        EXPECT_EQ(a.loja_bytes(), antes);
        EXPECT_EQ(nomes_na_pasta(a.pasta()), std::vector<std::string>{"backup_20260101_000000.json"})
            << "nenhuma cópia de segurança";
        // The register in memory must keep the current company too, or the next save would write
        // the loss to disk.
        ASSERT_EQ(a.amb.app->lista_empresas().size(), 1u);
        EXPECT_EQ(campo(a.amb.app->lista_empresas()[0], "nome"), "Atual Ltda");
        EXPECT_TRUE(a.amb.dialogos.de_tipo("informacao").empty());
        EXPECT_FALSE(a.log().contains(QStringLiteral("✅ Dados restaurados")));
        // The window stays open after the error, so another copy can be chosen at once.
        EXPECT_TRUE(a.m->janela_restauracao && a.m->janela_restauracao->isVisible());
    }
}

TEST(BackupAba, LimparRemoveTodosOsTiposEConta) {
    Aba a;
    copia_antiga(a.pasta(), "backup_20260101_000000.json", 30min);
    copia_antiga(a.pasta(), "backup_auto_20260102_000000.json", 20min);
    copia_antiga(a.pasta(), "backup_antes_restauracao_20260103_000000.json", 10min);
    copia_antiga(a.pasta(), "outro.json", 10min);
    copia_antiga(a.pasta(), "backup_notas.txt", 10min);

    // One answer for one question: the first click uses it up.
    a.amb.dialogos.respostas = {false};
    a.m->btn_limpar_backups->click();
    EXPECT_EQ(nomes_na_pasta(a.pasta()).size(), 5u) << "'não' não apaga nada";

    // No answer is left in the queue, and the environment then replies yes, so this click does
    // delete.
    a.m->btn_limpar_backups->click();
    const auto perguntas = a.amb.dialogos.de_tipo("sim_nao");
    ASSERT_EQ(perguntas.size(), 2u);
    EXPECT_EQ(perguntas[1].texto,
              QStringLiteral("Tem certeza que deseja remover TODOS os backups?\n\nEsta ação não pode ser desfeita!"));
    // Both the prefix and the .json ending are required: backup_notas.txt has only the first and
    // outro.json only the second. Three of the five files go, which is the number given in the log
    // and in the box.
    EXPECT_EQ(nomes_na_pasta(a.pasta()), (std::vector<std::string>{"backup_notas.txt", "outro.json"}));
    EXPECT_TRUE(a.log().contains(QStringLiteral("🗑️ Todos os backups foram removidos (3 arquivos)")));
    // The label is worked out anew after the deletion, so it no longer names a file that is gone.
    EXPECT_EQ(a.m->lbl_ultimo_backup->text(), QStringLiteral("Nenhum backup realizado"));
    const auto info = a.amb.dialogos.de_tipo("informacao");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].texto, QStringLiteral("3 backups removidos com sucesso!"));
}

TEST(BackupAba, AbrirPasta) {
    Aba a;
    a.m->btn_abrir_pasta->click();
    // The environment stands in for the file manager and records the folder it was asked to open.
    EXPECT_EQ(a.amb.arquivos.pastas_abertas, std::vector<fs::path>{a.pasta()});
    EXPECT_TRUE(a.amb.dialogos.vistas.empty());

    // The file manager cannot open it: said in the "Erro" box.
    a.amb.arquivos.falha = "nenhum gerenciador de arquivos foi encontrado neste sistema";
    a.m->btn_abrir_pasta->click();
    ASSERT_EQ(a.amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(a.amb.dialogos.vistas[0].titulo, QStringLiteral("Erro"));
    // The message gives the absolute path and then the reason exactly as the file manager reported
    // it.
    EXPECT_EQ(a.amb.dialogos.vistas[0].texto,
              QString::fromStdString("Não foi possível abrir a pasta " + caminho_exibido(fs::absolute(a.pasta())) +
                                     ":\nnenhum gerenciador de arquivos foi encontrado neste sistema"));
    // Cleared so that the next message can come only from the missing folder.
    a.amb.arquivos.falha.reset();

    fs::remove_all(a.pasta());
    a.m->btn_abrir_pasta->click();
    // Still two, from the successful and the failed attempt: a missing folder is noticed before
    // the file manager is asked.
    EXPECT_EQ(a.amb.arquivos.pastas_abertas.size(), 2u);
    ASSERT_EQ(a.amb.dialogos.vistas.size(), 2u);
    EXPECT_EQ(a.amb.dialogos.vistas[1].texto, QStringLiteral("Pasta de backups não encontrada!"));
}

TEST(BackupAba, PastaImpossivelFechaOSistemaComMensagem) {
    AmbienteApp amb;
    // A plain file with the folder's name makes it impossible to create the directory. It has to
    // be there before the start, so Aba is not used here.
    teste::escrever_arquivo(config::BASE_DIR() / "Backups", "um arquivo no lugar da pasta");
    auto& app = amb.iniciar();
    app.show();
    // The error box and the shutdown are checked only after the event loop has had its turn.
    processar_eventos();
    const auto erros = amb.dialogos.de_tipo("erro");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(erros[0].texto.startsWith(QStringLiteral("Não foi possível criar a pasta de backups em ")));
    // A stopped tray shows that the system really ends here; a window that was only hidden would
    // leave the tray running.
    EXPECT_TRUE(amb.bandeja->parada);
    EXPECT_FALSE(app.isVisible());
}
