#pragma once
// Glyph widths of the core Helvetica fonts in WinAnsi encoding: the fonts' published metrics,
// kept as a table in the source (core/pdf/larguras_helvetica.h).
#include <array>
#include <cstdint>

namespace arbenta::pdf {

enum class Estilo;

// Width of each byte's glyph in thousandths of the font size.
const std::array<std::uint16_t, 256>& larguras_fonte(Estilo estilo);

// The font's PDF name ("Helvetica", "Helvetica-Bold", ...).
const char* nome_fonte(Estilo estilo);

}  // namespace arbenta::pdf
