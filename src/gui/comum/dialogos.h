#pragma once
// Message boxes and file/folder dialogs behind one small interface, so that tests can script
// the user's answers. Every call runs on the UI thread.
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace arbenta::gui {

class Dialogos {
public:
    virtual ~Dialogos() = default;
    virtual void informacao(QWidget* dono, const QString& titulo, const QString& texto) = 0;
    virtual void aviso(QWidget* dono, const QString& titulo, const QString& texto) = 0;
    virtual void erro(QWidget* dono, const QString& titulo, const QString& texto) = 0;
    virtual bool sim_nao(QWidget* dono, const QString& titulo, const QString& texto) = 0;
    virtual bool ok_cancelar(QWidget* dono, const QString& titulo, const QString& texto) = 0;
    // Yes / No / Cancel: true, false, or nothing for Cancel.
    virtual std::optional<bool> sim_nao_cancelar(QWidget* dono, const QString& titulo, const QString& texto) = 0;
    // File and folder choices: the chosen path, or "" when the user cancelled.
    // filtro uses Qt's form: "Planilhas (*.xlsx);;Todos (*.*)".
    virtual QString abrir_arquivo(QWidget* dono, const QString& titulo, const QString& pasta_inicial,
                                  const QString& filtro) = 0;
    virtual QString salvar_arquivo(QWidget* dono, const QString& titulo, const QString& caminho_sugerido,
                                   const QString& filtro) = 0;
    virtual QString escolher_pasta(QWidget* dono, const QString& titulo, const QString& pasta_inicial) = 0;
};

// The real dialogs (QMessageBox, QFileDialog).
std::unique_ptr<Dialogos> criar_dialogos_qt();

}  // namespace arbenta::gui
