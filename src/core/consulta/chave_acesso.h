#pragma once
// NF-e access keys (CT-e keys share the layout): cleaning, the state, the competence (year and
// month of issue) and the document number. A digit is an ASCII digit 0-9 and nothing else: these
// texts become folder names and portal input.
//
// Layout, positions from 1: 1-2 state code ("29" is Bahia), 3-4 year (20YY), 5-6 month,
// 7-20 issuer's CNPJ, 21-22 model, 23-25 series, 26-34 document number, 35 emission type,
// 36-43 numeric code, 44 check digit (never verified).
#include "core/consulta/perfil.h"
#include "core/erro_com_detalhes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace arbenta::consulta {

// A key after cleaning: exactly 44 digits, always kept as text so leading zeros survive.
using ChaveAcesso = std::string;

inline constexpr std::size_t TAMANHO_CHAVE = 44;
inline constexpr std::string_view UF_BAHIA = "29";

// A bad key; what() is the message the user may see, its details "chave de acesso".
class ErroChave : public ErroComDetalhes {
public:
    explicit ErroChave(const std::string& mensagem) : ErroComDetalhes(mensagem, "chave de acesso") {}
};

// The competence of a key: uf digits 1-2, ano "20" + digits 3-4, mes digits 5-6,
// competencia "mes-ano" (MM-YYYY, as in report names and headers).
struct DadosCompetencia {
    std::string uf;
    std::string ano;
    std::string mes;
    std::string competencia;
    bool operator==(const DadosCompetencia&) const = default;
};

inline bool eh_digito(char c) { return c >= '0' && c <= '9'; }

// The text with every character that is not an ASCII digit removed; an absent (empty) text gives
// the empty text. A valid key is one whose cleaned text has TAMANHO_CHAVE digits.
std::string limpar_chave(std::string_view chave);

// Digits 1-2 of the cleaned key. Throws ErroChave when the cleaned key is not 44 digits.
std::string obter_uf_chave(std::string_view chave);

// True when the cleaned key is 44 digits beginning with "29". Never throws.
bool chave_eh_bahia(std::string_view chave);

// The competence of the cleaned key. Throws ErroChave with the profile's invalid-key message when
// the cleaned key is not 44 digits and, where the profile rejects them, with
// "Mês inválido na chave: {chave}" for a month outside 01-12. {chave} is the argument as given.
DadosCompetencia obter_competencia_por_chave(std::string_view chave, const PerfilConsulta& perfil);

// Characters 26-34 when the text has exactly 44 characters, otherwise the empty text. The text is
// not cleaned first: a key that still holds separators gives the empty text.
std::string extrair_numero_nfe(std::string_view chave);
// The same rule, on a CT-e key read from the portal.
std::string extrair_numero_cte(std::string_view chave);

}  // namespace arbenta::consulta
