/*
 * Turns a stop, which pausar reports by returning false, into ErroInterrompido, so that an
 * extraction unwinds from any depth.
 */
#include "robots/consulta/espera_extracao.h"

#include "robots/navegador.h"

namespace arbenta::robots::consulta {

void pausar_extracao(milliseconds tempo, const std::atomic<bool>* rodando) {
    if (!pausar(tempo, rodando)) throw ErroInterrompido();
}

void aguardar_pagina_da_extracao(SessaoWebDriver& sessao, const TemposExtracao& tempos, const std::atomic<bool>* rodando) {
    pausar_extracao(tempos.pausa_inicial, rodando);
    aguardar_pagina_carregar(sessao, tempos.carregamento, rodando);
    // The result of the load wait is not examined, so the flag itself tells a stop from a timeout.
    if (rodando && !rodando->load()) throw ErroInterrompido();
}

}  // namespace arbenta::robots::consulta
