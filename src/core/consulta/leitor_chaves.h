#pragma once
// The readers of a key file: as text (TXT, CSV, and in the CT-e tab any other extension) or as a
// workbook (XLSX, XLSM: every cell of every sheet, formula cells by their cached result). Both
// return the keys in file order, repeats included, and never throw: a failure stops the read and
// the keys found before it are kept.
#include "core/consulta/chave_acesso.h"
#include "core/consulta/perfil.h"
#include "core/consulta/registro_log.h"

#include <filesystem>
#include <string>
#include <vector>

namespace arbenta::consulta {

struct ChavesLidas {
    std::vector<ChaveAcesso> chaves;
    std::string falha;  // why the read stopped before the end of the file; empty when it did not
    bool incompleta() const { return !falha.empty(); }
};

// Where the profile logs reader failures: "❌ Erro ao ler TXT/CSV: {erro}".
ChavesLidas extrair_chaves_texto(const std::filesystem::path& caminho, const PerfilConsulta& perfil,
                                 const RegistroLog& log);

// Where the profile says so: "📊 Lendo aba do Excel: {aba}" per sheet and
// "❌ Erro ao ler Excel: {erro}" on a failure.
ChavesLidas extrair_chaves_excel(const std::filesystem::path& caminho, const PerfilConsulta& perfil,
                                 const RegistroLog& log);

}  // namespace arbenta::consulta
