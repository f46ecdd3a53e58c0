#include "core/consulta/lote_consulta.h"

#include <algorithm>
#include <utility>

namespace arbenta::consulta {

bool LoteConsulta::atualizar_item_lote(std::ptrdiff_t indice, std::string status, std::string mensagem,
                                       std::optional<Eventos> eventos) {
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    if (indice < 0 || static_cast<std::size_t>(indice) >= chaves_lote_.size()) return false;
    ItemLote& item = chaves_lote_[static_cast<std::size_t>(indice)];
    item.status = std::move(status);
    item.mensagem = std::move(mensagem);
    // Without a list the earlier events stay, even though status and message have changed.
    if (eventos) item.eventos = std::move(*eventos);
    return true;
}

std::string LoteConsulta::texto_resumo() const {
    // An entry whose status matches none of the five counts only in the total, so the parts can
    // add up to less than it.
    std::size_t pendentes = 0, consultando = 0, com = 0, sem = 0, erros = 0;
    for (const ItemLote& item : chaves_lote_) {
        if (item.status == STATUS_PENDENTE) ++pendentes;
        else if (item.status == STATUS_CONSULTANDO) ++consultando;
        else if (item.status == perfil_->status_com) ++com;
        else if (item.status == perfil_->status_sem) ++sem;
        else if (item.status == STATUS_ERRO) ++erros;
    }
    std::string s = "Total: " + std::to_string(chaves_lote_.size());
    s += " | Pendentes: " + std::to_string(pendentes);
    s += " | Consultando: " + std::to_string(consultando);
    s += " | ";
    s += perfil_->rotulo_com;
    s += ": " + std::to_string(com);
    s += " | ";
    s += perfil_->rotulo_sem;
    s += ": " + std::to_string(sem);
    s += " | Erros: " + std::to_string(erros);
    return s;
}

std::string LoteConsulta::texto_lista(std::string_view apos_icone) const {
    if (chaves_lote_.empty()) return std::string(LISTA_VAZIA);
    constexpr std::size_t LARGURA_STATUS = 20;
    const std::size_t mostradas = std::min(chaves_lote_.size(), LIMITE_LINHAS_LISTA);
    std::string s;
    s.reserve(mostradas * 80);
    for (std::size_t i = 0; i < mostradas; ++i) {
        const ItemLote& item = chaves_lote_[i];
        if (i) s += '\n';
        std::string posicao = std::to_string(i + 1);
        if (posicao.size() < 3) posicao.insert(0, 3 - posicao.size(), '0');
        s += posicao;
        s += ". ";
        s += icone_status(item.status, *perfil_);
        s += apos_icone;
        s += item.status;
        // Status texts are ASCII, so bytes are characters here.
        if (item.status.size() < LARGURA_STATUS) s.append(LARGURA_STATUS - item.status.size(), ' ');
        s += ' ';
        s += item.chave;
    }
    if (chaves_lote_.size() > LIMITE_LINHAS_LISTA && perfil_->regras.lote.nota_limite_lista)
        s += "\n\n... exibindo somente as primeiras " + std::to_string(LIMITE_LINHAS_LISTA) + " chaves.";
    return s;
}

std::optional<std::size_t> LoteConsulta::linha_consultando() const {
    const std::size_t mostradas = std::min(chaves_lote_.size(), LIMITE_LINHAS_LISTA);
    for (std::size_t i = 0; i < mostradas; ++i) {
        if (chaves_lote_[i].status == STATUS_CONSULTANDO) return i;
    }
    return std::nullopt;
}

void LoteConsulta::reiniciar() {
    ++geracao_;
    for (ItemLote& item : chaves_lote_) {
        item.status = std::string(STATUS_PENDENTE);
        item.mensagem.clear();
        item.eventos = eventos_vazios(*perfil_);
    }
}

std::size_t LoteConsulta::encerrar_consultas(std::string_view mensagem) {
    std::size_t n = 0;
    for (ItemLote& item : chaves_lote_) {
        // Finished, failed and pending entries keep their status, message and events.
        if (item.status != STATUS_CONSULTANDO) continue;
        item.status = std::string(STATUS_ERRO);
        item.mensagem = std::string(mensagem);
        item.eventos = eventos_vazios(*perfil_);
        ++n;
    }
    return n;
}

InicioLote LoteConsulta::verificar_inicio_lote() const {
    if (chaves_lote_.empty()) return InicioLote::LoteVazio;
    // One pending or failed entry is enough to start without asking, even when all the others are
    // finished.
    const bool algum = std::any_of(chaves_lote_.begin(), chaves_lote_.end(), aguarda_consulta);
    return algum ? InicioLote::Iniciar : InicioLote::PerguntarReinicio;
}

}  // namespace arbenta::consulta
