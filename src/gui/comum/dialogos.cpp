#include "gui/comum/dialogos.h"

#include <QFileDialog>
#include <QMessageBox>

namespace arbenta::gui {

namespace {

class DialogosQt : public Dialogos {
public:
    void informacao(QWidget* dono, const QString& titulo, const QString& texto) override {
        QMessageBox::information(dono, titulo, texto);
    }
    void aviso(QWidget* dono, const QString& titulo, const QString& texto) override {
        QMessageBox::warning(dono, titulo, texto);
    }
    void erro(QWidget* dono, const QString& titulo, const QString& texto) override {
        QMessageBox::critical(dono, titulo, texto);
    }
    bool sim_nao(QWidget* dono, const QString& titulo, const QString& texto) override {
        return QMessageBox::question(dono, titulo, texto, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
               QMessageBox::Yes;
    }
    bool ok_cancelar(QWidget* dono, const QString& titulo, const QString& texto) override {
        return QMessageBox::question(dono, titulo, texto, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
               QMessageBox::Ok;
    }
    std::optional<bool> sim_nao_cancelar(QWidget* dono, const QString& titulo, const QString& texto) override {
        const auto r = QMessageBox::question(dono, titulo, texto,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Yes);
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
        return QFileDialog::getSaveFileName(dono, titulo, caminho_sugerido, filtro);
    }
    QString escolher_pasta(QWidget* dono, const QString& titulo, const QString& pasta_inicial) override {
        return QFileDialog::getExistingDirectory(dono, titulo, pasta_inicial);
    }
};

}  // namespace

std::unique_ptr<Dialogos> criar_dialogos_qt() { return std::make_unique<DialogosQt>(); }

}  // namespace arbenta::gui
