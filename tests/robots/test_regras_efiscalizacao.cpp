// The e-Fiscalização robot's rules that need no browser.
#include "core/configuracoes.h"
#include "robots/efiscalizacao/regras_efiscalizacao.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace arbenta::robots::efiscalizacao {
namespace {

// Feeds literal texts to the robot's rule functions and compares what they return; the tests share
// no state and can run in any order. A refusal takes the form its function has for it: nullopt
// from sufixo_cnpj and link_relatorio, false from the predicates, an exception from pasta_ano_dae.
// Near misses stand beside accepted values, so a looser match fails a row.
TEST(RegrasEfiscalizacao, BranchSuffixOfExactlyFourteenDigits) {
    struct Caso {
        const char* cnpj;
        std::optional<std::string> sufixo;
    };
    // Punctuation and outer blanks are not counted: " 12.345.678/0123-45 " leaves fourteen digits,
    // the last six being 012345. Thirteen or fifteen digits give nullopt, not a padded or
    // shortened suffix.
    for (const Caso& c : {Caso{"11.222.333/0001-81", "000181"}, Caso{"11222333000181", "000181"},
                          Caso{" 12.345.678/0123-45 ", "012345"}, Caso{"1122233300018", std::nullopt},
                          Caso{"112223330001810", std::nullopt}, Caso{"", std::nullopt}, Caso{"abc", std::nullopt}}) {
        EXPECT_EQ(sufixo_cnpj(c.cnpj), c.sufixo) << c.cnpj;
    }
    EXPECT_EQ(sufixo_formatado("000181"), "0001-81");
}

TEST(RegrasEfiscalizacao, DaeYearIsFourAsciiDigitsAndStaysUnderTheFolder) {
    for (const char* ok : {"2024", "1999", "0000"}) EXPECT_TRUE(ano_dae_valido(ok)) << ok;
    // The rows in full-width and Arabic-Indic numerals are digits in Unicode, so a check that went
    // by character class would let them in.
    for (const char* ruim : {"", "24", "20245", " 2024", "2024 ", "20.4", "../x", "..", "/tmp", "C:\\\\x", "２０２４",
                             "٢٠٢٤", "20\n4", "-202"}) {
        EXPECT_FALSE(ano_dae_valido(ruim)) << ruim;
        // The folder function refuses the same texts itself, so a caller that skipped
        // ano_dae_valido still gets no path out of "../x".
        EXPECT_THROW(pasta_ano_dae("/base/DAE", ruim), std::invalid_argument) << ruim;
    }
    EXPECT_EQ(pasta_ano_dae("/base/DAE", "2024"), std::filesystem::path("/base/DAE/2024"));
    EXPECT_EQ(nome_arquivo_dae("11222333000181", "2024", "20240131_235959"), "11222333000181_2024_20240131_235959.pdf");
    // An empty CNPJ is accepted, and its underscore stays in the name.
    EXPECT_EQ(nome_arquivo_dae("", "2024", "20240131_235959"), "_2024_20240131_235959.pdf");
}

TEST(RegrasEfiscalizacao, DestinationTexts) {
    EXPECT_TRUE(execucao_dae("📊 Relação de DAEs"));
    EXPECT_TRUE(execucao_dae("Relação de DAEs 2024"));
    // Accents count: without the cedilla and tilde the phrase does not match.
    EXPECT_FALSE(execucao_dae("📊 Relacao de DAEs"));
    EXPECT_EQ(link_relatorio("📊 Relação de DAEs"), "DAE Anual");
    EXPECT_EQ(link_relatorio("📊 Resumo Fiscal Completo"), "Resumo Fiscal");
    EXPECT_EQ(link_relatorio("📊 Extrato de Débitos"), "Extrato de");
    // Both phrases occur in this text, and the DAE one wins.
    EXPECT_EQ(link_relatorio("📊 Resumo Fiscal e Relação de DAEs"), "DAE Anual");
    EXPECT_EQ(link_relatorio("📊 Outro relatório"), std::nullopt);
}

TEST(RegrasEfiscalizacao, EnabledButtonNeedsFullOpacityAndPointerEvents) {
    EXPECT_TRUE(botao_habilitado("1", "auto"));
    EXPECT_TRUE(botao_habilitado("1", "all"));
    EXPECT_FALSE(botao_habilitado("1", "none"));
    EXPECT_FALSE(botao_habilitado("0.99", "auto"));
    // Opacity is compared as text, so "1.0" is refused although it equals 1.
    EXPECT_FALSE(botao_habilitado("1.0", "auto"));
    EXPECT_FALSE(botao_habilitado("", ""));
}

TEST(RegrasEfiscalizacao, OnlyTheConfiguredPortalsAddresses) {
    struct Caso {
        const char* url;
        const char* host;
        bool do_portal;
    };
    for (const Caso& c : {
             // The named portal is accepted over https only, the loopback host over http only. The
             // host must match whole, port included, but in either letter case: 87661 merely
             // begins with 8766, and in the "@" row the real host comes after that sign.
             Caso{"https://efiscalizacao.sefaz.ba.gov.br/efiscalizacao/jsp/login/login.jsf", "efiscalizacao.sefaz.ba.gov.br", true},
             Caso{"https://EFISCALIZACAO.sefaz.ba.gov.br/x", "efiscalizacao.sefaz.ba.gov.br", true},
             Caso{"https://efiscalizacao.sefaz.ba.gov.br", "efiscalizacao.sefaz.ba.gov.br", true},
             Caso{"http://efiscalizacao.sefaz.ba.gov.br/x", "efiscalizacao.sefaz.ba.gov.br", false},
             Caso{"https://efiscalizacao.sefaz.ba.gov.br.exemplo.com/x", "efiscalizacao.sefaz.ba.gov.br", false},
             Caso{"https://efiscalizacao.sefaz.ba.gov.br@exemplo.com/x", "efiscalizacao.sefaz.ba.gov.br", false},
             Caso{"https://efiscalizacao.sefaz.ba.gov.br:8443/x", "efiscalizacao.sefaz.ba.gov.br", false},
             Caso{"https://outro.sefaz.ba.gov.br/efiscalizacao/jsp/login/login.jsf", "efiscalizacao.sefaz.ba.gov.br", false},
             Caso{"http://127.0.0.1:8766/efiscalizacao/jsp/login/login.jsf", "127.0.0.1:8766", true},
             Caso{"http://127.0.0.1:87661/x", "127.0.0.1:8766", false},
             Caso{"http://localhost:8766/x", "127.0.0.1:8766", false},
             Caso{"https://127.0.0.1:8766/x", "127.0.0.1:8766", false},
             Caso{"data:text/html,<p>x</p>", "127.0.0.1:8766", false},
             Caso{"", "127.0.0.1:8766", false},
         }) {
        EXPECT_EQ(endereco_no_host(c.url, c.host), c.do_portal) << c.url << " / " << c.host;
    }
}

}  // namespace
}  // namespace arbenta::robots::efiscalizacao
