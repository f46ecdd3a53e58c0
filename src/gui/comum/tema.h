#pragma once
// The dark appearance with the blue accent (Fusion style).
class QApplication;

namespace arbenta::gui {

void aplicar_tema_escuro(QApplication& app);

// Colours shared by the tabs.
inline constexpr const char* COR_ACENTO = "#1f6aa5";
inline constexpr const char* COR_ACENTO_HOVER = "#144870";
inline constexpr const char* COR_FUNDO = "#242424";
inline constexpr const char* COR_CARTAO = "#2b2b2b";

}  // namespace arbenta::gui
