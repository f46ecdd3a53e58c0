#pragma once
// What the e-Fiscalização robot reaches of its tab. The tab makes one AbaEfiscalizacao per run
// and hands it to the run's robot; the robot calls it from its worker thread (and its stop from
// the UI thread). The program answers every call on the UI thread; once the tab is gone, what
// waits answers with the default said below and the rest is dropped.
#include "core/interacao.h"

#include <string>

namespace arbenta::robots::efiscalizacao {

class AbaEfiscalizacao {
public:
    virtual ~AbaEfiscalizacao() = default;

    // Log lines (without waiting, in call order) and message boxes (waiting until closed).
    virtual InteracaoUsuario& interacao() = 0;

    // The loading window kept over the program while a DAE list is exported. Each call is handed
    // to the UI thread in call order and returns at once; opening while one is open, and changing
    // or closing while none is, do nothing.
    virtual void mostrar_carregamento(const std::string& mensagem) = 0;
    virtual void atualizar_carregamento(const std::string& mensagem) = 0;
    virtual void fechar_carregamento() = 0;

    // "🌑 Minimizar após Login" as the check box stands now (waits); false once the tab is gone.
    virtual bool minimizar_pos_login() = 0;
};

}  // namespace arbenta::robots::efiscalizacao
