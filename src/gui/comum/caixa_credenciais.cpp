/*
 * Builds the framed boxes as plain widget trees, with no class of their own. The credentials box
 * is a titled box with a grid added under its title, and its entries are returned to the caller,
 * which fills them.
 */
#include "gui/comum/caixa_credenciais.h"

#include "gui/comum/campo_senha.h"
#include "gui/comum/rotulos.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace arbenta::gui {

namespace {

// A height of 0 or less leaves the entry at its natural height.
QLineEdit* criar_campo_leitura(const QString& nome, QWidget* pai, int altura) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(nome);
    campo->setReadOnly(true);
    if (altura > 0) campo->setFixedHeight(altura);
    return campo;
}

}  // namespace

QFrame* criar_caixa_titulada(const QString& titulo, const QString& nome, QWidget* pai, QVBoxLayout*& layout) {
    auto* caixa = new QFrame(pai);
    caixa->setObjectName(nome);
    // The selector names this one frame because QLabel is itself a QFrame: a bare QFrame rule
    // would draw a border around each label inside too. The name therefore has to be usable as a
    // style sheet id.
    caixa->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #565b5e; border-radius: 6px; }").arg(nome));
    layout = new QVBoxLayout(caixa);
    layout->setContentsMargins(8, 5, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(criar_rotulo(titulo, 12, true, caixa));
    return caixa;
}

CaixaCredenciais criar_caixa_credenciais(QWidget* pai, int altura_campos) {
    CaixaCredenciais c;
    QVBoxLayout* layout = nullptr;
    c.caixa = criar_caixa_titulada(QStringLiteral("🔑 Credenciais Carregadas:"), QStringLiteral("caixa_credenciais"), pai,
                                   layout);
    // Created without a parent; addLayout below hands it to the box's layout, which then owns it.
    auto* grade = new QGridLayout();
    grade->addWidget(new QLabel(QStringLiteral("Login:"), c.caixa), 0, 0);
    c.ent_user = criar_campo_leitura(QStringLiteral("ent_user"), c.caixa, altura_campos);
    grade->addWidget(c.ent_user, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Senha:"), c.caixa), 1, 0);
    c.ent_pass = criar_campo_leitura(QStringLiteral("ent_pass"), c.caixa, altura_campos);
    mascarar_senha(c.ent_pass);
    grade->addWidget(c.ent_pass, 1, 1);
    // Column 0 keeps a stretch of 0, so extra width goes to the entries and not to the labels.
    grade->setColumnStretch(1, 1);
    grade->setVerticalSpacing(4);
    layout->addLayout(grade);
    return c;
}

}  // namespace arbenta::gui
