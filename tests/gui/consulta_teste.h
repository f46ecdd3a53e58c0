#pragma once
// The MDF-e and CT-e tabs under test: both tabs as one table, a worker the test drives in place of
// the portal worker, and the import of a batch through the tab's own button.
#include "../consulta/chaves_teste.h"
#include "ambiente_app.h"
#include "core/consulta/aba_consulta.h"
#include "gui/comum/caixa_log.h"
#include "gui/modulos/bloco_consulta.h"
#include "gui/modulos/bloco_cte.h"
#include "gui/modulos/bloco_mdfe.h"
#include "robots/navegador.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace arbenta::teste {

using namespace std::chrono_literals;

// Runs UI events until the condition holds or the deadline passes; its last answer.
inline bool esperar(const std::function<bool()>& condicao, std::chrono::milliseconds limite = 30s) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        processar_eventos(10);
    }
    return true;
}

// The centre of a line of the log box, once the box shows it.
inline QPoint ponto_da_linha(gui::CaixaLog& caixa, int linha) {
    QTextCursor c(caixa.log->document()->findBlockByNumber(linha));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 12);
    caixa.log->setTextCursor(c);
    caixa.log->ensureCursorVisible();
    return caixa.log->cursorRect(c).center();
}

inline void clicar_linha(gui::CaixaLog& caixa, int linha) {
    QTest::mouseClick(caixa.log->viewport(), Qt::LeftButton, {}, ponto_da_linha(caixa, linha));
}

inline QStringList linhas_log(const gui::CaixaLog& caixa) {
    QStringList l = caixa.texto().split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// One of the two tabs of the main window, with its profile.
struct AbaConsultaTeste {
    const char* nome;
    const consulta::PerfilConsulta* perfil;
    std::function<gui::BlocoConsulta*(gui::ArbentaApp&)> obter;
    bool mdfe() const { return perfil->perfil == consulta::Perfil::Mdfe; }
};

inline const std::vector<AbaConsultaTeste>& abas_consulta() {
    static const std::vector<AbaConsultaTeste> abas = {
        {"MDF-e", &consulta::PERFIL_MDFE, [](gui::ArbentaApp& a) -> gui::BlocoConsulta* { return a.bloco<gui::BlocoMdfe>(); }},
        {"CT-e", &consulta::PERFIL_CTE, [](gui::ArbentaApp& a) -> gui::BlocoConsulta* { return a.bloco<gui::BlocoCte>(); }},
    };
    return abas;
}

// What the test sees of the workers it scripted; shared with them, outlives them.
struct EstadoTrabalhador {
    // Run by logic() / logic_lote() on the run's thread (empty: return at once).
    std::function<void(consulta::AbaConsulta&, const std::atomic<bool>& rodando)> roteiro;

    std::atomic<int> fabricados{0};
    std::atomic<int> execucoes{0};
    std::atomic<bool> em_lote{false};
    std::atomic<bool> retornou{false};
    std::chrono::steady_clock::time_point quando_retornou;  // written before retornou
    std::mutex mutex;
    std::optional<consulta::ValoresConsulta> valores;

    // The run's browser: a real one (the script puts it here) or a stand-in that only counts.
    robots::NavegadorGuardado navegador;
    std::atomic<bool> navegador_falso{false};  // the stand-in is open
    std::atomic<int> fechamentos_falso{0};     // times the stand-in was shut down
    std::atomic<int> pedidos_fechar{0};        // fechar_navegador calls, whatever they found
};

class TrabalhadorFalso : public consulta::TrabalhadorConsulta {
public:
    TrabalhadorFalso(std::shared_ptr<EstadoTrabalhador> e, consulta::AbaConsulta& aba, std::shared_ptr<std::atomic<bool>> rodando)
        : estado_(std::move(e)), aba_(aba), rodando_(std::move(rodando)) {}

    void logic(const consulta::ValoresConsulta& v) override { executar(v, false); }
    void logic_lote(const consulta::ValoresConsulta& v) override { executar(v, true); }

    bool fechar_navegador(bool sem_bloquear) override {
        ++estado_->pedidos_fechar;
        bool tinha = sem_bloquear ? estado_->navegador.fechar_sem_bloquear() : estado_->navegador.fechar();
        if (estado_->navegador_falso.exchange(false)) {
            ++estado_->fechamentos_falso;
            tinha = true;
        }
        return tinha;
    }

private:
    void executar(const consulta::ValoresConsulta& v, bool lote) {
        {
            std::lock_guard l(estado_->mutex);
            estado_->valores = v;
        }
        estado_->em_lote = lote;
        ++estado_->execucoes;
        // Its own failures end the run like any worker's.
        struct AoSair {
            EstadoTrabalhador& e;
            ~AoSair() {
                e.quando_retornou = std::chrono::steady_clock::now();
                e.retornou = true;
            }
        } ao_sair{*estado_};
        if (estado_->roteiro) estado_->roteiro(aba_, *rodando_);
    }

    std::shared_ptr<EstadoTrabalhador> estado_;
    consulta::AbaConsulta& aba_;
    std::shared_ptr<std::atomic<bool>> rodando_;
};

inline consulta::FabricaTrabalhadorConsulta fabrica_falsa(std::shared_ptr<EstadoTrabalhador> estado) {
    return [estado](consulta::AbaConsulta& aba, std::shared_ptr<std::atomic<bool>> rodando) {
        ++estado->fabricados;
        return std::make_unique<TrabalhadorFalso>(estado, aba, std::move(rodando));
    };
}

// Once an import under way has put its keys in the batch (the file is read on a worker thread).
inline bool esperar_importacao(const gui::BlocoConsulta& aba) {
    return esperar([&] { return !aba.importacao_em_andamento(); });
}

// Imports the keys through "📥 Importar Arquivo" from a TXT file (CT-e: from "Destinatário"), and
// waits until they are in the batch.
inline void importar_chaves(AmbienteApp& amb, gui::BlocoConsulta& aba, const std::vector<std::string>& chaves) {
    std::string texto;
    for (const auto& k : chaves) texto += k + "\n";
    const auto arquivo = amb.pasta.caminho() / "chaves.txt";
    escrever_arquivo(arquivo, texto);
    if (aba.perfil().regras.importacao.pergunta_origem) amb.dialogos.respostas.push_back(true);
    amb.dialogos.arquivos.push_back(QString::fromStdString(arquivo.string()));
    aba.importar_arquivo_chaves();
    EXPECT_TRUE(esperar_importacao(aba));
}

// Keys of another state than Bahia, taken by both tabs.
inline std::vector<std::string> chaves_sp(int n) {
    std::vector<std::string> r;
    for (int i = 1; i <= n; ++i) r.push_back(consulta::teste::chave("352407", i));
    return r;
}

}  // namespace arbenta::teste
