/*
 * Lists backup copies as radio buttons in a modal dialog and reports which one is chosen. The
 * restore button just calls ao_restaurar and leaves the dialog open; the owner sets that callback
 * and can ask copia_escolhida for the choice.
 */
#include "gui/modulos/janela_restauracao.h"

#include "gui/comum/botao_colorido.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace arbenta::gui {

JanelaRestauracao::JanelaRestauracao(QWidget* dono, std::vector<backup::CopiaBackup> copias)
    : QDialog(dono), copias_(std::move(copias)) {
    setObjectName(QStringLiteral("janela_restauracao"));
    setWindowTitle(QStringLiteral("Selecionar Backup para Restauração"));
    resize(600, 400);
    setWindowModality(Qt::ApplicationModal);
    // Closing deletes the dialog, so it must be created with new, and pointers into it end there.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(QStringLiteral("Selecione o backup para restaurar:"), this);
    QFont fonte = cabecalho->font();
    fonte.setBold(true);
    fonte.setPointSize(14);
    cabecalho->setFont(fonte);
    layout->addWidget(cabecalho);

    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    auto* lista = new QWidget(rolagem);
    auto* layout_lista = new QVBoxLayout(lista);
    grupo_ = new QButtonGroup(this);
    grupo_->setExclusive(true);
    for (std::size_t i = 0; i < copias_.size(); ++i) {
        auto* opcao = new QRadioButton(QString::fromStdString(backup::texto_item_restauracao(copias_[i])), lista);
        // The id is the index in copias_, which copia_escolhida relies on.
        grupo_->addButton(opcao, static_cast<int>(i));
        layout_lista->addWidget(opcao);
        opcoes.push_back(opcao);
    }
    layout_lista->addStretch(1);
    rolagem->setWidget(lista);
    layout->addWidget(rolagem, 1);

    auto* botoes = new QHBoxLayout();
    btn_restaurar = criar_botao_colorido(QStringLiteral("✅ Restaurar Selecionado"), "#e67e22", this);
    btn_cancelar = criar_botao_colorido(QStringLiteral("❌ Cancelar"), "#7f8c8d", this);
    botoes->addWidget(btn_restaurar);
    botoes->addStretch(1);
    botoes->addWidget(btn_cancelar);
    layout->addLayout(botoes);

    connect(btn_restaurar, &QPushButton::clicked, this, [this] {
        if (ao_restaurar) ao_restaurar();
    });
    connect(btn_cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

const backup::CopiaBackup* JanelaRestauracao::copia_escolhida() const {
    // checkedId is -1 while nothing is chosen, as at the start, and the result is then null.
    // Otherwise the pointer leads into copias_ and is valid while the dialog lives.
    const int id = grupo_->checkedId();
    if (id < 0 || static_cast<std::size_t>(id) >= copias_.size()) return nullptr;
    return &copias_[static_cast<std::size_t>(id)];
}

}  // namespace arbenta::gui
