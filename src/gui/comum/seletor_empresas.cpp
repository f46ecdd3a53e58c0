/*
 * Shows the registered companies that match a search text as buttons and keeps a copy of the one
 * picked. A key release in the entry runs atualizar_lista(), which rebuilds the buttons; a click
 * on one runs selecionar(), which updates the label, calls the tab's callbacks and logs the pick.
 * The tab's differences come in as a PerfilSeletor. Callbacks are public members left empty at
 * construction, so the tab has to set them before the first pick for that pick to reach it.
 */
#include "gui/comum/seletor_empresas.h"

#include "core/cadastro/pesquisa.h"
#include "gui/comum/caixa_log.h"
#include "gui/comum/cartoes.h"
#include "gui/comum/lista_rolavel.h"
#include "gui/comum/tecla_solta.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace arbenta::gui {

// Mdfe and Cte are the two profiles that clear the key, and they differ from each other in the
// hover colour alone. Utilitarios differs from Sefaz only in its log text.
PerfilSeletor perfil_seletor(AbaSeletor aba) {
    const QString com_parenteses = QStringLiteral("🔍 Pesquisar Empresa (Nome/CNPJ)...");
    const QString sem_parenteses = QStringLiteral("🔍 Pesquisar Empresa Nome/CNPJ...");
    const QString dois = QStringLiteral("  ");
    const QString um = QStringLiteral(" ");
    const QString escuro = QStringLiteral("#2c3e50");
    const QString claro = QStringLiteral("#34495e");
    const std::string escolha = "Empresa selecionada: ";
    switch (aba) {
        case AbaSeletor::Sefaz: return {com_parenteses, dois, claro, escolha, false};
        case AbaSeletor::Mdfe: return {sem_parenteses, um, claro, escolha, true};
        case AbaSeletor::Cte: return {sem_parenteses, um, escuro, escolha, true};
        case AbaSeletor::Efiscalizacao: return {com_parenteses, dois, escuro, escolha, false};
        case AbaSeletor::Utilitarios:
            return {com_parenteses, dois, claro, "Empresa selecionada para consultas: ", false};
    }
    // Reached only with a value outside the enum, which then gets the Sefaz profile.
    return {com_parenteses, dois, claro, escolha, false};
}

bool escolha_troca_empresa(const std::optional<Empresa>& anterior, const Empresa& nova) {
    // The test for an earlier pick comes first, so an empty optional is never dereferenced.
    // Picking the same CNPJ again gives false, even if other fields of the record have changed.
    return !anterior || campo(*anterior, "cnpj") != campo(nova, "cnpj");
}

// The register is kept by reference and must outlive this widget. The constructor does not fill
// the list, which stays empty until atualizar_lista() first runs.
SeletorEmpresas::SeletorEmpresas(const ListaEmpresas& lista, PerfilSeletor perfil, CaixaLog* caixa_log, QWidget* parent)
    : QWidget(parent), lista_(lista), perfil_(std::move(perfil)), caixa_log_(caixa_log) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    lbl_empresa_atual = new QLabel(QString::fromUtf8(TEXTO_SEM_ESCOLHA), this);
    lbl_empresa_atual->setObjectName(QStringLiteral("lbl_empresa_atual"));
    lbl_empresa_atual->setTextFormat(Qt::PlainText);  // a company name is never read as markup
    lbl_empresa_atual->setAlignment(Qt::AlignHCenter);
    QFont negrito = lbl_empresa_atual->font();
    negrito.setBold(true);
    lbl_empresa_atual->setFont(negrito);
    lbl_empresa_atual->setStyleSheet(QStringLiteral("color: orange;"));
    layout->addWidget(lbl_empresa_atual);

    ent_pesquisa = new QLineEdit(this);
    ent_pesquisa->setObjectName(QStringLiteral("ent_pesquisa"));
    ent_pesquisa->setPlaceholderText(perfil_.placeholder);
    ent_pesquisa->setFixedHeight(28);
    // Follows key releases, not text changes: after setting the text from code, call
    // atualizar_lista() to bring the list in line.
    ao_soltar_tecla(ent_pesquisa, [this] { atualizar_lista(); });
    auto* linha_pesquisa = new QHBoxLayout();
    linha_pesquisa->setContentsMargins(20, 0, 20, 0);
    linha_pesquisa->addWidget(ent_pesquisa);
    layout->addLayout(linha_pesquisa);

    scroll_empresas = new ListaRolavel(this);
    scroll_empresas->setObjectName(QStringLiteral("scroll_empresas"));
    layout->addWidget(scroll_empresas, 1);
}

void SeletorEmpresas::atualizar_lista() {
    scroll_empresas->limpar();
    const cadastro::ResultadoPesquisa achados = cadastro::pesquisar_empresas(lista_, ent_pesquisa->text().toStdString());
    const QString estilo =
        QStringLiteral("QPushButton { text-align: left; background-color: transparent; color: white;"
                       " border: 1px solid #34495e; border-radius: 4px; padding: 0 8px; margin: 1px 0; }"
                       "QPushButton:hover { background-color: %1; }")
            .arg(perfil_.cor_hover);
    for (const Empresa& empresa : achados.empresas) {
        const QString rotulo = QString::fromStdString(campo(empresa, "nome")) + perfil_.separador + QStringLiteral("(") +
                               QString::fromStdString(campo(empresa, "cnpj")) + QStringLiteral(")");
        auto* botao = new QPushButton(rotulo, scroll_empresas->conteudo());
        botao->setObjectName(QStringLiteral("botao_empresa"));
        botao->setFixedHeight(30);  // 28 and a pixel of margin above and below
        botao->setStyleSheet(estilo);
        // The lambda holds its own copy of the record, because achados ends with this method and
        // the register may change. A click therefore picks the record as it was at the last
        // rebuild.
        connect(botao, &QPushButton::clicked, this, [this, empresa] { selecionar(empresa); });
        scroll_empresas->adicionar(botao);
    }
    // The search supplies this text when there is something to say in place of buttons; it becomes
    // a plain label, which botoes() skips.
    if (!achados.texto_vazio.empty()) {
        auto* vazio = new QLabel(QString::fromStdString(achados.texto_vazio), scroll_empresas->conteudo());
        vazio->setObjectName(QStringLiteral("lista_vazia"));
        QFont fonte = vazio->font();
        fonte.setPixelSize(12);
        vazio->setFont(fonte);
        vazio->setStyleSheet(QStringLiteral("color: gray;"));
        scroll_empresas->adicionar(vazio);
    }
}

void SeletorEmpresas::selecionar(const Empresa& empresa) {
    // Has to be computed before the assignment below; afterwards the record would be compared with
    // itself and no change would ever be seen.
    const bool trocou = escolha_troca_empresa(empresa_selecionada, empresa);
    empresa_selecionada = empresa;
    const std::string nome = campo(empresa, "nome");
    lbl_empresa_atual->setText(QStringLiteral("✅ ") + QString::fromStdString(nome));
    lbl_empresa_atual->setStyleSheet(QStringLiteral("color: #2ecc71;"));
    // Runs on every pick, even of the same company, so a repeated pick brings in the record's
    // current credentials as held by the button.
    if (copiar_credenciais) copiar_credenciais(empresa);
    // With an Mdfe profile, a first pick clears the key and logs two lines, the clearing and then
    // the choice. Picking the same CNPJ again logs only the choice and leaves the key alone.
    if (perfil_.limpar_ao_trocar_cnpj && trocou) {
        if (limpar_chave) limpar_chave();
        if (caixa_log_) caixa_log_->log_msg(LINHA_CHAVE_LIMPA);
    }
    if (caixa_log_) caixa_log_->log_msg(perfil_.linha_escolha + nome);
}

// The card's frame is the parent and so owns the picker; the returned pointer is for setting
// callbacks and must not be deleted by the caller.
SeletorEmpresas* adicionar_seletor(Cartao& cartao, const ListaEmpresas& lista, AbaSeletor aba, CaixaLog* caixa_log) {
    auto* seletor = new SeletorEmpresas(lista, perfil_seletor(aba), caixa_log, cartao.frame);
    cartao.layout->addWidget(seletor, 1);
    return seletor;
}

std::vector<QPushButton*> SeletorEmpresas::botoes() const {
    std::vector<QPushButton*> r;
    for (QWidget* w : scroll_empresas->itens()) {
        // The cast gives null for the label of an empty list, so only buttons are collected.
        if (auto* b = qobject_cast<QPushButton*>(w)) r.push_back(b);
    }
    return r;
}

QString SeletorEmpresas::texto_vazio() const {
    for (QWidget* w : scroll_empresas->itens()) {
        // Buttons are not QLabels, so a list holding only buttons falls through to the empty
        // string.
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    }
    return {};
}

}  // namespace arbenta::gui
