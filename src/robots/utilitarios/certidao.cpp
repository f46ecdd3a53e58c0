/*
 * Requests a certificate on its open page, captures the PDF and files it under a time-stamped
 * name. A process-wide flag, taken and given back through VezCertidao, keeps two requests from
 * watching the same folder. emitir_certidao() gives the turn back on each of its paths, before the
 * user is told the outcome.
 */
#include "robots/utilitarios/certidao.h"

#include "core/caminhos.h"
#include "core/config.h"
#include "core/empresa.h"
#include "core/tempo_local.h"
#include "robots/arquivamento.h"
#include "robots/captura.h"

#include <atomic>

namespace arbenta::robots::utilitarios {

namespace fs = std::filesystem;

namespace {
std::atomic<bool> g_certidao_em_andamento{false};
}  // namespace

// exchange() sets the flag and returns its earlier value in one step, so of two simultaneous
// requests only one finds it false and gets the turn.
VezCertidao::VezCertidao() : obtida_(!g_certidao_em_andamento.exchange(true)) {}

VezCertidao::~VezCertidao() { liberar(); }

// Only the holder may clear the flag. Without the test, a refused or already released object would
// end another request's turn when destroyed. Repeated calls do nothing.
void VezCertidao::liberar() {
    if (!obtida_) return;
    obtida_ = false;
    g_certidao_em_andamento = false;
}

// "12.345-6" with "20250531_142500" gives "Certidao_123456_20250531_142500.pdf".
std::string nome_certidao(const std::string& ie, const std::string& carimbo) {
    return "Certidao_" + somente_digitos(ie) + "_" + carimbo + ".pdf";
}

void emitir_certidao(SessaoWebDriver& s, const ValoresServico& v, InteracaoUsuario& ui, const TemposUtilitarios& t,
                     VezCertidao& vez) {
    try {
        if (v.ie.empty()) {
            vez.liberar();
            ui.mostrar_caixa(TipoCaixa::Aviso, "Aviso", "Nenhuma IE informada no cadastro da empresa.");
            return;
        }
        const fs::path pasta = config::CERTIDAO_DIR();
        const Elemento campo = s.aguardar_presenca(css_por_id("PHConteudo_TxtNumInscricaoEstadual"), t.espera);
        s.limpar(campo);
        s.enviar_teclas(campo, v.ie);
        // Noted before the click, so that the new PDF can be told from certificates already filed
        // in this same folder.
        const auto anteriores = anotar_nomes(pasta);
        s.clicar(s.por_id("PHConteudo_btnImprimir"));
        ui.log("Certidão solicitada. Aguardando download...");

        OpcoesCaptura oc;
        oc.limite = t.captura;
        oc.intervalo = t.intervalo_captura;
        // The null flag means that no stop can interrupt the wait, which ends with a file or at
        // the limit.
        const auto r = aguardar_download(pasta, RegraCaptura::Certidao, anteriores, nullptr, oc);
        if (!r.arquivo) {
            vez.liberar();
            ui.log("⚠️ Timeout: download não concluído.");
            return;
        }
        const std::string nome = nome_certidao(v.ie, formatar_hora_local("%Y%m%d_%H%M%S"));
        const fs::path alvo = pasta / caminho_utf8(nome);
        const bool vazio = arquivo_vazio(*r.arquivo);
        mover_sem_substituir(*r.arquivo, alvo);
        // Given back only after the move, so the next request does not start while this PDF still
        // has its download name.
        vez.liberar();
        const std::string caminho = caminho_exibido(alvo);
        if (vazio) {
            // Filed as it came, but not a certificate: the user asks for it again.
            ui.log("⚠️ " + texto_arquivo_vazio(nome));
            ui.mostrar_caixa(TipoCaixa::Aviso, "Aviso", texto_arquivo_vazio(nome) + "\nSalvo em:\n" + caminho);
            return;
        }
        ui.log("✅ Certidão salva em: " + caminho);
        ui.mostrar_caixa(TipoCaixa::Info, "Sucesso", "Certidão salva em:\n" + caminho);
    } catch (const std::exception& e) {
        vez.liberar();
        ui.log(std::string("❌ Erro certidão: ") + e.what());
    }
}

}  // namespace arbenta::robots::utilitarios
