#pragma once
// The waits of the page extractions of the MDF-e and CT-e tabs.
#include "robots/webdriver/webdriver.h"

#include <atomic>

namespace arbenta::robots::consulta {

// The production values by default (tests pass short ones).
struct TemposExtracao {
    milliseconds pausa_inicial{3000};      // before the page-load wait
    milliseconds carregamento{30000};      // aguardar_pagina_carregar
    milliseconds pausa_clique{3000};       // CT-e: after the click on the protocol link
    milliseconds pausa_nova_janela{3000};  // CT-e: after switching to the window the link opened
    milliseconds pausa_voltar{2000};       // CT-e: after going back in the same window
};

// Sleeps; throws ErroInterrompido when *rodando goes off meanwhile.
void pausar_extracao(milliseconds tempo, const std::atomic<bool>* rodando);

// The opening of every extraction: the initial pause, then the wait (at most `carregamento`,
// running out is no error) until the page reports itself completely loaded. Throws
// ErroInterrompido when *rodando goes off.
void aguardar_pagina_da_extracao(SessaoWebDriver& sessao, const TemposExtracao& tempos, const std::atomic<bool>* rodando);

}  // namespace arbenta::robots::consulta
