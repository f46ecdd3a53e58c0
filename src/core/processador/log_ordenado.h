#pragma once
// The log lines of spreadsheets handled side by side, delivered in the order a run one after the
// other would write them. Each spreadsheet's lines come in segments, one per part of its work,
// opened in the order their lines must appear; the lines of the first spreadsheet not yet done,
// up to its first segment still open, go out as soon as they are there.
#include "core/interacao.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace arbenta::processador {

class LogOrdenado {
public:
    class Segmento;

    // Lines go to `ui`; questions and boxes asked through a segment pass straight to it.
    LogOrdenado(std::size_t planilhas, InteracaoUsuario& ui);

    // A new segment after the segments of spreadsheet k opened so far; its lines go to the log in
    // that place. Only the work of spreadsheet k opens its segments.
    Segmento& abrir(std::size_t k);
    // Spreadsheet k opens no more segments.
    void terminar(std::size_t k);

    // Runs on the thread that speaks to the tab, until every spreadsheet is done and its lines
    // are out.
    void entregar();

private:
    struct Planilha {
        std::deque<Segmento> segmentos;
        bool terminada = false;
    };

    std::mutex trava_;
    std::condition_variable sinal_;
    std::vector<Planilha> planilhas_;
    InteracaoUsuario& ui_;
};

// Where one part of a spreadsheet's work writes its lines.
class LogOrdenado::Segmento : public InteracaoUsuario {
public:
    explicit Segmento(LogOrdenado& dono) : dono_(dono) {}

    void log(const std::string& mensagem) override;
    bool perguntar_ok_cancelar(const std::string& titulo, const std::string& texto) override;
    bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) override;
    void mostrar_caixa(TipoCaixa tipo, const std::string& titulo, const std::string& texto) override;

    // No more lines: the log may go past this segment.
    void fechar();
    // The part's lines are dropped (work that a failure before it made void), and it is closed.
    void descartar();

private:
    friend class LogOrdenado;
    LogOrdenado& dono_;
    std::vector<std::string> linhas_;
    std::size_t entregues_ = 0;
    bool fechado_ = false;
};

}  // namespace arbenta::processador
