/*
 * Trims and changes case by a round trip through QString, so the work is done on Unicode text, not
 * on UTF-8 bytes.
 */
#include "core/cadastro/texto.h"

#include <QString>

namespace arbenta::cadastro {

std::string aparar(const std::string& texto) {
    return QString::fromStdString(texto).trimmed().toStdString();
}

std::string minusculas(const std::string& texto) {
    return QString::fromStdString(texto).toLower().toStdString();
}

std::string maiusculas(const std::string& texto) {
    return QString::fromStdString(texto).toUpper().toStdString();
}

}  // namespace arbenta::cadastro
