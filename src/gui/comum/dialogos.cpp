/*
 * Implements the Dialogos interface with Qt's message boxes and file dialogs. The message methods
 * go through perguntar, which builds a box, waits for the user and returns the button, and each
 * method maps that to its own kind of answer; the path methods hand their arguments to
 * QFileDialog. A call blocks its caller, but Qt's event loop keeps running inside it, so other UI
 * events, such as lines posted by workers, may be handled before it returns.
 */
#include "gui/comum/dialogos.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace arbenta::gui {

namespace {

// A message box whose buttons read in Portuguese whatever translations are installed.
QMessageBox::StandardButton perguntar(QWidget* dono, QMessageBox::Icon icone, const QString& titulo,
                                      const QString& texto, QMessageBox::StandardButtons botoes,
                                      QMessageBox::StandardButton padrao) {
    QMessageBox caixa(icone, titulo, texto, botoes, dono);
    // Texts from outside (the portal's words, file names) are shown as they are, never as markup.
    caixa.setTextFormat(Qt::PlainText);
    // The button that Enter presses when the user has not moved the focus.
    caixa.setDefaultButton(padrao);
    // Covers the buttons used below. A method that offers another standard button needs an entry
    // here, or that button keeps Qt's own text.
    const std::pair<QMessageBox::StandardButton, const char*> nomes[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Cancelar"}, {QMessageBox::Yes, "Sim"}, {QMessageBox::No, "Não"}};
    for (const auto& [botao, nome] : nomes) {
        // button() gives null for a button that this box does not have, so the whole table can be
        // tried on each box.
        if (auto* b = caixa.button(botao)) b->setText(QString::fromUtf8(nome));
    }
    const int r = caixa.exec();
    // A box that ended without a button counts as Cancel: the two-button questions then answer
    // false and sim_nao_cancelar answers nothing.
    if (caixa.clickedButton() == nullptr) return QMessageBox::Cancel;
    return static_cast<QMessageBox::StandardButton>(r);
}

class DialogosQt : public Dialogos {
public:
    void informacao(QWidget* dono, const QString& titulo, const QString& texto) override {
        perguntar(dono, QMessageBox::Information, titulo, texto, QMessageBox::Ok, QMessageBox::Ok);
    }
    void aviso(QWidget* dono, const QString& titulo, const QString& texto) override {
        perguntar(dono, QMessageBox::Warning, titulo, texto, QMessageBox::Ok, QMessageBox::Ok);
    }
    void erro(QWidget* dono, const QString& titulo, const QString& texto) override {
        perguntar(dono, QMessageBox::Critical, titulo, texto, QMessageBox::Ok, QMessageBox::Ok);
    }
    bool sim_nao(QWidget* dono, const QString& titulo, const QString& texto) override {
        // Compared with Yes alone, so every other outcome is a no.
        return perguntar(dono, QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Yes) == QMessageBox::Yes;
    }
    bool ok_cancelar(QWidget* dono, const QString& titulo, const QString& texto) override {
        return perguntar(dono, QMessageBox::Question, titulo, texto, QMessageBox::Ok | QMessageBox::Cancel,
                         QMessageBox::Ok) == QMessageBox::Ok;
    }
    // The caller must look at the value and not only at whether there is one: an optional that
    // holds false still tests as true.
    std::optional<bool> sim_nao_cancelar(QWidget* dono, const QString& titulo, const QString& texto) override {
        const auto r = perguntar(dono, QMessageBox::Question, titulo, texto,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (r == QMessageBox::Yes) return true;
        if (r == QMessageBox::No) return false;
        return std::nullopt;
    }
    QString abrir_arquivo(QWidget* dono, const QString& titulo, const QString& pasta_inicial,
                          const QString& filtro) override {
        return QFileDialog::getOpenFileName(dono, titulo, pasta_inicial, filtro);
    }
    QString salvar_arquivo(QWidget* dono, const QString& titulo, const QString& caminho_sugerido,
                           const QString& filtro) override {
        // caminho_sugerido may end in a file name, which is then filled in. Qt asks for
        // confirmation when the chosen file exists.
        return QFileDialog::getSaveFileName(dono, titulo, caminho_sugerido, filtro);
    }
    QString escolher_pasta(QWidget* dono, const QString& titulo, const QString& pasta_inicial) override {
        return QFileDialog::getExistingDirectory(dono, titulo, pasta_inicial);
    }
};

}  // namespace

std::unique_ptr<Dialogos> criar_dialogos_qt() { return std::make_unique<DialogosQt>(); }

}  // namespace arbenta::gui
