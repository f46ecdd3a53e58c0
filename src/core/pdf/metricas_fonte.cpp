#include "core/pdf/metricas_fonte.h"

#include "core/pdf/documento_pdf.h"
#include "core/pdf/larguras_helvetica.h"

#include <cstddef>

namespace arbenta::pdf {

const char* nome_fonte(Estilo estilo) {
    switch (estilo) {
        case Estilo::negrito: return "Helvetica-Bold";
        case Estilo::italico: return "Helvetica-Oblique";
        case Estilo::negrito_italico: return "Helvetica-BoldOblique";
        case Estilo::normal: break;
    }
    return "Helvetica";
}

const std::array<std::uint16_t, 256>& larguras_fonte(Estilo estilo) {
    return kLargurasHelvetica[static_cast<std::size_t>(estilo)];
}

}  // namespace arbenta::pdf
