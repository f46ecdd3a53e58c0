/*
 * Stands between a consultation worker and the test: the test loads options and a batch, the
 * worker reads them and reports through the overridden methods, and the test then reads what was
 * recorded. One mutex guards the options, the batch and the recorded lists, and the getters hand
 * out copies, so a test can look at them while a worker thread still writes. The log is kept apart
 * from that mutex, in the public `ui`.
 */
#pragma once
// A consultation tab without widgets for the worker's tests: it keeps the batch, the options, the
// log (InteracaoFalsa), every result box text and every entry update, thread-safe.
#include "core/consulta/aba_consulta.h"
#include "interacao_falsa.h"

#include <mutex>
#include <string>
#include <vector>

namespace arbenta::teste {

struct AtualizacaoItem {
    std::ptrdiff_t indice;
    std::string status;
    std::string mensagem;
};

class AbaConsultaFalsa : public consulta::AbaConsulta {
public:
    explicit AbaConsultaFalsa(const consulta::PerfilConsulta& perfil) : perfil_(perfil), lote_(perfil) {}

    const consulta::PerfilConsulta& perfil() const override { return perfil_; }
    InteracaoUsuario& interacao() override { return ui; }
    consulta::OpcoesConsulta opcoes() override {
        std::lock_guard l(m_);
        return opcoes_;
    }
    consulta::LoteConsulta lote() override {
        std::lock_guard l(m_);
        return lote_;
    }
    bool atualizar_item_lote(std::ptrdiff_t indice, std::string status, std::string mensagem,
                             std::optional<consulta::Eventos> eventos) override {
        std::lock_guard l(m_);
        // Recorded before the batch gives its answer, so the list also holds updates for which
        // this method returns false. It must stay ahead of the return, which moves both texts
        // away.
        atualizacoes_.push_back({indice, status, mensagem});
        return lote_.atualizar_item_lote(indice, std::move(status), std::move(mensagem), std::move(eventos));
    }
    void exibir_resultado(const std::string& texto) override {
        std::lock_guard l(m_);
        resultados_.push_back(texto);
    }
    void log_msg_link(const std::string& msg, const std::filesystem::path& caminho) override {
        // Logged before the mutex is taken, so the lock is not held during a call into `ui`.
        ui.log(msg);
        std::lock_guard l(m_);
        links_.push_back(caminho);
    }

    void definir_opcoes(const consulta::OpcoesConsulta& o) {
        std::lock_guard l(m_);
        opcoes_ = o;
    }
    void definir_lote(std::vector<consulta::ItemLote> itens) {
        std::lock_guard l(m_);
        lote_.substituir(std::move(itens));
    }
    std::vector<consulta::ItemLote> itens() const {
        std::lock_guard l(m_);
        return lote_.chaves_lote();
    }
    std::vector<AtualizacaoItem> atualizacoes() const {
        std::lock_guard l(m_);
        return atualizacoes_;
    }
    std::vector<std::string> resultados() const {
        std::lock_guard l(m_);
        return resultados_;
    }
    std::vector<std::filesystem::path> links() const {
        std::lock_guard l(m_);
        return links_;
    }

    InteracaoFalsa ui;

private:
    // Only a reference: the profile given to the constructor must outlive this object.
    const consulta::PerfilConsulta& perfil_;
    mutable std::mutex m_;
    consulta::OpcoesConsulta opcoes_;
    consulta::LoteConsulta lote_;
    std::vector<AtualizacaoItem> atualizacoes_;
    std::vector<std::string> resultados_;
    std::vector<std::filesystem::path> links_;
};

}  // namespace arbenta::teste
