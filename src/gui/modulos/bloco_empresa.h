#pragma once
// The "Empresas" tab: the company register (form, card list, template and spreadsheet import).
#include "core/empresa.h"
#include "gui/modulos/bloco_aba.h"

#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLineEdit;

namespace arbenta::gui {

class ListaRolavel;

class BlocoEmpresa : public BlocoAba {
public:
    BlocoEmpresa(QWidget* parent, ArbentaApp* app);

    // "💾 SALVAR EMPRESA": the form's record added or updated, the list sorted and written.
    void acao_salvar_empresa();
    // A card's "🗑️": removes every record of that name after one question. Without a name, the
    // trimmed text of cad_nome; a given name, even an empty one, is used as given.
    void acao_remover_empresa(std::optional<std::string> nome_remover = std::nullopt);
    // A card's "✏️ Editar": fills the form from the record.
    void acao_carregar_para_edicao(const Empresa& empresa);
    // "📄 BAIXAR MODELO": writes the XLSX template where the user chooses.
    void acao_baixar_modelo();
    // "📥 IMPORTAR PLANILHA": adds or updates the companies of an XLSX sheet.
    void acao_importar_lote();
    // Rebuilds the card list (the search rule of the pickers, at most 50 cards).
    void listar_empresas_na_tela();

    // The cards of the list, in order.
    std::vector<QFrame*> cartoes() const;

    QLineEdit* cad_nome = nullptr;
    QLineEdit* cad_cnpj = nullptr;
    QLineEdit* cad_ie = nullptr;
    QLineEdit* cad_user = nullptr;
    QLineEdit* cad_pass = nullptr;
    QLineEdit* ent_pesquisa_emp = nullptr;
    ListaRolavel* scroll_empresas = nullptr;

private:
    void setup_ui();
    QFrame* criar_cartao(const Empresa& empresa);
    void limpar_formulario();
};

}  // namespace arbenta::gui
