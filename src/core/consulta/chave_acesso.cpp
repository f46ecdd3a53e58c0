#include "core/consulta/chave_acesso.h"

#include "core/consulta/modelo_texto.h"

namespace arbenta::consulta {

namespace {

constexpr std::string_view ERRO_UF = "Chave inválida: {chave}";
constexpr std::string_view ERRO_MES = "Mês inválido na chave: {chave}";

[[noreturn]] void falhar(std::string_view modelo, std::string_view chave) {
    throw ErroChave(preencher_modelo(modelo, {{"{chave}", chave}}));
}

}  // namespace

std::string limpar_chave(std::string_view chave) {
    std::string limpa;
    // The reservation is capped at 44 because a valid key needs no more; a text with more digits
    // still grows past it and keeps them all, so the callers' length test rejects it.
    limpa.reserve(chave.size() < TAMANHO_CHAVE ? chave.size() : TAMANHO_CHAVE);
    for (char c : chave)
        if (eh_digito(c)) limpa += c;
    return limpa;
}

std::string obter_uf_chave(std::string_view chave) {
    const std::string limpa = limpar_chave(chave);
    if (limpa.size() != TAMANHO_CHAVE) falhar(ERRO_UF, chave);
    return limpa.substr(0, 2);
}

bool chave_eh_bahia(std::string_view chave) {
    const std::string limpa = limpar_chave(chave);
    return limpa.size() == TAMANHO_CHAVE && limpa.compare(0, 2, UF_BAHIA) == 0;
}

DadosCompetencia obter_competencia_por_chave(std::string_view chave, const PerfilConsulta& perfil) {
    const std::string limpa = limpar_chave(chave);
    if (limpa.size() != TAMANHO_CHAVE) falhar(perfil.erro_chave_competencia, chave);
    DadosCompetencia d;
    d.uf = limpa.substr(0, 2);
    d.ano = "20" + limpa.substr(2, 2);
    d.mes = limpa.substr(4, 2);
    if (perfil.regras.chaves.rejeita_mes_invalido) {
        const int mes = (d.mes[0] - '0') * 10 + (d.mes[1] - '0');
        if (mes < 1 || mes > 12) falhar(ERRO_MES, chave);
    }
    d.competencia = d.mes + "-" + d.ano;
    return d;
}

std::string extrair_numero_nfe(std::string_view chave) {
    if (chave.size() != TAMANHO_CHAVE) return {};
    // Offset 25 counted from 0 is position 26, and nine characters reach position 34.
    return std::string(chave.substr(25, 9));
}

std::string extrair_numero_cte(std::string_view chave) { return extrair_numero_nfe(chave); }

}  // namespace arbenta::consulta
