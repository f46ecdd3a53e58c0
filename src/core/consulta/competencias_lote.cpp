#include "core/consulta/competencias_lote.h"

namespace arbenta::consulta {

ChaveAcesso obter_chave_base_relatorio(const std::vector<ItemLote>& lote, const PerfilConsulta& perfil) {
    for (const ItemLote& item : lote) {
        std::string limpa = limpar_chave(item.chave);
        if (limpa.size() == TAMANHO_CHAVE) return limpa;
    }
    throw ErroChave(std::string(perfil.erro_sem_chave_base));
}

std::set<std::string> verificar_competencias_do_lote(const std::vector<ItemLote>& lote, const PerfilConsulta& perfil,
                                                     const RegistroLog& log) {
    std::set<std::string> competencias;
    for (const ItemLote& item : lote) {
        if (limpar_chave(item.chave).size() != TAMANHO_CHAVE) continue;
        try {
            competencias.insert(obter_competencia_por_chave(item.chave, perfil).competencia);
        } catch (const ErroChave&) {
            // a month outside 01-12: not a competence of the batch
        }
    }
    if (perfil.regras.chaves.avisa_competencias_mistas && competencias.size() > 1 && log) {
        std::string lista;
        for (const std::string& c : competencias) {
            if (!lista.empty()) lista += ", ";
            lista += c;
        }
        log("⚠️ Atenção: existem chaves de meses/anos diferentes no lote.");
        log("📌 Competências encontradas: " + lista);
        log("📁 O relatório será salvo usando a competência da primeira chave válida.");
    }
    return competencias;
}

}  // namespace arbenta::consulta
