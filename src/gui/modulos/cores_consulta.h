#pragma once
// The colours in which the MDF-e and CT-e tabs differ: the option check boxes, the line under
// them and four of the buttons. Each tab (BlocoMdfe, BlocoCte) gives its own to BlocoConsulta;
// the other buttons have the same colours in both.
#include "gui/comum/botao_colorido.h"

namespace arbenta::gui {

struct CoresConsulta {
    const char* marcacao;   // the option check boxes; nullptr: the toolkit's accent
    const char* separador;  // the line between the options and the picker
    CorBotao importar;      // "📥 Importar Arquivo"
    CorBotao exportar;      // "📤 Gerar TXT"
    CorBotao exportar_pdf;  // "📄 Gerar PDF"
    CorBotao buscar;        // "🔍 BUSCAR INDIVIDUAL"
};

}  // namespace arbenta::gui
