#include "core/pdf/relatorio_fiscal.h"

namespace arbenta::pdf {

// Placeholder until the report is written: produces no file and no log line.
void gerar_relatorio_pdf(const std::vector<NotaRelatorio>& /*notas*/, const std::string& /*titulo_relatorio*/,
                         const std::string& /*razao_social*/, const std::string& /*nome_cnpj*/,
                         const std::string& /*nome_comp*/, const std::filesystem::path& /*caminho_saida*/,
                         const RegistrarLog& /*log*/) {}

}  // namespace arbenta::pdf
