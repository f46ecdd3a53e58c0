/*
 * Gives a processor run its view of the tab, and works out the status texts and the results
 * folder. Calls that need the tab go through com_bloco, which runs them on the UI thread over the
 * bridge, waits and hands the result back. The selection is the run's own copy, so reading it
 * takes no such trip.
 */
#include "gui/modulos/aba_processador_gui.h"

#include "gui/modulos/bloco_processador.h"

#include <stdexcept>
#include <system_error>

namespace arbenta::gui {

// Counts in UTF-32, where each code point is one element, so a cut cannot split an emoji's
// surrogate pair. A shorter text comes back whole.
QString primeiros_caracteres(const QString& texto, int n) {
    const std::u32string pontos = texto.toStdU32String();
    return QString::fromStdU32String(pontos.substr(0, static_cast<size_t>(n)));
}

QString ultimos_caracteres(const QString& texto, int n) {
    const std::u32string pontos = texto.toStdU32String();
    const size_t k = static_cast<size_t>(n);
    // With 30 code points and n = 25 the cut starts at index 5; the size test keeps the unsigned
    // subtraction from wrapping on a shorter text.
    return pontos.size() <= k ? texto : QString::fromStdU32String(pontos.substr(pontos.size() - k));
}

QString texto_status_pasta(const QString& tipo, const QString& caminho) {
    return QStringLiteral("Pasta %1: ...%2").arg(tipo, ultimos_caracteres(caminho, 25));
}

QString texto_status_arquivo(const QString& tipo, const QString& nome_arquivo) {
    return QStringLiteral("Arquivo %1: %2...").arg(tipo, primeiros_caracteres(nome_arquivo, 25));
}

std::optional<std::filesystem::path> pasta_resultados(const std::filesystem::path& pasta_sel, bool gerar_total) {
    if (pasta_sel.empty()) return std::nullopt;
    std::error_code erro;
    const auto totais = pasta_sel / processador::PASTA_TOTAIS;
    // The error_code overload does not throw: a folder that cannot be checked counts as absent and
    // the next choice is tried.
    if (gerar_total && std::filesystem::is_directory(totais, erro)) return totais;
    const auto fora = pasta_sel / processador::PASTA_FORA_DO_ESTADO;
    if (std::filesystem::is_directory(fora, erro)) return fora;
    return pasta_sel;
}

AbaProcessadorGui::AbaProcessadorGui(PonteAba ponte, BlocoProcessador* bloco, processador::SelecaoProcessador selecao)
    : ponte_(std::move(ponte)), bloco_(bloco), selecao_(std::move(selecao)) {}

template <class F>
auto AbaProcessadorGui::com_bloco(F&& f) {
    auto resultado = ponte_.executar([this, &f] { return f(*bloco_); });
    if (!resultado) throw std::runtime_error("a aba do processador foi fechada");
    if constexpr (!std::is_void_v<decltype(f(*bloco_))>) return *std::move(resultado);
}

processador::SelecaoProcessador AbaProcessadorGui::ler_selecao() { return selecao_; }

bool AbaProcessadorGui::gerar_txt() {
    return com_bloco([](BlocoProcessador& b) { return b.proc_gerar_txt(); });
}

bool AbaProcessadorGui::gerar_pdf() {
    return com_bloco([](BlocoProcessador& b) { return b.proc_gerar_pdf(); });
}

bool AbaProcessadorGui::gerar_total() {
    return com_bloco([](BlocoProcessador& b) { return b.proc_gerar_total(); });
}

std::vector<std::string> AbaProcessadorGui::buscar_razoes_sociais(const std::vector<std::string>& cnpjs) {
    // One trip to the UI thread serves the whole list; names keep the order of cnpjs, and a
    // repeated one is looked up again.
    return com_bloco([&cnpjs](BlocoProcessador& b) {
        std::vector<std::string> nomes;
        nomes.reserve(cnpjs.size());
        for (const auto& cnpj : cnpjs) nomes.push_back(b.buscar_razao_social_por_cnpj(cnpj));
        return nomes;
    });
}

void AbaProcessadorGui::definir_arquivo_selecionado(const std::filesystem::path& arquivo) {
    // Only while the tab still holds this run's choice: a file chosen during the run stays.
    com_bloco([this, &arquivo](BlocoProcessador& b) {
        if (b.proc_modo == selecao_.modo && b.proc_arq_sel == selecao_.arquivo) b.proc_arq_sel = arquivo;
    });
}

void AbaProcessadorGui::resultados_disponiveis() {
    com_bloco([](BlocoProcessador& b) { b.habilitar_resultados(); });
}

}  // namespace arbenta::gui
