#pragma once
// The dark appearance with the blue accent (Fusion style).
#include <QPalette>
#include <QString>

class QApplication;

namespace arbenta::gui {

// Fusion, the dark palette and the program's style sheet, for the whole program.
void aplicar_tema_escuro(QApplication& app);
// Its two parts.
QPalette paleta_escura();
QString folha_estilo_escura();

// Colours shared by the tabs.
inline constexpr const char* COR_ACENTO = "#1f6aa5";
inline constexpr const char* COR_ACENTO_HOVER = "#144870";
inline constexpr const char* COR_FUNDO = "#242424";
inline constexpr const char* COR_CARTAO = "#2b2b2b";

}  // namespace arbenta::gui
