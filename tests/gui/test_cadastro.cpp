// The "Empresas" tab: form, save and remove through the main window, cards, template, import.
#include "ambiente_app.h"
#include "planilhas_teste.h"
#include "core/caminhos.h"
#include "core/xlsx/xlsx_leitor.h"
#include "gui/comum/lista_rolavel.h"
#include "gui/modulos/bloco_empresa.h"
#include "gui/modulos/bloco_sefaz.h"
#include "gui/modulos/bloco_utilitarios.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace arbenta;
using teste::AmbienteApp;
namespace fs = std::filesystem;

namespace {

// Drives the company form of gui::BlocoEmpresa inside a started program and compares four results
// of an action: the list in memory, the store read back from disk, the cards on screen and the
// message boxes. A test fills the entries with preencher or seeds the store with gravar_loja
// before iniciar, queues answers or file names in amb.dialogos, then calls the action or clicks a
// card's button. The boxes pile up in amb.dialogos.vistas, so tests clear it between steps. Memory
// and disk are compared apart because a failed write must still leave the change in memory.
struct Formulario {
    std::string nome, cnpj, ie, usuario, senha;
};

// Overwrites all five entries, so a field left empty in f also wipes what an earlier step had
// typed there.
void preencher(gui::BlocoEmpresa& b, const Formulario& f) {
    b.cad_nome->setText(QString::fromStdString(f.nome));
    b.cad_cnpj->setText(QString::fromStdString(f.cnpj));
    b.cad_ie->setText(QString::fromStdString(f.ie));
    b.cad_user->setText(QString::fromStdString(f.usuario));
    b.cad_pass->setText(QString::fromStdString(f.senha));
}

// Same order as the fields of Formulario, so a filled form can be compared with the values that
// filled it.
QStringList textos_form(const gui::BlocoEmpresa& b) {
    return {b.cad_nome->text(), b.cad_cnpj->text(), b.cad_ie->text(), b.cad_user->text(), b.cad_pass->text()};
}

// Keeps the list's order, so comparing the result checks the sorting as well as the content.
std::vector<std::string> nomes(const ListaEmpresas& lista) {
    std::vector<std::string> r;
    for (const auto& e : lista) r.push_back(campo(e, "nome"));
    return r;
}

// Reads the cards in the order of cartoes(). The name label is found by its object name "nome";
// renaming it in the card makes findChild return null and this line crash.
QStringList nomes_cartoes(const gui::BlocoEmpresa& b) {
    QStringList r;
    for (QFrame* c : b.cartoes()) r << c->findChild<QLabel*>(QStringLiteral("nome"))->text();
    return r;
}

// Finds the button by object name, such as "btn_editar". A name the card lacks gives null, and the
// callers click without checking.
QPushButton* botao_do_cartao(const gui::BlocoEmpresa& b, std::size_t i, const char* nome) {
    return b.cartoes().at(i)->findChild<QPushButton*>(QString::fromLatin1(nome));
}

// What the store holds now.
ListaEmpresas na_loja(const AmbienteApp& amb) {
    // Reads the file afresh with the key of this environment, so it shows what was written and not
    // what the program holds in memory.
    return loja::carregar_empresas(config::FILE_EMPRESAS(), amb.configuracao.chave_loja);
}

// Counts the main window's successful writes while f runs.
template <class F>
int gravacoes_durante(F&& f) {
    // Google Test allows one stdout capture at a time, so f must not start its own.
    testing::internal::CaptureStdout();
    f();
    const std::string saida = testing::internal::GetCapturedStdout();
    int n = 0;
    // The ++p moves past the start of the last match, or find would return it for ever. With the
    // text at 0 and 40: n is 1 and the search resumes at 1, then n is 2 and it resumes at 41,
    // where npos ends it.
    for (std::size_t p = 0; (p = saida.find("Empresas salvas com segurança", p)) != std::string::npos; ++p) ++n;
    return n;
}

// The store cannot be written: its path is a folder holding a file.
void bloquear_loja() {
    // The old file goes first, because a folder cannot be created where a regular file stands.
    // Removing a path that does not exist is no error.
    fs::remove(config::FILE_EMPRESAS());
    fs::create_directories(config::FILE_EMPRESAS());
    // The file inside keeps the folder from being deleted by a plain remove or replaced by a
    // rename.
    teste::escrever_arquivo(config::FILE_EMPRESAS() / "x", "x");
}

}  // namespace

// Table of saves, one program per row. A refused save or a "no" must leave the list, the store and
// the form alone; an accepted one writes once and empties the form.
TEST(BlocoEmpresa, SalvarRegrasDoFormulario) {
    struct Caso {
        const char* descricao;
        // Companies placed in memory before the save; they are not in the store yet.
        ListaEmpresas antes;
        Formulario form;
        // Answers to the yes/no questions, in order; left empty where no question is expected.
        std::deque<std::optional<bool>> respostas;
        // Expected names in list order, so the place of a new company is checked too.
        std::vector<std::string> nomes_depois;
        QStringList caixas;  // titles, in order
        bool form_vazio_depois;
        int gravacoes;
    } casos[] = {
        {"nome aparado, CNPJ vazio", {}, {"  ACME  ", "", "", " u ", "s"}, {}, {"ACME"}, {"Sucesso"}, true, 1},
        {"login vazio", {}, {"ACME", "1", "2", "  ", "s"}, {}, {}, {"Erro"}, false, 0},
        {"senha vazia", {}, {"ACME", "", "", "u", ""}, {}, {}, {"Erro"}, false, 0},
        {"acme depois de ACME, sem pergunta",
         {nova_empresa("ACME", "", "", "u", "s"), nova_empresa("Beta", "", "", "u", "s")},
         {"acme", "", "", "u", "s"}, {}, {"ACME", "acme", "Beta"}, {"Sucesso"}, true, 1},
        {"existe, sim", {nova_empresa("ACME", "1", "", "u", "s")}, {"ACME", "2", "", "u2", "s2"}, {true}, {"ACME"},
         {"Atualizar", "Sucesso"}, true, 1},
        {"existe, não", {nova_empresa("ACME", "1", "", "u", "s")}, {"ACME", "2", "", "u2", "s2"}, {false}, {"ACME"},
         {"Atualizar"}, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Made anew for each row, so no company, box or file passes to the next one.
        AmbienteApp amb;
        auto& app = amb.iniciar();
        // Set after the start and only in memory, which is why the store is compared below only
        // for rows that write.
        app.lista_empresas() = c.antes;
        auto& b = *app.bloco<gui::BlocoEmpresa>();
        preencher(b, c.form);
        amb.dialogos.respostas = c.respostas;
        const int n = gravacoes_durante([&] { b.acao_salvar_empresa(); });
        EXPECT_EQ(n, c.gravacoes);
        // "acme" is added beside "ACME", so names are matched with their case, yet sorted without
        // it: by plain character codes "Beta" (B is 66) would come before "acme" (a is 97).
        EXPECT_EQ(nomes(app.lista_empresas()), c.nomes_depois);
        QStringList titulos;
        for (const auto& v : amb.dialogos.vistas) titulos << v.titulo;
        EXPECT_EQ(titulos, c.caixas);
        // The joined text is empty only when all five entries are. In the blank login row the two
        // spaces and the other fields must survive the refusal.
        EXPECT_EQ(textos_form(b).join(QString()).isEmpty(), c.form_vazio_depois);
        if (c.gravacoes > 0) {
            EXPECT_EQ(nomes(na_loja(amb)), c.nomes_depois);
            EXPECT_EQ(static_cast<std::size_t>(nomes_cartoes(b).size()), c.nomes_depois.size()) << "cartões refeitos";
        }
    }
}

// One program taken through a refusal, a new company and an update, checking the exact texts and
// the stored record.
TEST(BlocoEmpresa, MensagensEGravacaoDoSalvar) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();
    preencher(b, {"ACME", "", "", "", "s"});
    b.acao_salvar_empresa();
    // Fatal on purpose: indexing vistas[0] below needs a box to be there.
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Campos obrigatórios."));

    amb.dialogos.vistas.clear();
    preencher(b, {" ACME ", " 12.345.678/0001-00 ", "", "u", "s"});
    b.acao_salvar_empresa();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Salvo!"));
    const ListaEmpresas gravada = na_loja(amb);
    ASSERT_EQ(gravada.size(), 1u);
    // Comparing the dumps covers the whole record, so an unexpected key would fail as well. The
    // blanks around the CNPJ are gone but its punctuation stays.
    EXPECT_EQ(gravada[0].dump(), nova_empresa("ACME", "12.345.678/0001-00", "", "u", "s").dump());

    // The update question, then the record replaced whole: keys beyond the five go.
    app.lista_empresas()[0]["extra"] = "x";
    amb.dialogos.vistas.clear();
    preencher(b, {"ACME", "", "9", "u2", "s2"});
    b.acao_salvar_empresa();
    // The question comes first and "Salvo!" second. No answer was queued, so this relies on the
    // test dialogs saying yes by default.
    ASSERT_EQ(amb.dialogos.vistas.size(), 2u);
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("sim_nao"));
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Empresa existe. Atualizar?"));
    EXPECT_EQ(app.lista_empresas()[0].dump(), nova_empresa("ACME", "", "9", "u2", "s2").dump());
    // The pickers were refreshed by the save.
    ASSERT_EQ(app.bloco<gui::BlocoSefaz>()->seletor->botoes().size(), 1u);
}

// The order ignores case and then goes by code point, not by the rules of a language.
TEST(BlocoEmpresa, OrdemPorPontosDeCodigo) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();
    // Saved out of order on purpose. Lower-cased, the first characters are 1 (U+0031), a (U+0061),
    // z (U+007A) and á (U+00E1), so "Água" ends last; a Portuguese dictionary order would put it
    // before "alfa".
    for (const char* nome : {"Zeta", "Água", "alfa", "1ª Loja"}) {
        preencher(b, {nome, "", "", "u", "s"});
        b.acao_salvar_empresa();
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(nomes_cartoes(b), (QStringList{"1ª Loja", "alfa", "Zeta", "Água"}));
    EXPECT_EQ(nomes(na_loja(amb)), (std::vector<std::string>{"1ª Loja", "alfa", "Zeta", "Água"}));
}

// After a failed write the user keeps the typed form and can save again, while the new company
// already counts in memory and on the cards.
TEST(BlocoEmpresa, GravacaoQueFalhaMantemFormularioEMudancaNaMemoria) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();
    // Blocked after the start, so only the save meets the unwritable path.
    bloquear_loja();
    preencher(b, {"ACME", "1", "2", "u", "s"});
    b.acao_salvar_empresa();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u) << "só o erro da janela principal, sem \"Salvo!\"";
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(textos_form(b), (QStringList{"ACME", "1", "2", "u", "s"}));
    EXPECT_EQ(nomes(app.lista_empresas()), std::vector<std::string>{"ACME"});
    EXPECT_EQ(nomes_cartoes(b), QStringList{"ACME"});
}

// Removal goes by name: both "Dup" records leave with one question and one write, although their
// CNPJs differ.
TEST(BlocoEmpresa, RemoverTodosDoNomeComUmaPergunta) {
    AmbienteApp amb;
    amb.gravar_loja({nova_empresa("Dup", "1", "", "u", "s"), nova_empresa("Outra", "", "", "u", "s"),
                     nova_empresa("Dup", "2", "", "u", "s")});
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();
    // A name unlike the card's shows that the trash button uses its own card's name and leaves the
    // form alone.
    preencher(b, {"Texto do formulário", "", "", "", ""});

    amb.dialogos.respostas = {false};
    botao_do_cartao(b, 0, "btn_remover")->click();
    EXPECT_EQ(nomes(app.lista_empresas()).size(), 3u) << "não: nada muda";

    amb.dialogos.vistas.clear();
    // No answer is queued, so the default yes confirms. The count of 1 below shows that the two
    // records are not written away one by one.
    const int n = gravacoes_durante([&] { botao_do_cartao(b, 0, "btn_remover")->click(); });
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QStringLiteral("Confirmar"));
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Remover 'Dup'?"));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(nomes(app.lista_empresas()), std::vector<std::string>{"Outra"});
    EXPECT_EQ(nomes(na_loja(amb)), std::vector<std::string>{"Outra"});
    EXPECT_EQ(nomes_cartoes(b), QStringList{"Outra"});
    EXPECT_EQ(b.cad_nome->text(), QStringLiteral("Texto do formulário")) << "o formulário não muda";
    // The picker of another tab drops to one button, so the removal refreshed it too.
    EXPECT_EQ(app.bloco<gui::BlocoUtilitarios>()->seletor->botoes().size(), 1u);
}

// An empty name given by a card is not the same as no name given: only the second falls back to
// the form.
TEST(BlocoEmpresa, LixeiraDeRegistroSemNomeNaoRemoveAEmpresaDoFormulario) {
    AmbienteApp amb;
    // Built by hand to leave out the "nome" key altogether.
    Empresa sem_nome = {{"cnpj", "11"}, {"usuario", "u"}, {"senha", "s"}};
    amb.gravar_loja({sem_nome, nova_empresa("ACME", "", "", "u", "s")});
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();
    b.cad_nome->setText(QStringLiteral("ACME"));
    // The missing name appears as an empty label, so card 0 is the nameless record.
    ASSERT_EQ(nomes_cartoes(b), (QStringList{"", "ACME"}));
    botao_do_cartao(b, 0, "btn_remover")->click();
    EXPECT_EQ(amb.dialogos.vistas.back().texto, QStringLiteral("Remover ''?"));
    // "ACME" survives although the form holds that name when the trash button is clicked.
    EXPECT_EQ(nomes(app.lista_empresas()), std::vector<std::string>{"ACME"});

    // With no name given at all, the form's name (trimmed) is the one removed.
    b.cad_nome->setText(QStringLiteral("  ACME "));
    b.acao_remover_empresa();
    EXPECT_EQ(amb.dialogos.vistas.back().texto, QStringLiteral("Remover 'ACME'?"));
    EXPECT_TRUE(app.lista_empresas().empty());
}

TEST(BlocoEmpresa, CartoesBuscaLimiteEEdicao) {
    AmbienteApp amb;
    ListaEmpresas lista;
    for (int i = 0; i < 60; ++i) lista.push_back(nova_empresa("Empresa " + std::to_string(10 + i), "", "", "u", "s"));
    lista.push_back(nova_empresa("Pontuada", "12.345.678/0001-00", "77", "login", "segredo"));
    lista.push_back(nova_empresa("Digitos", "12345678000100", "", "u", "s"));
    lista.push_back(Empresa{{"nome", "Sem CNPJ"}, {"usuario", "u"}, {"senha", "s"}});
    amb.gravar_loja(lista);
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();

    auto cartoes_para = [&](const char* termo) {
        b.ent_pesquisa_emp->setText(QString::fromUtf8(termo));
        b.listar_empresas_na_tela();
        return nomes_cartoes(b);
    };
    const QStringList todos = cartoes_para("");
    ASSERT_EQ(todos.size(), 50);
    EXPECT_EQ(todos.front(), QStringLiteral("Empresa 10"));
    EXPECT_EQ(todos.back(), QStringLiteral("Empresa 59"));
    EXPECT_EQ(cartoes_para("12.3"), QStringList{"Pontuada"});
    EXPECT_EQ(cartoes_para("sem cnpj"), QStringList{"Sem CNPJ"});
    EXPECT_EQ(b.cartoes()[0]->findChild<QLabel*>(QStringLiteral("cnpj"))->text(), QStringLiteral("CNPJ: "));
    EXPECT_TRUE(cartoes_para("nada disso").isEmpty()) << "sem linha de aviso";
    EXPECT_TRUE(b.scroll_empresas->itens().empty());

    cartoes_para("pontuada");
    EXPECT_EQ(b.cartoes()[0]->findChild<QLabel*>(QStringLiteral("cnpj"))->text(), QStringLiteral("CNPJ: 12.345.678/0001-00"));
    b.cad_user->setText(QStringLiteral("será trocado"));
    botao_do_cartao(b, 0, "btn_editar")->click();
    EXPECT_EQ(textos_form(b), (QStringList{"Pontuada", "12.345.678/0001-00", "77", "login", "segredo"}));
    EXPECT_EQ(b.cad_pass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(b.cad_pass->displayText(), QString(7, QLatin1Char('*'))) << "segredo, mascarado com *";

    // A name that looks like markup is shown as typed.
    EXPECT_EQ(b.cartoes()[0]->findChild<QLabel*>(QStringLiteral("nome"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(b.cartoes()[0]->findChild<QLabel*>(QStringLiteral("cnpj"))->textFormat(), Qt::PlainText);

    // Editing a record that lacks keys empties those entries.
    cartoes_para("sem cnpj");
    botao_do_cartao(b, 0, "btn_editar")->click();
    EXPECT_EQ(textos_form(b), (QStringList{"Sem CNPJ", "", "", "u", "s"}));
}

// The template is checked by reading the saved workbook back, not by trusting the success box.
TEST(BlocoEmpresa, ModeloLidoDeVoltaComOLeitorXlsx) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();

    // Cancelled: nothing written, no box.
    b.acao_baixar_modelo();
    EXPECT_TRUE(amb.dialogos.vistas.empty());

    // Without an extension the dialog's default ".xlsx" is added.
    const fs::path sem_extensao = amb.pasta / "modelo ção";
    amb.dialogos.arquivos = {QString::fromStdString(utf8_caminho(sem_extensao))};
    b.acao_baixar_modelo();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QStringLiteral("Sucesso"));
    EXPECT_EQ(amb.dialogos.vistas[0].texto, QStringLiteral("Modelo salvo!"));
    const auto planilhas = xlsx::ler_planilhas(amb.pasta / "modelo ção.xlsx");
    ASSERT_EQ(planilhas.size(), 1u);
    const std::vector<std::vector<std::string>> esperado = {{"Nome", "CNPJ", "IE", "Usuario", "Senha"},
                                                            {"Ex. Ltda", "12345678000100", "123", "login", "senha"}};
    // One header row and one sample row; the CNPJ must come back as the text "12345678000100".
    EXPECT_EQ(planilhas[0].como_grade(), esperado);

    // A folder that does not exist: the failure's own text in an "Erro" box.
    amb.dialogos.vistas.clear();
    amb.dialogos.arquivos = {QString::fromStdString(utf8_caminho(amb.pasta / "nao_existe" / "m.xlsx"))};
    b.acao_baixar_modelo();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(amb.dialogos.vistas[0].titulo, QStringLiteral("Erro"));
    // The wording comes from the failure itself, so only its presence is checked.
    EXPECT_FALSE(amb.dialogos.vistas[0].texto.isEmpty());
}

namespace {

// ASSERT_TRUE needs a function returning void. Its failure ends this helper only; the calling test
// goes on.
void escrever_planilha(const fs::path& arquivo, const std::vector<std::vector<std::string>>& linhas) {
    ASSERT_TRUE(teste::escrever_planilha_texto(arquivo, linhas));
}

}  // namespace

// A whole import: rows are added, updated or ignored, then sorted, written once and summed up in a
// box.
TEST(BlocoEmpresa, ImportarPlanilha) {
    AmbienteApp amb;
    amb.gravar_loja({nova_empresa("Existente", "1", "", "velho", "velho"), nova_empresa("Zulu", "", "", "u", "s")});
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();
    const fs::path arquivo = amb.pasta / "lote.xlsx";
    // Header in another case and order, with blanks around.
    escrever_planilha(arquivo, {{" usuario", "NOME ", "cnpj", "Senha", "ie"},
                                {"u1", "  Nova  ", "22", "s1", ""},
                                {"novo", "Existente", "1", "novo", "9"},
                                {"u3", "Sem senha", "", "", ""},
                                {"u4", "alfa", "", "s4", ""}});

    // Cancelled dialog: nothing.
    b.acao_importar_lote();
    EXPECT_TRUE(amb.dialogos.vistas.empty());

    amb.dialogos.arquivos = {QString::fromStdString(utf8_caminho(arquivo))};
    amb.dialogos.respostas = {true};
    const int n = gravacoes_durante([&] { b.acao_importar_lote(); });
    EXPECT_EQ(n, 1) << "uma gravação para o lote inteiro";
    ASSERT_EQ(amb.dialogos.vistas.size(), 2u);
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("sim_nao"));
    EXPECT_EQ(amb.dialogos.vistas[1].tipo, QStringLiteral("informacao"));
    // "Nova" and "alfa" are added, "Existente" is updated, and "Sem senha" is ignored for its
    // empty password.
    EXPECT_EQ(amb.dialogos.vistas[1].texto,
              QStringLiteral("Empresas adicionadas: 2\nEmpresas atualizadas: 1\nLinhas ignoradas: 1"));
    EXPECT_EQ(nomes(na_loja(amb)), (std::vector<std::string>{"alfa", "Existente", "Nova", "Zulu"}));
    // Index 1 is "Existente" after the sort; its login changed from "velho" to "novo".
    EXPECT_EQ(campo(app.lista_empresas()[1], "usuario"), "novo");
    EXPECT_EQ(nomes_cartoes(b), (QStringList{"alfa", "Existente", "Nova", "Zulu"}));
    EXPECT_EQ(app.bloco<gui::BlocoSefaz>()->seletor->botoes().size(), 4u);

    // Refusing the update skips the existing names.
    amb.dialogos.vistas.clear();
    amb.dialogos.arquivos = {QString::fromStdString(utf8_caminho(arquivo))};
    amb.dialogos.respostas = {false};
    b.acao_importar_lote();
    // The first import left "Nova", "Existente" and "alfa" in the list, so refusing skips these
    // three, plus the row without a password: 4.
    EXPECT_EQ(amb.dialogos.vistas.back().texto,
              QStringLiteral("Empresas adicionadas: 0\nEmpresas atualizadas: 0\nLinhas ignoradas: 4"));
}

// Two failures: an unreadable file changes nothing, while a good file with a failed write keeps
// its companies in memory.
TEST(BlocoEmpresa, ImportarArquivoIlegivelOuComGravacaoFalha) {
    AmbienteApp amb;
    auto& app = amb.iniciar();
    auto& b = *app.bloco<gui::BlocoEmpresa>();
    const fs::path ruim = amb.pasta / "ruim.xlsx";
    teste::escrever_arquivo(ruim, "isto não é um xlsx");
    amb.dialogos.arquivos = {QString::fromStdString(utf8_caminho(ruim))};
    b.acao_importar_lote();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u);
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(app.lista_empresas().empty());

    const fs::path bom = amb.pasta / "bom.xlsx";
    // Only the name, login and password columns: a sheet without CNPJ and IE is still accepted.
    escrever_planilha(bom, {{"Nome", "Usuario", "Senha"}, {"A", "u", "s"}});
    // Blocked only now, so the error above can come from the unreadable file alone.
    bloquear_loja();
    amb.dialogos.vistas.clear();
    amb.dialogos.arquivos = {QString::fromStdString(utf8_caminho(bom))};
    b.acao_importar_lote();
    ASSERT_EQ(amb.dialogos.vistas.size(), 1u) << "só o erro da gravação, sem resumo de sucesso";
    EXPECT_EQ(amb.dialogos.vistas[0].tipo, QStringLiteral("erro"));
    EXPECT_EQ(nomes_cartoes(b), QStringList{"A"}) << "a mudança fica na memória";
}
