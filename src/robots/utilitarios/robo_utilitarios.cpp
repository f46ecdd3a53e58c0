#include "robots/utilitarios/robo_utilitarios.h"

#include "core/config.h"
#include "core/configuracoes.h"
#include "core/servicos/servicos_portal.h"
#include "robots/navegador.h"
#include "robots/utilitarios/certidao.h"
#include "robots/utilitarios/dispensa_certificado.h"
#include "robots/utilitarios/etapas_formulario.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace arbenta::robots::utilitarios {

namespace fs = std::filesystem;

namespace {

bool termina_em_pdf(const std::string& url) {
    const std::string sufixo = ".pdf";
    return url.size() >= sufixo.size() && url.compare(url.size() - sufixo.size(), sufixo.size(), sufixo) == 0;
}

}  // namespace

RoboUtilitarios::RoboUtilitarios(InteracaoUsuario& interacao, TemposUtilitarios tempos,
                                 std::shared_ptr<plataforma::SimuladorTeclado> teclado)
    : ui_(interacao), tempos_(tempos), teclado_(std::move(teclado)) {}

void RoboUtilitarios::logic(const ValoresServico& valores) {
    try {
        executar(valores);
    } catch (...) {
        // every failure has been reported where it happened
    }
}

void RoboUtilitarios::executar(const ValoresServico& v) {
    ui_.log("Iniciando " + v.servico + "...");
    const Configuracoes& cfg = *v.configuracoes;
    // The browser's start and the page: a failure there is the service's general failure.
    auto falha_geral = [&](const std::string& motivo) {
        ui_.log("❌ Erro Geral: " + motivo);
        ui_.mostrar_caixa(TipoCaixa::Erro, "Erro", "Ocorreu um erro ao executar " + v.servico + ":\n\n" + motivo);
    };
    const servicos::ServicoPortal* servico = servicos::servico_por_texto(v.servico);
    std::shared_ptr<DispensaCertificado> dispensa;
    try {
        fs::create_directories(config::TEMP_DIR());
        // About three seconds after the click: Esc into the certificate dialog of this run's browser.
        dispensa = DispensaCertificado::iniciar(teclado_, tempos_.antes_da_dispensa, tempos_.dispensa);
        if (!servico) throw std::runtime_error("serviço desconhecido");
    } catch (const std::exception& e) {
        falha_geral(e.what());
        return;
    }
    const bool certidao = servico->etapa == servicos::EtapaFormulario::Certidao;

    // A second certificate request while one is under way would watch the same folder.
    std::optional<VezCertidao> vez;
    if (certidao) {
        vez.emplace();
        if (!vez->obtida()) {
            ui_.mostrar_caixa(TipoCaixa::Aviso, "Aviso",
                              "Já há uma certidão sendo emitida. Aguarde o download terminar e solicite de novo.");
            return;
        }
    }

    const std::string url = servicos::url_servico(*servico, cfg);
    std::shared_ptr<Navegador> navegador;
    try {
        OpcoesNavegador opcoes = opcoes_utilitarios(certidao ? config::CERTIDAO_DIR() : config::TEMP_DIR());
        opcoes.espera = tempos_.espera;
        opcoes.argumentos_extras = argumentos_extras_navegador;
        navegador = criar_driver(opcoes, cfg);
        dispensa->navegador_iniciado(*navegador);
        navegador->sessao().abrir(url);
    } catch (const std::exception& e) {
        falha_geral(e.what());
        // A browser that did start stays open for the user.
        if (navegador) {
            dispensa->driver_solto();
            navegador->soltar();
        }
        return;
    }
    SessaoWebDriver& s = navegador->sessao();

    if (certidao) {
        emitir_certidao(s, v, ui_, tempos_, *vez);
        navegador->fechar();
        return;
    }

    ui_.log("✅ " + v.servico + " aberto com sucesso!");
    if (termina_em_pdf(url)) ui_.log("📄 O PDF está sendo visualizado no navegador.");
    executar_etapa(s, *servico, v, cfg, ui_, tempos_);
    ui_.log("✅ Serviço " + v.servico + " iniciado. Navegador permanecerá aberto.");
    // The window stays for the user; the program keeps no hold on it.
    dispensa->driver_solto();
    navegador->soltar();
}

}  // namespace arbenta::robots::utilitarios
