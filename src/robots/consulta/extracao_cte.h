#pragma once
// The CT-e tab's walk from the NF-e detail page that its browser shows to the authorised CT-e's
// own page: the protocol link of the CT-e authorisation row (event 610600) is clicked by script,
// the CT-e page is read in the window the link opened (then closed, back to the NF-e window) or
// in the same window (then one step back in its history).
#include "core/consulta/resultado_extracao.h"
#include "core/interacao.h"
#include "robots/consulta/espera_extracao.h"

#include <atomic>

namespace arbenta::robots::consulta {

// At most one EventoCte. No authorised-CT-e row with a protocol link on the page: no events,
// no line. Never throws; a failed result, logged "❌ Erro extração: {motivo}", when the page
// cannot be read (the browser closed by the stop button, a window that cannot be switched to or
// closed, no page source, the run stopped), and also when the page shows the authorised CT-e
// but its link is not in the live page or its page gives no key (the motive names the
// protocol): such a CT-e is never reported as absent.
::arbenta::consulta::ExtracaoCte extrair_cte_autorizado(SessaoWebDriver& sessao, InteracaoUsuario& interacao,
                                                        const std::atomic<bool>* rodando = nullptr,
                                                        const TemposExtracao& tempos = {});

}  // namespace arbenta::robots::consulta
