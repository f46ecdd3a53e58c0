#include "core/consulta/saida_relatorio.h"

namespace arbenta::consulta {

void SaidaRelatorio::registrar(const std::string& linha) const {
    try {
        if (log) log(linha);
    } catch (...) {
        // The log belongs to the tab; its failure must not turn a written report into a failed one.
    }
}

void SaidaRelatorio::registrar_arquivo(const std::string& mensagem, const std::filesystem::path& arquivo,
                                       bool com_link) const {
    if (!com_link || !log_link) {
        registrar(mensagem);
        return;
    }
    try {
        log_link(mensagem, arquivo);
    } catch (...) {
        // as above
    }
}

}  // namespace arbenta::consulta
