// The text key scanner: the same keys whether the text comes whole or in pieces of any size,
// and exactly the keys of a plain reading of the rule (decode as UTF-8 dropping what does not
// decode; runs of 44 ASCII digits that no letter, digit or underscore touches; digits never
// joined across a dropped byte). The workbook cell scanner and the whole text import (both
// tabs) run over the same bytes.
#include "comum.h"
#include "core/consulta/importacao_chaves.h"
#include "core/consulta/varredura_chaves.h"

#include <QChar>

#include <string>
#include <string_view>
#include <vector>

using namespace arbenta;
using namespace arbenta::consulta;

namespace {

struct Caractere {
    char32_t cp;
    bool apos_descarte;  // a byte that does not decode was dropped right before it
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF; a byte that does not
// start a complete sequence is dropped alone.
std::vector<Caractere> decodificar(std::string_view s) {
    std::vector<Caractere> saida;
    bool descartado = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0, minimo = 0;
        if (b < 0x80) n = 1, cp = b;
        else if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F, minimo = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F, minimo = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07, minimo = 0x10000;
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok && n > 1 && (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            descartado = true;
            ++i;
            continue;
        }
        saida.push_back({cp, descartado});
        descartado = false;
        i += n;
    }
    return saida;
}

bool digito(char32_t cp) { return cp >= '0' && cp <= '9'; }

bool palavra(char32_t cp) {
    if (cp < 0x80) return digito(cp) || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_';
    return QChar::isLetterOrNumber(cp);
}

std::vector<std::string> referencia(std::string_view s) {
    const auto t = decodificar(s);
    std::vector<std::string> chaves;
    for (std::size_t i = 0; i < t.size();) {
        if (!digito(t[i].cp)) {
            ++i;
            continue;
        }
        std::size_t fim = i + 1;
        while (fim < t.size() && digito(t[fim].cp) && !t[fim].apos_descarte) ++fim;
        const bool livre_antes = i == 0 || !palavra(t[i - 1].cp);
        const bool livre_depois = fim == t.size() || !palavra(t[fim].cp);
        if (fim - i == TAMANHO_CHAVE && livre_antes && livre_depois) {
            std::string k;
            for (std::size_t j = i; j < fim; ++j) k += static_cast<char>(t[j].cp);
            chaves.push_back(k);
        }
        i = fim;
    }
    return chaves;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), n);
    const std::vector<std::string> inteiro = chaves_do_texto(texto);
    if (inteiro != referencia(texto)) fuzz::falhou("chaves diferentes da leitura direta da regra");

    // Pieces whose sizes come from the bytes themselves (1 to 16).
    std::vector<std::string> em_pedacos;
    VarredorTexto v(em_pedacos);
    for (std::size_t i = 0; i < n;) {
        const std::size_t tamanho = 1 + (dados[i] & 0x0F);
        v.alimentar(texto.substr(i, tamanho));
        i += tamanho;
    }
    v.terminar();
    if (em_pedacos != inteiro) fuzz::falhou("chaves diferentes em pedaços");

    for (const bool virgulas : {true, false}) {
        std::size_t achadas = 0;
        chaves_da_celula(texto, virgulas, [&](std::string_view k) {
            ++achadas;
            for (char c : k)
                if (c < '0' || c > '9') fuzz::falhou("chave de célula com outro caractere");
        });
        if (achadas > n / TAMANHO_CHAVE) fuzz::falhou("mais chaves de célula que dígitos");
    }

    const auto arquivo = fuzz::arquivo_de_trabalho("chaves.txt");
    fuzz::gravar(arquivo, dados, n);
    for (const PerfilConsulta* perfil : {&PERFIL_MDFE, &PERFIL_CTE}) {
        const ResultadoImportacao r = importar_arquivo_chaves(arquivo, *perfil);
        const std::size_t lote = r.novo_lote ? r.novo_lote->size() : 0;
        if (lote + r.bahia + r.duplicadas != (lote > 0 || r.bahia > 0 ? inteiro.size() : 0))
            fuzz::falhou("contagem da importação diferente das chaves lidas");
    }
    return 0;
}
