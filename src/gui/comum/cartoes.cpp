#include "gui/comum/cartoes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace arbenta::gui {

// tamanho must be above 0, as Qt refuses other pixel sizes.
QLabel* criar_rotulo_marca(int tamanho, QWidget* parent) {
    auto* marca = new QLabel(QStringLiteral("QUORVANE"), parent);
    marca->setObjectName(QStringLiteral("marca"));
    QFont fonte = marca->font();
    fonte.setBold(true);
    fonte.setPixelSize(tamanho);
    marca->setFont(fonte);
    marca->setStyleSheet(QStringLiteral("color: #3498db;"));
    return marca;
}

namespace {

// The cards' body asks for no more height than it needs, so that the log strip below is the part
// that gives way on a small screen; any height to spare goes to the cards all the same.
class CorpoCartoes : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), minimumSizeHint().height()}; }
};

Cartao criar_cartao(const QString& titulo, int tamanho_titulo, const QString& nome, QWidget* parent) {
    Cartao c;
    c.frame = new QFrame(parent);
    c.frame->setObjectName(nome);
    // The border on this frame only, not on its children.
    c.frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 2px solid #34495e; border-radius: 6px; }").arg(nome));
    // Equal widths whatever the contents ask for.
    c.frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    c.layout = new QVBoxLayout(c.frame);
    c.layout->setContentsMargins(10, 8, 10, 8);
    c.layout->setSpacing(4);

    auto* marca = criar_rotulo_marca(16, c.frame);
    marca->setAlignment(Qt::AlignHCenter);
    c.layout->addWidget(marca);

    c.titulo = new QLabel(titulo, c.frame);
    c.titulo->setObjectName(QStringLiteral("titulo_passo"));
    QFont fonte = c.titulo->font();
    fonte.setBold(true);
    if (tamanho_titulo > 0) fonte.setPixelSize(tamanho_titulo);
    c.titulo->setFont(fonte);
    c.titulo->setAlignment(Qt::AlignHCenter);
    c.layout->addWidget(c.titulo);
    return c;
}

}  // namespace

AbaTrabalho montar_aba_trabalho(QWidget* aba, const DefinicaoAbaTrabalho& definicao) {
    AbaTrabalho r;
    auto* raiz = new QVBoxLayout(aba);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // The cards take every height the strip leaves.
    auto* corpo = new CorpoCartoes(aba);
    corpo->setObjectName(QStringLiteral("corpo_cartoes"));
    auto* colunas = new QHBoxLayout(corpo);
    colunas->setContentsMargins(5, 5, 5, 5);
    colunas->setSpacing(10);
    r.esquerdo = criar_cartao(definicao.titulo_esquerdo, definicao.tamanho_titulos, QStringLiteral("cartao_esquerdo"), corpo);
    r.direito = criar_cartao(definicao.titulo_direito, definicao.tamanho_titulos, QStringLiteral("cartao_direito"), corpo);
    colunas->addWidget(r.esquerdo.frame, 1);
    colunas->addWidget(r.direito.frame, 1);
    raiz->addWidget(corpo, 1);

    // The strip: 10 from the sides, 5 above, 10 below; its box is 150 high and, on a screen too
    // small for that, shrinks first (down to ALTURA_MINIMA_LOG).
    auto* faixa = new QWidget(aba);
    faixa->setObjectName(QStringLiteral("faixa_log"));
    auto* layout_faixa = new QVBoxLayout(faixa);
    layout_faixa->setContentsMargins(10, 5, 10, 10);
    r.caixa_log = new CaixaLog(definicao.titulo_log, definicao.prefixo, faixa);
    layout_faixa->addWidget(r.caixa_log);
    faixa->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    raiz->addWidget(faixa, 0);
    return r;
}

}  // namespace arbenta::gui
