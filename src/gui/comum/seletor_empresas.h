#pragma once
// The company picker of the five picker tabs: the pick label, a search entry and a scrollable
// list of company buttons drawn from the main window's register.
#include "core/empresa.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace arbenta::gui {

class CaixaLog;
class ListaRolavel;

enum class AbaSeletor { Sefaz, Mdfe, Cte, Efiscalizacao, Utilitarios };

// What differs between the pickers of the tabs.
struct PerfilSeletor {
    QString placeholder;          // of the search entry
    QString separador;            // between the name and "(cnpj)" on a button
    QString cor_hover;            // of the buttons
    std::string linha_escolha;    // logged before the name on a pick
    bool limpar_ao_trocar_cnpj = false;  // MDF-e and CT-e: first pick or another CNPJ empties the key
};

PerfilSeletor perfil_seletor(AbaSeletor aba);

inline constexpr const char* TEXTO_SEM_ESCOLHA = "Nenhuma empresa selecionada";
inline constexpr const char* LINHA_CHAVE_LIMPA = "🧹 Campo da chave limpo ao trocar de empresa.";

// True when a pick changes the company: no pick before, or another cnpj as stored.
bool escolha_troca_empresa(const std::optional<Empresa>& anterior, const Empresa& nova);

class SeletorEmpresas : public QWidget {
    Q_OBJECT
public:
    // lista: the main window's register (read on the UI thread at every refresh). caixa_log: the
    // tab's log box, which receives the pick lines.
    SeletorEmpresas(const ListaEmpresas& lista, PerfilSeletor perfil, CaixaLog* caixa_log, QWidget* parent = nullptr);

    // Rebuilds the list from the search text and the register: at most 50 buttons in list order.
    void atualizar_lista();

    // Picks a copy of the record: label, credentials (copiar_credenciais), the MDF-e/CT-e clearing
    // (limpar_chave and its line), then the pick line.
    void selecionar(const Empresa& empresa);

    // The picked company, a copy taken at the pick; nothing until the first pick.
    std::optional<Empresa> empresa_selecionada;

    // Set by the tab: copies the record's values into the tab's credential variables.
    std::function<void(const Empresa&)> copiar_credenciais;
    // Set by the MDF-e and CT-e tabs: empties the key field and the result box.
    std::function<void()> limpar_chave;

    // The buttons of the list, in order.
    std::vector<QPushButton*> botoes() const;
    // The grey line shown when the list has no button ("" when there are buttons).
    QString texto_vazio() const;

    QLabel* lbl_empresa_atual = nullptr;
    QLineEdit* ent_pesquisa = nullptr;
    ListaRolavel* scroll_empresas = nullptr;

private:
    const ListaEmpresas& lista_;
    PerfilSeletor perfil_;
    CaixaLog* caixa_log_;
};

struct Cartao;
// Puts the picker of a tab into its left card, under what the card already holds, taking the
// rest of the card's height.
SeletorEmpresas* adicionar_seletor(Cartao& cartao, const ListaEmpresas& lista, AbaSeletor aba, CaixaLog* caixa_log);

}  // namespace arbenta::gui
