#pragma once
// What the program's small modal windows (progress, loading) share: their place on the screen
// and their running bar.
class QProgressBar;
class QString;
class QWidget;

namespace arbenta::gui {

// Moves the window so that its top-left corner is at half the screen less half of largura and
// altura, in whole pixels (fractions dropped).
void posicionar_no_centro_da_tela(QWidget* janela, int largura, int altura);

// An indeterminate progress bar, running from the start, `largura` wide, without text.
QProgressBar* criar_barra_indeterminada(const QString& nome, int largura, QWidget* pai);

}  // namespace arbenta::gui
