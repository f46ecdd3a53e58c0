#pragma once
// The typing mask of the date fields (dd/mm/yyyy), run at every key release in a field.
#include <optional>
#include <string>

namespace arbenta {

// True for the keys that the mask leaves alone so that the user can delete a slash: BackSpace
// and Delete, the key name compared without regard to letter case.
bool tecla_de_apagar(const std::string& nome_tecla);

// The digits of the text laid out as the mask shows them: up to 2 digits as they are; 3 or 4
// as "dd/m" or "dd/mm"; 5 or more as "dd/mm/yyyy", digits after the eighth dropped.
std::string mascarar_data(const std::string& texto);

// What the field must show after the release of a key: the masked text when it differs from
// the field's text; nothing when the field is to be left alone (a deleting key, or a text that
// already has its shape).
std::optional<std::string> formatar_data(const std::string& texto, const std::string& nome_tecla);

}  // namespace arbenta
