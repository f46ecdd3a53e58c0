#pragma once
// The readers of a key file: as text (TXT, CSV, and in the CT-e tab any other extension) or as a
// workbook (XLSX, XLSM: every cell of every sheet, formula cells by their cached result). Both
// read the file as a stream and hand each key over as they meet it, in file order, repeats
// included; neither throws: a failure stops the read, and the keys handed over before it stand.
#include "core/consulta/perfil.h"
#include "core/consulta/registro_log.h"
#include "core/consulta/varredura_chaves.h"
#include "core/xlsx/xlsx_leitor.h"

#include <filesystem>
#include <string>

namespace arbenta::consulta {

struct LeituraChaves {
    std::string falha;  // why the read stopped before the end of the file; empty when it did not
    bool incompleta() const { return !falha.empty(); }
};

// Where the profile logs reader failures: "❌ Erro ao ler TXT/CSV: {erro}".
LeituraChaves extrair_chaves_texto(const std::filesystem::path& caminho, const PerfilConsulta& perfil,
                                   const RegistroLog& log, const AoAcharChave& ao_achar);

// Where the profile says so: "📊 Lendo aba do Excel: {aba}" as each sheet begins and
// "❌ Erro ao ler Excel: {erro}" on a failure.
LeituraChaves extrair_chaves_excel(const std::filesystem::path& caminho, const PerfilConsulta& perfil,
                                   const RegistroLog& log, const AoAcharChave& ao_achar);

// The caps of a key list's workbook. The list is read as a stream and only its keys are kept, so
// the caps on cells and their text are those of millions of keys; the caps against hostile
// workbooks stay those of every read (the file, its parts, the cell elements, one cell's text),
// and the shared strings, held for the whole read, may take 128 MB (about 2,000,000 keys: the
// cap on their number).
xlsx::Limites limites_lista_chaves();

}  // namespace arbenta::consulta
