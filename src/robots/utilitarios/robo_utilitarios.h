#pragma once
// The worker of one service of the utilities tab, without its tab. The tab takes the company's
// values on the UI thread at the click, then calls logic() on a worker thread of its own; every
// click has its own robot, its own browser and its own certificate-dialog dismissal. Everything
// the robot shows goes through the InteracaoUsuario given at construction.
//
//   RoboUtilitarios robo(interacao);
//   std::thread([&] { robo.logic({"Cadastro DIE", cnpj, ie, usuario, senha}); }).detach();
//
// A service opens its page in a browser that stays open for the user (detach), fills the
// page's form where it has one, and ends; "Certidão Estadual" fetches the certificate of tax
// standing, files it in CERTIDAO_DIR and closes its browser. There is no stop.
#include "core/configuracoes.h"
#include "core/interacao.h"
#include "platform/teclado.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace arbenta::robots::utilitarios {

// The values of one click: the service's text and the company's values, as stored.
struct ValoresServico {
    std::string servico;
    std::string cnpj;
    std::string ie;
    std::string usuario;
    std::string senha;
    // The settings the click works with (the service's host, the browser): the snapshot installed
    // when these values are made, at the click.
    std::shared_ptr<const Configuracoes> configuracoes = ::arbenta::configuracoes();
};

// Time limits; the production values by default (tests pass short ones).
struct TemposUtilitarios {
    std::chrono::milliseconds espera{30000};  // explicit waits
    std::chrono::milliseconds pausa_credenciamento{2000};
    std::chrono::milliseconds pausa_senha{3000};
    std::chrono::milliseconds pausa_cadastro{2000};
    std::chrono::milliseconds captura{60000};  // the certificate's capture limit
    std::chrono::milliseconds intervalo_captura{1000};
    std::chrono::milliseconds antes_da_dispensa{2000};  // the dismissal thread's own wait
    std::chrono::milliseconds dispensa{1000};           // fechar_janela_certificado's wait
};

class RoboUtilitarios {
public:
    // teclado: the key press of the dismissal (null: the platform's).
    explicit RoboUtilitarios(InteracaoUsuario& interacao, TemposUtilitarios tempos = {},
                             std::shared_ptr<plataforma::SimuladorTeclado> teclado = nullptr);

    // The worker: runs on a background thread until the service has been started (or the
    // certificate filed); never throws.
    void logic(const ValoresServico& valores);

    // Switches added to the browser's own (tests: headless and a fresh profile).
    std::vector<std::string> argumentos_extras_navegador;

private:
    void executar(const ValoresServico& v);

    InteracaoUsuario& ui_;
    TemposUtilitarios tempos_;
    std::shared_ptr<plataforma::SimuladorTeclado> teclado_;
};

}  // namespace arbenta::robots::utilitarios
