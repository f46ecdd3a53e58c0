#pragma once
// The certificate of tax standing ("Certidão Estadual") on its open page: the state registration
// typed, the print button clicked, the PDF captured in CERTIDAO_DIR and filed as
// "Certidao_" + the IE's digits + "_" + time stamp + ".pdf". One request at a time in the
// program: two captures of the same folder could each take the other's PDF.
#include "core/interacao.h"
#include "robots/utilitarios/robo_utilitarios.h"
#include "robots/webdriver/webdriver.h"

#include <string>

namespace arbenta::robots::utilitarios {

// The turn of one certificate request, taken when free. Held from the start of a request's flow
// until its capture has ended (or the object goes away).
class VezCertidao {
public:
    VezCertidao();
    ~VezCertidao();
    VezCertidao(const VezCertidao&) = delete;
    VezCertidao& operator=(const VezCertidao&) = delete;

    // False when another request held the turn.
    bool obtida() const { return obtida_; }
    void liberar();

private:
    bool obtida_;
};

// The certificate's file name: "Certidao_", the IE's digits, "_", carimbo ("%Y%m%d_%H%M%S") and ".pdf".
std::string nome_certidao(const std::string& ie, const std::string& carimbo);

// From the open certificate page on: the "Aviso" box without an IE; otherwise the IE, the
// request, the capture and the filing with its "Sucesso" box, or the time-out line. The turn is
// given back as soon as the capture has ended. Failures log "❌ Erro certidão: ..."; never throws.
void emitir_certidao(SessaoWebDriver& sessao, const ValoresServico& valores, InteracaoUsuario& interacao,
                     const TemposUtilitarios& tempos, VezCertidao& vez);

}  // namespace arbenta::robots::utilitarios
