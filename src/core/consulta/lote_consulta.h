#pragma once
// The batch of a consultation tab: its entries, the summary line and the list text that the tab
// shows, the update of one entry, restart and clear, and the decision at a batch start. No
// widgets and no locking: the tab owns one and applies every change on the UI thread.
#include "core/consulta/eventos.h"
#include "core/consulta/item_lote.h"
#include "core/consulta/perfil.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

// The batch list shows at most this many lines; the summary always counts the whole batch.
inline constexpr std::size_t LIMITE_LINHAS_LISTA = 300;

inline constexpr std::string_view LISTA_VAZIA = "Nenhuma chave importada.";
inline constexpr std::string_view LOG_LOTE_LIMPO = "🧹 Lote limpo.";
inline constexpr std::string_view TITULO_AVISO = "Aviso";
// The reason an entry left "CONSULTANDO" by a run that ended gets with its "ERRO".
inline constexpr std::string_view MENSAGEM_INTERROMPIDA_USUARIO = "Consulta interrompida pelo usuário.";
inline constexpr std::string_view MENSAGEM_INTERROMPIDA_FALHA = "Consulta interrompida: a execução terminou antes do resultado.";

// What a press of "▶️ INICIAR LOTE" leads to, once a company is picked.
enum class InicioLote {
    LoteVazio,          // warning box "Aviso" with the profile's aviso_lote_vazio; nothing starts
    PerguntarReinicio,  // nothing is pending or failed: Yes/No box titulo_reiniciar/texto_reiniciar
    Iniciar,            // start the run
};

class LoteConsulta {
public:
    explicit LoteConsulta(const PerfilConsulta& perfil) : perfil_(&perfil) {}

    const PerfilConsulta& perfil() const { return *perfil_; }
    const std::vector<ItemLote>& chaves_lote() const { return chaves_lote_; }
    std::size_t tamanho() const { return chaves_lote_.size(); }
    bool vazio() const { return chaves_lote_.empty(); }

    // The whole batch replaced (an import), every earlier status and result dropped.
    void substituir(std::vector<ItemLote> novo) {
        chaves_lote_ = std::move(novo);
        ++geracao_;
    }

    // Sets status and message (empty when none is given) of the entry at the 0-based position,
    // and its events when a list is given (also an empty one). A position outside the batch
    // changes nothing: false, and the tab refreshes nothing.
    bool atualizar_item_lote(std::ptrdiff_t indice, std::string status, std::string mensagem = {},
                             std::optional<Eventos> eventos = std::nullopt);

    // "Total: {t} | Pendentes: {p} | Consultando: {c} | Com MDF-e: {com} | Sem MDF-e: {sem} | Erros: {e}"
    std::string texto_resumo() const;

    // One line per entry for the first 300 ("001. ⏳ PENDENTE             <key>"), joined by line
    // breaks; "Nenhuma chave importada." when empty; past 300 entries, where the profile says so,
    // an empty line and "... exibindo somente as primeiras 300 chaves.". apos_icone stands between
    // the icon and the status (a tab, where the box aligns the status column itself).
    std::string texto_lista(std::string_view apos_icone = " ") const;
    // The line of the list (0-based) of the first entry being consulted, when the list shows one.
    std::optional<std::size_t> linha_consultando() const;

    // Every entry back to "PENDENTE" with no message and no events.
    void reiniciar();
    void limpar() {
        chaves_lote_.clear();
        ++geracao_;
    }
    // Changes with every import, clear and restart (not with the update of one entry), so that a
    // view knows when it shows another batch.
    std::size_t geracao() const { return geracao_; }

    // At the end of a run: every entry still "CONSULTANDO" becomes "ERRO" with the message and no
    // events, so that the next batch start consults it again. The number of entries changed.
    std::size_t encerrar_consultas(std::string_view mensagem);

    // The check of a batch start (after the company check, which is the tab's).
    InicioLote verificar_inicio_lote() const;

private:
    const PerfilConsulta* perfil_;
    std::vector<ItemLote> chaves_lote_;
    std::size_t geracao_ = 0;
};

}  // namespace arbenta::consulta
