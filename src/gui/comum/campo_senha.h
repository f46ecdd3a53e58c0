#pragma once
// A password entry shows one "*" per typed character, whatever the style's own mask character.
class QLineEdit;

namespace arbenta::gui {

// Sets the entry to password echo with "*" as its mask character.
void mascarar_senha(QLineEdit* campo);

}  // namespace arbenta::gui
