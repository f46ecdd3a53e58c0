#pragma once
// A scrollable frame holding a column of widgets from the top (company buttons, company cards).
#include <QScrollArea>

#include <vector>

class QVBoxLayout;

namespace arbenta::gui {

class ListaRolavel : public QScrollArea {
    Q_OBJECT
public:
    explicit ListaRolavel(QWidget* parent = nullptr);

    // Removes every widget of the list.
    void limpar();
    // Appends a widget under the others; the list takes it.
    void adicionar(QWidget* widget);
    // The widgets of the list, in order.
    std::vector<QWidget*> itens() const;
    // Where new widgets should be created (their parent).
    QWidget* conteudo() const { return conteudo_; }

private:
    QWidget* conteudo_;
    QVBoxLayout* layout_;
};

}  // namespace arbenta::gui
