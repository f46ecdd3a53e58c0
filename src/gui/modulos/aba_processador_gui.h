#pragma once
// What a run of the processor reaches of its tab: the label texts of a selection, the folder that
// "📂 RESULTADOS" opens, and the engine's view of the tab (options, name lookups, results),
// each handed to the UI thread. A run may outlive its tab (the program closing): once the tab is
// gone, the run sees no widget (the engine's calls fail) and shows no box.
#include "core/processador/motor.h"
#include "gui/comum/ponte_aba.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The engine's view of the tab. The selection is the one taken when "▶️ INICIAR" was clicked;
// everything else is read or done on the UI thread when the engine asks, through the tab's
// bridge (so never after the tab is gone).
class AbaProcessadorGui : public processador::AbaProcessador {
public:
    AbaProcessadorGui(PonteAba ponte, BlocoProcessador* bloco, processador::SelecaoProcessador selecao);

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

    PonteAba ponte_;
    BlocoProcessador* bloco_;  // touched only on the UI thread, while the bridge holds
    processador::SelecaoProcessador selecao_;
};

}  // namespace arbenta::gui
