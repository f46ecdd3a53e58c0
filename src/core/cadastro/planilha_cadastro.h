#pragma once
// The register's spreadsheet: the template of "📄 BAIXAR MODELO" and the import of
// "📥 IMPORTAR PLANILHA".
#include "core/empresa.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace arbenta::cadastro {

inline constexpr const char* TEXTO_MODELO_SALVO = "Modelo salvo!";
inline constexpr const char* NOME_ABA_MODELO = "Empresas";
inline constexpr const char* TITULO_IMPORTACAO = "Importação concluída";

class ErroPlanilhaCadastro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the template: one sheet, exactly A1:E2, every cell text: the header Nome, CNPJ, IE,
// Usuario, Senha and the sample row Ex. Ltda, 12345678000100, 123, login, senha. The file is
// replaced whole or not at all. Throws ErroPlanilhaCadastro with the failure's text (shown
// alone in the "Erro" box).
void escrever_modelo(const std::filesystem::path& destino);

struct ResultadoImportacao {
    std::size_t adicionadas = 0;
    std::size_t atualizadas = 0;
    // Rows missing the name, the login or the password, and rows of existing names when the
    // update was refused. Rows with no text at all are not counted.
    std::size_t ignoradas = 0;
    // Whether salvar was called and answered true (it is not called when nothing changed).
    bool gravou = false;
};

// Imports the first sheet of an XLSX/XLSM workbook into the list with the save rule of the form.
// The header is the first row that holds any text; its cells are matched to Nome, CNPJ, IE,
// Usuario and Senha by trimmed, case-insensitive name (the first of repeated names wins; CNPJ and
// IE may be missing). Each row below is trimmed; name, login and password are required; the
// identity is the exact name. When rows name companies that are already registered,
// confirmar_atualizacao is called once with the number of such names (pergunta_atualizar_importacao);
// on false those rows are skipped. A name repeated in the sheet is applied in row order: the
// later row replaces what the earlier one wrote and counts as updated. Then the list is sorted
// once and salvar (salvar_empresas_json) is called once, when anything was added or updated. On a failed write the list keeps the changes.
// Throws ErroPlanilhaCadastro (unreadable workbook, no header, a required column missing)
// before anything changed.
ResultadoImportacao importar_planilha(ListaEmpresas& lista, const std::filesystem::path& arquivo,
                                      const std::function<bool(std::size_t existentes)>& confirmar_atualizacao,
                                      const std::function<bool()>& salvar);

// The import's question (title "Atualizar") and its summary (title TITULO_IMPORTACAO).
std::string pergunta_atualizar_importacao(std::size_t existentes);
std::string resumo_importacao(const ResultadoImportacao& resultado);

}  // namespace arbenta::cadastro
