#pragma once
// A folder opened in the file manager on the user's click, the failure told in the "Erro" box.
#include <filesystem>

class QWidget;

namespace arbenta::plataforma {
class GerenciadorArquivos;
}

namespace arbenta::gui {

class Dialogos;

// Opens the folder; when the file manager cannot, shows the "Erro" box
// "Não foi possível abrir a pasta <folder>:\n<reason>" and answers false.
bool abrir_pasta_com_aviso(plataforma::GerenciadorArquivos& arquivos, Dialogos& dialogos, QWidget* dono,
                           const std::filesystem::path& pasta);

}  // namespace arbenta::gui
