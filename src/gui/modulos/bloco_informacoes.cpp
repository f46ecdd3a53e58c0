/*
 * Fills two static tab pages, one with support contacts and one with a product summary. The
 * constructor runs setup_suporte and setup_sobre once. Each asks criar_moldura for a rounded frame
 * that already holds the maker label, then appends its own labels to the returned layout from top
 * to bottom. The wording comes from two free functions that touch no widget, so the text can be
 * produced without building a page.
 */
#include "gui/modulos/bloco_informacoes.h"

#include "core/configuracoes.h"
#include "gui/comum/cartoes.h"
#include "gui/comum/rotulos.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace arbenta::gui {

namespace {

// One numbered block of the about page. The pointers refer to string literals, so nothing here
// owns or frees them.
struct GrupoSobre {
    const char* numero;
    const char* titulo;
    std::vector<const char*> itens;
};

// Both tables are built on the first call and live until the program ends, so the returned
// reference stays valid. Column 0 gives the left table; every other number gives the right one.
const std::vector<GrupoSobre>& grupos_coluna(int coluna) {
    static const std::vector<GrupoSobre> esquerda = {
        {"1", "ROBÔ SEFAZ (NFe)", {"Download automático de CSV", "Suporte para Emitente/Destinatário"}},
        {"2", "ROBÔ DTe (e-Fisc)", {"Acesso automatizado ao e-Fisc"}},
        {"3", "ROBÔ CAD", {"Acesso ao sistema CAD/DTE", "Download automático de PDF (DAEs)"}},
    };
    static const std::vector<GrupoSobre> direita = {
        {"4", "PROCESSADOR CSV", {"Identifica tipo automaticamente", "Limpeza automática de duplicados"}},
        {"5", "UTILITÁRIOS", {"Serviços Vinculados e Links Rápidos"}},
        {"6", "GESTÃO MULTI-EMPRESA E SEGURANÇA", {"Cadastro criptografado"}},
    };
    return coluna == 0 ? esquerda : direita;
}

QLabel* criar_rotulo_centrado(const QString& texto, int tamanho, bool negrito, QWidget* parent) {
    auto* rotulo = criar_rotulo(texto, tamanho, negrito, parent);
    rotulo->setAlignment(Qt::AlignHCenter);
    return rotulo;
}

// The rounded frame of a page, with its margins inside the tab; returns the frame's layout.
QVBoxLayout* criar_moldura(QWidget* aba, int margem_lados, int margem_topo) {
    // Installs itself as the tab's layout, so the tab must not have one yet: Qt refuses a second
    // layout on the same widget.
    auto* externo = new QVBoxLayout(aba);
    externo->setContentsMargins(margem_lados, margem_topo, margem_lados, margem_topo);
    auto* moldura = new QFrame(aba);
    moldura->setObjectName(QStringLiteral("moldura"));
    // The rule is tied to the object name because QLabel derives from QFrame; a plain QFrame rule
    // would also paint the labels inside.
    moldura->setStyleSheet(QStringLiteral("QFrame#moldura { background-color: #2b2b2b; border-radius: 15px; }"));
    externo->addWidget(moldura);
    auto* layout = new QVBoxLayout(moldura);
    layout->setContentsMargins(20, 30, 20, 15);
    // With no automatic spacing, the gaps on a page are the ones added by explicit addSpacing
    // calls.
    layout->setSpacing(0);
    // The maker label, 30 pixels below the top of the frame, in its own font.
    auto* marca = criar_rotulo_marca(40, moldura);
    // Changes a copy of the label's font and sets it back, which keeps the size chosen by
    // criar_rotulo_marca.
    QFont fonte = marca->font();
    fonte.setFamily(QStringLiteral("Arial Black"));
    marca->setFont(fonte);
    marca->setAlignment(Qt::AlignHCenter);
    layout->addWidget(marca);
    return layout;
}

}  // namespace

QString texto_contato_suporte(const std::string& email, const std::string& telefone) {
    return QStringLiteral("E-mail: ") + QString::fromStdString(email) + QStringLiteral("\nContato: ") +
           QString::fromStdString(telefone);
}

QString texto_coluna_sobre(int coluna) {
    QStringList linhas;
    for (const auto& grupo : grupos_coluna(coluna)) {
        // An empty line separates groups but never comes first. Column 0 gives 3 + 1 + 2 + 1 + 3 =
        // 10 lines, column 1 gives 9.
        if (!linhas.isEmpty()) linhas << QString();
        linhas << QStringLiteral("【") + QString::fromUtf8(grupo.numero) + QStringLiteral("】 ") +
                      QString::fromUtf8(grupo.titulo);
        for (const char* item : grupo.itens) linhas << QStringLiteral("   • ") + QString::fromUtf8(item);
    }
    return linhas.join(QLatin1Char('\n'));
}

BlocoInformacoes::BlocoInformacoes(QWidget* tab_suporte_, QWidget* tab_sobre_, ArbentaApp* app_)
    : BlocoAba(tab_suporte_, app_), tab_suporte(tab_suporte_), tab_sobre(tab_sobre_) {
    setup_suporte();
    setup_sobre();
}

void BlocoInformacoes::setup_suporte() {
    QVBoxLayout* layout = criar_moldura(tab_suporte, 50, 50);
    // The layout was installed on the frame, so its parent widget is that frame and not the tab.
    QWidget* moldura = layout->parentWidget();
    layout->addWidget(criar_rotulo_centrado(QStringLiteral("SUPORTE TÉCNICO"), 20, false, moldura));
    layout->addSpacing(25);
    layout->addSpacing(15);
    const auto c = configuracoes();
    auto* contato = criar_rotulo_centrado(texto_contato_suporte(c->suporte_email, c->suporte_telefone), 14, false, moldura);
    contato->setObjectName(QStringLiteral("contato_suporte"));
    // Settings text is shown literally; automatic detection could treat a value containing tags as
    // rich text.
    contato->setTextFormat(Qt::PlainText);
    layout->addWidget(contato);
    layout->addSpacing(15);
    // Takes the leftover height, which keeps the labels at the top.
    layout->addStretch(1);
}

void BlocoInformacoes::setup_sobre() {
    QVBoxLayout* layout = criar_moldura(tab_sobre, 100, 50);
    QWidget* moldura = layout->parentWidget();
    layout->addWidget(criar_rotulo_centrado(QStringLiteral("SOBRE O SISTEMA"), 20, false, moldura));
    layout->addSpacing(25);
    layout->addWidget(criar_rotulo_centrado(QStringLiteral("Arbenta"), 14, false, moldura));
    layout->addSpacing(15);

    auto* colunas = new QHBoxLayout();
    for (int coluna = 0; coluna < 2; ++coluna) {
        auto* rotulo = new QLabel(texto_coluna_sobre(coluna), moldura);
        rotulo->setObjectName(QStringLiteral("coluna_sobre_%1").arg(coluna));
        QFont fonte = rotulo->font();
        fonte.setPixelSize(12);
        rotulo->setFont(fonte);
        rotulo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Ignoring the text width and giving both columns stretch 1 makes them equally wide,
        // however long their lines are.
        rotulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        colunas->addWidget(rotulo, 1);
    }
    // The columns take the spare height, which pushes the version label to the bottom of the
    // frame.
    layout->addLayout(colunas, 1);
    layout->addSpacing(15);
    auto* versao = criar_rotulo_centrado(QString::fromUtf8(VERSAO_ATUAL), 12, true, moldura);
    layout->addWidget(versao);
}

}  // namespace arbenta::gui
