#pragma once
// The form steps of the portal services, run on the service's open page: the accreditation
// query (in its frame), the password form, the register query and the portal login. A failure
// inside a step is logged ("❌ Erro: " for the accreditation, "⚠️ Erro: " for the others) and the
// worker goes on. Credentials are typed only into a page of the service's configured host.
#include "core/configuracoes.h"
#include "core/interacao.h"
#include "core/servicos/servicos_portal.h"
#include "robots/utilitarios/robo_utilitarios.h"
#include "robots/webdriver/webdriver.h"

namespace arbenta::robots::utilitarios {

// Runs the step of servico.etapa (nothing for Nenhuma and Certidao); never throws.
void executar_etapa(SessaoWebDriver& sessao, const servicos::ServicoPortal& servico, const ValoresServico& valores,
                    const Configuracoes& configuracoes, InteracaoUsuario& interacao, const TemposUtilitarios& tempos);

}  // namespace arbenta::robots::utilitarios
