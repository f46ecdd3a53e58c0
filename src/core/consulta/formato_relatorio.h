#pragma once
// What the TXT and PDF reports of both tabs share: the header data of one report, text lines
// ended by CR LF, and the small formats of numbers and dates.
#include "core/consulta/chave_acesso.h"
#include "core/consulta/item_lote.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::consulta {

inline constexpr std::size_t LARGURA_REGUA = 80;

// The data of one report, gathered before its layout.
struct CabecalhoRelatorio {
    std::string nome;             // the company's name as the report prints it
    std::string cnpj;             // its digits
    DadosCompetencia competencia; // of the batch's first key
    std::filesystem::path pasta;  // the company report folder
    std::string arquivo;          // the file's name in it
    std::string data_geracao;     // "%d/%m/%Y %H:%M:%S"
};

// A text report, UTF-8 without a byte-order mark, every line ended by CR LF.
class LinhasRelatorio {
public:
    void linha(std::string_view texto = {});
    // A rule of 80 copies of the character.
    void regua(char c);
    const std::string& texto() const { return texto_; }

private:
    std::string texto_;
};

// The text with zeros in front up to `largura` characters (a longer text stays as it is).
std::string zeros_a_esquerda(std::string_view texto, std::size_t largura);
// An item's number in a report: at least three digits, zeros in front (001, 012, 1000).
std::string numero_item(std::size_t numero);
// An authorisation date as the reports show it: " às " made one blank, trimmed, every run of
// white space one blank; the UTC offset stays.
std::string data_para_exibicao(std::string_view data);
// The local time now, "%d/%m/%Y %H:%M:%S".
std::string data_geracao_agora();
// Items whose status, compared exactly, is `status`.
std::size_t contar_status(const std::vector<ItemLote>& lote, std::string_view status);

}  // namespace arbenta::consulta
