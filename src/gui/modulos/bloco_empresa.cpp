#include "gui/modulos/bloco_empresa.h"

#include "core/caminhos.h"
#include "core/cadastro/pesquisa.h"
#include "core/cadastro/planilha_cadastro.h"
#include "core/cadastro/regras.h"
#include "gui/arbenta_app.h"
#include "gui/comum/campo_senha.h"
#include "gui/comum/lista_rolavel.h"
#include "gui/comum/rotulos.h"
#include "gui/comum/tecla_solta.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arbenta::gui {

namespace {

QString q(const std::string& texto) { return QString::fromStdString(texto); }
QString q(const char* texto) { return QString::fromUtf8(texto); }

QLineEdit* criar_entrada(const char* nome, const QString& placeholder, QWidget* parent) {
    auto* entrada = new QLineEdit(parent);
    entrada->setObjectName(QString::fromLatin1(nome));
    entrada->setPlaceholderText(placeholder);
    entrada->setMinimumHeight(32);
    return entrada;
}

QPushButton* criar_botao(const QString& texto, const char* nome, const char* cor, const char* hover, QWidget* parent) {
    auto* botao = new QPushButton(texto, parent);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setMinimumHeight(36);
    QFont fonte = botao->font();
    fonte.setBold(true);
    botao->setFont(fonte);
    // The colours fill both rules in one call: for the save button, %1 becomes #27ae60 at rest and
    // %2 becomes #2ecc71 under the pointer.
    botao->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; } QPushButton:hover { background-color: %2; }")
                             .arg(QString::fromLatin1(cor), QString::fromLatin1(hover)));
    return botao;
}

QFrame* criar_coluna(QWidget* parent) {
    auto* coluna = new QFrame(parent);
    coluna->setObjectName(QStringLiteral("coluna"));
    // The #coluna selector keeps the background and rounded corners on this frame alone. QLabel
    // derives from QFrame, so a bare QFrame rule would also style the labels inside the column.
    coluna->setStyleSheet(QStringLiteral("QFrame#coluna { background-color: #2b2b2b; border-radius: 8px; }"));
    // Ignored drops the width hint, so the equal stretch factors given in setup_ui decide the
    // split, however long the texts inside are.
    coluna->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);  // equal halves
    return coluna;
}

}  // namespace

// The app must already hold its register and company list, because setup_ui draws the first cards
// before this constructor returns.
BlocoEmpresa::BlocoEmpresa(QWidget* parent_, ArbentaApp* app_) : BlocoAba(parent_, app_) { setup_ui(); }

void BlocoEmpresa::setup_ui() {
    auto* colunas = new QHBoxLayout(parent);
    colunas->setContentsMargins(10, 10, 10, 10);
    colunas->setSpacing(10);

    // Left: the form.
    QFrame* esquerda = criar_coluna(parent);
    auto* form = new QVBoxLayout(esquerda);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(10);
    form->addWidget(criar_rotulo(QStringLiteral("Novo Cadastro / Edição"), 16, true, esquerda));
    cad_nome = criar_entrada("cad_nome", QStringLiteral("Nome da Empresa"), esquerda);
    cad_cnpj = criar_entrada("cad_cnpj", QStringLiteral("CNPJ (apenas números)"), esquerda);
    cad_ie = criar_entrada("cad_ie", QStringLiteral("Inscrição Estadual"), esquerda);
    form->addWidget(cad_nome);
    form->addWidget(cad_cnpj);
    form->addWidget(cad_ie);
    form->addSpacing(10);
    form->addWidget(criar_rotulo(QStringLiteral("Credenciais de Acesso"), 12, true, esquerda));
    cad_user = criar_entrada("cad_user", QStringLiteral("Usuário SEFAZ"), esquerda);
    cad_pass = criar_entrada("cad_pass", QStringLiteral("Senha SEFAZ"), esquerda);
    mascarar_senha(cad_pass);
    form->addWidget(cad_user);
    form->addWidget(cad_pass);
    form->addSpacing(10);
    auto* salvar = criar_botao(QStringLiteral("💾 SALVAR EMPRESA"), "btn_salvar", "#27ae60", "#2ecc71", esquerda);
    QObject::connect(salvar, &QPushButton::clicked, esquerda, [this] { acao_salvar_empresa(); });
    form->addWidget(salvar);
    form->addStretch(1);
    colunas->addWidget(esquerda, 1);

    // Right: template, import, search and the cards.
    QFrame* direita = criar_coluna(parent);
    auto* lote = new QVBoxLayout(direita);
    lote->setContentsMargins(20, 20, 20, 20);
    lote->setSpacing(10);
    lote->addWidget(criar_rotulo(QStringLiteral("Gerenciamento em Lote"), 16, true, direita));
    auto* linha = new QHBoxLayout();
    auto* modelo = criar_botao(QStringLiteral("📄 BAIXAR MODELO"), "btn_modelo", "#f39c12", "#d68910", direita);
    auto* importar = criar_botao(QStringLiteral("📥 IMPORTAR PLANILHA"), "btn_importar", "#3498db", "#2980b9", direita);
    QObject::connect(modelo, &QPushButton::clicked, direita, [this] { acao_baixar_modelo(); });
    QObject::connect(importar, &QPushButton::clicked, direita, [this] { acao_importar_lote(); });
    linha->addWidget(modelo, 1);
    linha->addWidget(importar, 1);
    lote->addLayout(linha);
    lote->addWidget(criar_rotulo(QStringLiteral("Empresas Cadastradas (A-Z):"), 14, false, direita));
    ent_pesquisa_emp = criar_entrada("ent_pesquisa_emp", QStringLiteral("🔍 Pesquisar por Nome ou CNPJ..."), direita);
    // evento_pesquisar_empresa: every key release rebuilds the cards.
    ao_soltar_tecla(ent_pesquisa_emp, [this] { listar_empresas_na_tela(); });
    lote->addWidget(ent_pesquisa_emp);
    scroll_empresas = new ListaRolavel(direita);
    scroll_empresas->setObjectName(QStringLiteral("scroll_empresas"));
    lote->addWidget(scroll_empresas, 1);
    auto* atualizar = criar_botao(QStringLiteral("🔄 ATUALIZAR LISTA"), "btn_atualizar", "#7f8c8d", "#95a5a6", direita);
    QObject::connect(atualizar, &QPushButton::clicked, direita, [this] { listar_empresas_na_tela(); });
    lote->addWidget(atualizar);
    colunas->addWidget(direita, 1);

    listar_empresas_na_tela();
    // A restore replaces the register behind this tab's back: the cards follow it.
    QObject::connect(&app->cadastro(), &cadastro::CadastroEmpresas::alterada, contexto(), [this] { listar_empresas_na_tela(); });
}

// Saves in two steps: cadastro::salvar_empresa applies the form to the list in memory and reports
// what it did, then the main window writes the list out. Only an added or updated record reaches
// the second step.
void BlocoEmpresa::acao_salvar_empresa() {
    const cadastro::CamposEmpresa campos{cad_nome->text().toStdString(), cad_cnpj->text().toStdString(),
                                         cad_ie->text().toStdString(), cad_user->text().toStdString(),
                                         cad_pass->text().toStdString()};
    Dialogos& d = app->dialogos();
    // The question is handed over as a callback, so the user is asked only if salvar_empresa calls
    // it, and the answer returns to it before the result is known.
    const auto resultado = cadastro::salvar_empresa(app->lista_empresas(), campos, [&] {
        return d.sim_nao(app, q(cadastro::TITULO_ATUALIZAR), q(cadastro::TEXTO_EMPRESA_EXISTE));
    });
    switch (resultado) {
        case cadastro::ResultadoSalvar::CamposObrigatorios:
            d.erro(app, q(cadastro::TITULO_ERRO), q(cadastro::TEXTO_CAMPOS_OBRIGATORIOS));
            return;
        // Ends without another box and leaves the form as typed, so the user can change it and
        // save again.
        case cadastro::ResultadoSalvar::Recusada: return;
        case cadastro::ResultadoSalvar::Adicionada:
        case cadastro::ResultadoSalvar::Atualizada: break;
    }
    // A failed write has shown its own box; the form then keeps its text.
    const bool gravou = app->salvar_empresas_json();
    // Runs whatever the write returned, so the cards show the list as it stands in memory.
    listar_empresas_na_tela();
    if (gravou) {
        d.informacao(app, q(cadastro::TITULO_SUCESSO), q(cadastro::TEXTO_SALVO));
        limpar_formulario();
    }
}

void BlocoEmpresa::limpar_formulario() {
    for (QLineEdit* e : {cad_nome, cad_cnpj, cad_ie, cad_user, cad_pass}) e->clear();
}

// The card's button passes its own name; with nullopt, nome_a_remover has only the form's name to
// work from. The parameter is a copy, so it stays valid even if the cards are rebuilt while the
// question is open. Removal goes by name, not by CNPJ or by position in the list.
void BlocoEmpresa::acao_remover_empresa(std::optional<std::string> nome_remover) {
    const std::string nome = cadastro::nome_a_remover(nome_remover, cad_nome->text().toStdString());
    if (!app->dialogos().sim_nao(app, q(cadastro::TITULO_CONFIRMAR), q(cadastro::pergunta_remover(nome)))) return;
    cadastro::remover_empresas_por_nome(app->lista_empresas(), nome);
    app->salvar_empresas_json();
    listar_empresas_na_tela();
}

// Only overwrites the five fields, dropping what was typed there. The list and the file stay
// untouched until acao_salvar_empresa runs.
void BlocoEmpresa::acao_carregar_para_edicao(const Empresa& empresa) {
    const cadastro::CamposEmpresa c = cadastro::campos_da_empresa(empresa);
    cad_nome->setText(q(c.nome));
    cad_cnpj->setText(q(c.cnpj));
    cad_ie->setText(q(c.ie));
    cad_user->setText(q(c.usuario));
    cad_pass->setText(q(c.senha));
}

void BlocoEmpresa::acao_baixar_modelo() {
    QString caminho = app->dialogos().salvar_arquivo(app, QStringLiteral("Salvar modelo"), QString(),
                                                     QStringLiteral("Excel (*.xlsx)"));
    // An empty path means no file was chosen, so the action ends without a message.
    if (caminho.isEmpty()) return;
    // Only a name without a suffix is completed: "modelo" becomes "modelo.xlsx", while
    // "modelo.xlsx" stays as it is.
    if (QFileInfo(caminho).suffix().isEmpty()) caminho += QStringLiteral(".xlsx");  // default extension
    try {
        // toStdString gives UTF-8, hence caminho_utf8: a std::filesystem::path built straight from
        // a narrow string would read it in the platform's own encoding, which can spoil accented
        // names.
        cadastro::escrever_modelo(caminho_utf8(caminho.toStdString()));
    } catch (const std::exception& e) {
        app->dialogos().erro(app, q(cadastro::TITULO_ERRO), q(e.what()));
        return;
    }
    app->dialogos().informacao(app, q(cadastro::TITULO_SUCESSO), q(cadastro::TEXTO_MODELO_SALVO));
}

// Runs the import with two callbacks: one asks about the companies already registered, giving
// their number, and the other writes the list. An exception shows its text and ends the action
// before the cards are rebuilt or a summary appears.
void BlocoEmpresa::acao_importar_lote() {
    Dialogos& d = app->dialogos();
    const QString caminho =
        d.abrir_arquivo(app, QStringLiteral("Importar planilha"), QString(), QStringLiteral("Excel (*.xlsx)"));
    if (caminho.isEmpty()) return;
    cadastro::ResultadoImportacao resultado;
    // Set only inside the write callback. If the import never calls that, the flag stays false and
    // the summary is still shown.
    bool falhou_gravacao = false;
    try {
        resultado = cadastro::importar_planilha(
            app->lista_empresas(), caminho_utf8(caminho.toStdString()),
            [&](std::size_t existentes) {
                return d.sim_nao(app, q(cadastro::TITULO_ATUALIZAR), q(cadastro::pergunta_atualizar_importacao(existentes)));
            },
            [&] {
                // The outcome is needed twice: importar_planilha receives it as the return value,
                // and the flag keeps it for the choice of the closing message.
                const bool ok = app->salvar_empresas_json();
                falhou_gravacao = !ok;
                return ok;
            });
    } catch (const std::exception& e) {
        d.erro(app, q(cadastro::TITULO_ERRO), q(e.what()));
        return;
    }
    listar_empresas_na_tela();
    // After a failed write the main window has shown its error; a summary would claim a save.
    if (!falhou_gravacao) d.informacao(app, q(cadastro::TITULO_IMPORTACAO), q(cadastro::resumo_importacao(resultado)));
}

// Rebuilds all the cards from the current list and search text. It can be called at any time after
// setup_ui has created both widgets, and repeated calls do not pile up cards because the list is
// emptied first.
void BlocoEmpresa::listar_empresas_na_tela() {
    scroll_empresas->limpar();
    // The picker's rule, without its empty-list line.
    for (const Empresa& empresa : cadastro::pesquisar_empresas(app->lista_empresas(), ent_pesquisa_emp->text().toStdString()).empresas) {
        scroll_empresas->adicionar(criar_cartao(empresa));
    }
}

// Builds one card, parented to the list's content widget; the caller still has to add it with
// adicionar.
QFrame* BlocoEmpresa::criar_cartao(const Empresa& empresa) {
    auto* cartao = new QFrame(scroll_empresas->conteudo());
    cartao->setObjectName(QStringLiteral("cartao_empresa"));
    // Limited by object name for the same reason as the columns: the name and CNPJ labels would
    // otherwise get a border of their own.
    cartao->setStyleSheet(QStringLiteral("QFrame#cartao_empresa { background-color: #34495e; border: 1px solid gray;"
                                         " border-radius: 6px; }"));
    auto* linha = new QHBoxLayout(cartao);
    linha->setContentsMargins(10, 6, 10, 6);

    auto* textos = new QVBoxLayout();
    textos->setSpacing(2);
    auto* nome = criar_rotulo(q(campo(empresa, "nome")), 14, true, cartao);
    nome->setObjectName(QStringLiteral("nome"));
    nome->setTextFormat(Qt::PlainText);  // the record's text as typed, never read as markup
    auto* cnpj = criar_rotulo(QStringLiteral("CNPJ: ") + q(campo(empresa, "cnpj")), 11, false, cartao);
    cnpj->setObjectName(QStringLiteral("cnpj"));
    cnpj->setTextFormat(Qt::PlainText);
    cnpj->setStyleSheet(QStringLiteral("color: silver;"));
    textos->addWidget(nome);
    textos->addWidget(cnpj);
    // Stretch 1 against 0 for the buttons gives the texts the remaining width and keeps both
    // buttons at the right edge.
    linha->addLayout(textos, 1);

    const QString estilo = QStringLiteral("QPushButton { background-color: %1; padding: 0; border-radius: 4px; }");
    auto* editar = new QPushButton(QStringLiteral("✏️ Editar"), cartao);
    editar->setObjectName(QStringLiteral("btn_editar"));
    editar->setFixedSize(60, 25);
    editar->setStyleSheet(estilo.arg(QStringLiteral("#f39c12")));
    auto* remover = new QPushButton(QStringLiteral("🗑️"), cartao);
    remover->setObjectName(QStringLiteral("btn_remover"));
    remover->setFixedSize(30, 25);
    remover->setStyleSheet(estilo.arg(QStringLiteral("#c0392b")));
    // The card acts on the record it was built from, until the next rebuild.
    QObject::connect(editar, &QPushButton::clicked, cartao, [this, empresa] { acao_carregar_para_edicao(empresa); });
    // Only the name is kept, since removal needs nothing else from the record.
    QObject::connect(remover, &QPushButton::clicked, cartao,
                     [this, nome_cartao = campo(empresa, "nome")] { acao_remover_empresa(nome_cartao); });
    linha->addWidget(editar, 0, Qt::AlignVCenter);
    linha->addWidget(remover, 0, Qt::AlignVCenter);
    return cartao;
}

// Returns the cards in the order itens() gives them, skipping widgets that are not a QFrame. The
// pointers are only borrowed: fetch them again after listar_empresas_na_tela, which empties the
// list.
std::vector<QFrame*> BlocoEmpresa::cartoes() const {
    std::vector<QFrame*> r;
    for (QWidget* w : scroll_empresas->itens()) {
        if (auto* f = qobject_cast<QFrame*>(w)) r.push_back(f);
    }
    return r;
}

}  // namespace arbenta::gui
