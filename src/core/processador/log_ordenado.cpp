/*
 * Lets several spreadsheets log at once while the user sees their lines in spreadsheet order.
 * Writers open segments with abrir, add lines and close them, then call terminar; entregar runs
 * until all spreadsheets are passed, handing the lines to the interface. One mutex guards the
 * shared state, and each change signals entregar.
 */
#include "core/processador/log_ordenado.h"

#include <utility>

namespace arbenta::processador {

LogOrdenado::LogOrdenado(std::size_t planilhas, InteracaoUsuario& ui) : planilhas_(planilhas), ui_(ui) {}

// The caller keeps the reference while further segments are added, so segmentos must be a
// container that does not move its elements on emplace_back.
LogOrdenado::Segmento& LogOrdenado::abrir(std::size_t k) {
    std::lock_guard<std::mutex> l(trava_);
    return planilhas_[k].segmentos.emplace_back(*this);
}

// Call it once the spreadsheet's segments are closed and no longer in use, since entregar may
// destroy them right after.
void LogOrdenado::terminar(std::size_t k) {
    {
        std::lock_guard<std::mutex> l(trava_);
        planilhas_[k].terminada = true;
    }
    sinal_.notify_all();
}

void LogOrdenado::entregar() {
    std::vector<std::string> saida;
    std::size_t cabeca = 0;    // the first spreadsheet whose lines are not all out
    std::size_t segmento = 0;  // its first segment not yet passed
    std::unique_lock<std::mutex> l(trava_);
    while (cabeca < planilhas_.size()) {
        Planilha& p = planilhas_[cabeca];
        while (segmento < p.segmentos.size()) {
            Segmento& s = p.segmentos[segmento];
            for (; s.entregues_ < s.linhas_.size(); ++s.entregues_) saida.push_back(std::move(s.linhas_[s.entregues_]));
            // An open segment holds back those behind it, even closed ones, since it may still get
            // lines.
            if (!s.fechado_) break;
            s.linhas_ = {};
            ++segmento;
        }
        const bool passou = segmento == p.segmentos.size() && p.terminada;
        if (saida.empty() && !passou) {
            // No condition is needed here: after any wake-up the outer loop looks at the state
            // afresh.
            sinal_.wait(l);
            continue;
        }
        if (passou) {
            p.segmentos.clear();
            ++cabeca;
            segmento = 0;
        }
        if (!saida.empty()) {
            // Unlocked during the interface calls so that writers are not held up by a slow log; p
            // is fetched again on the next round.
            l.unlock();
            for (const std::string& linha : saida) ui_.log(linha);
            saida.clear();
            l.lock();
        }
    }
}

void LogOrdenado::Segmento::log(const std::string& mensagem) {
    {
        std::lock_guard<std::mutex> l(dono_.trava_);
        linhas_.push_back(mensagem);
    }
    dono_.sinal_.notify_all();
}

// Questions and boxes go straight to the interface on the calling thread, so they can appear
// before lines still held back.
bool LogOrdenado::Segmento::perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) {
    return dono_.ui_.perguntar_ok_cancelar(titulo, texto);
}

bool LogOrdenado::Segmento::perguntar_sim_nao(const std::string& titulo, const std::string& texto) {
    return dono_.ui_.perguntar_sim_nao(titulo, texto);
}

void LogOrdenado::Segmento::mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) {
    dono_.ui_.mostrar_caixa(tipo, titulo, texto);
}

void LogOrdenado::Segmento::fechar() {
    {
        std::lock_guard<std::mutex> l(dono_.trava_);
        fechado_ = true;
    }
    dono_.sinal_.notify_all();
}

// Drops the lines not yet taken and closes the segment; lines entregar has already taken are still
// shown.
void LogOrdenado::Segmento::descartar() {
    {
        std::lock_guard<std::mutex> l(dono_.trava_);
        linhas_.clear();
        entregues_ = 0;
        fechado_ = true;
    }
    dono_.sinal_.notify_all();
}

}  // namespace arbenta::processador
