#pragma once
// What a run of the processor reaches of its tab: the label texts of a selection, the folder that
// "📂 RESULTADOS" opens, and the engine's view of the tab (options, name lookups, results button,
// boxes), each handed to the UI thread. A run may outlive its tab (the program closing): once the
// tab is gone, the run sees no widget and shows no box.
#include "core/interacao.h"
#include "core/processador/motor.h"
#include "gui/comum/interacao_aba.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace arbenta::gui {

class BlocoProcessador;

// The first or the last n characters (code points) of a text.
QString primeiros_caracteres(const QString& texto, int n);
QString ultimos_caracteres(const QString& texto, int n);

// lbl_status after a choice: "Pasta {tipo}: ..." and the last 25 characters of the folder's path;
// "Arquivo {tipo}: " and the first 25 characters of the file's name, then "...".
QString texto_status_pasta(const QString& tipo, const QString& caminho);
QString texto_status_arquivo(const QString& tipo, const QString& nome_arquivo);

// The folder "📂 RESULTADOS" opens for a processed folder: the totals folder when it exists and
// the totals option is on, else "Fora do Estado" when it exists, else the folder itself; nothing
// when no folder is selected.
std::optional<std::filesystem::path> pasta_resultados(const std::filesystem::path& pasta_sel, bool gerar_total);

// The tab as the running worker may reach it; the tab clears `bloco` (on the UI thread) when it
// goes away.
struct LigacaoAba {
    BlocoProcessador* bloco = nullptr;
};

// The engine's view of the tab. The selection is the one taken when "▶️ INICIAR" was clicked;
// everything else is read or done on the UI thread when the engine asks.
class AbaProcessadorGui : public processador::AbaProcessador {
public:
    AbaProcessadorGui(std::shared_ptr<LigacaoAba> ligacao, processador::SelecaoProcessador selecao);

    processador::SelecaoProcessador ler_selecao() override;
    bool gerar_txt() override;
    bool gerar_pdf() override;
    bool gerar_total() override;
    std::vector<std::string> buscar_razoes_sociais(const std::vector<std::string>& cnpjs) override;
    void definir_arquivo_selecionado(const std::filesystem::path& arquivo) override;
    void resultados_disponiveis() override;

private:
    // Runs f with the tab on the UI thread and waits; throws when the tab is gone.
    template <class F>
    auto com_bloco(F&& f);

    std::shared_ptr<LigacaoAba> ligacao_;
    processador::SelecaoProcessador selecao_;
};

// Log lines to the tab's log box; boxes through the main window's dialogs, only while the tab
// exists (afterwards a question is answered "no" and a box is skipped).
class InteracaoProcessador : public InteracaoUsuario {
public:
    InteracaoProcessador(std::shared_ptr<LigacaoAba> ligacao, std::function<void(const std::string&)> registrar_linha,
                         Dialogos& dialogos, QWidget* dono);

    void log(const std::string& mensagem) override;
    bool perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) override;
    bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) override;
    void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) override;

private:
    std::shared_ptr<LigacaoAba> ligacao_;
    InteracaoAba interna_;
};

}  // namespace arbenta::gui
