/*
 * Opens a folder through the file manager and folds both ways it can fail, a returned reason and a
 * thrown exception, into one error box.
 */
#include "gui/comum/abertura_pasta.h"

#include "core/caminhos.h"
#include "gui/comum/dialogos.h"
#include "platform/gerenciador_arquivos.h"

#include <exception>
#include <optional>
#include <string>

namespace arbenta::gui {

bool abrir_pasta_com_aviso(plataforma::GerenciadorArquivos& arquivos, Dialogos& dialogos, QWidget* dono,
                           const std::filesystem::path& pasta) {
    // Empty means success; a returned reason or an exception's text fills it.
    std::optional<std::string> falha;
    try {
        falha = arquivos.abrir_pasta(pasta);
    } catch (const std::exception& e) {
        falha = e.what();
    }
    if (!falha) return true;
    std::error_code ec;
    // The error_code form does not throw; when no absolute path can be formed, the box shows the
    // path as given.
    const auto absoluta = std::filesystem::absolute(pasta, ec);
    dialogos.erro(dono, QStringLiteral("Erro"),
                  QString::fromStdString("Não foi possível abrir a pasta " + caminho_exibido(ec ? pasta : absoluta) +
                                         ":\n" + *falha));
    return false;
}

}  // namespace arbenta::gui
