// The reports' root, the cleaning of company names into folder names, and the company report
// folder of both tabs: new, reused by its CNPJ prefix, files and links passed over.
#include "ambiente_relatorio.h"
#include "core/caminhos.h"
#include "core/consulta/pasta_relatorio.h"

#include <gtest/gtest.h>

#include <iostream>

#include <string>
#include <vector>

using namespace arbenta;
using namespace arbenta::consulta;
using namespace arbenta::consulta::teste;
namespace fs = std::filesystem;

// An empty result is a valid answer meaning that nothing usable is left of the name; a caller has
// to bring its own fallback, as nome_pasta_empresa does. Device names are compared by the part
// before the first dot, without trailing blanks: "Nul .tar.gz" gives "Nul" and is refused, while
// "COM10" and "CON LTDA" merely begin like a device and stay.
TEST(LimparNomeWindows, TabelaDeNomes) {
    const std::pair<std::string, std::string> casos[] = {
        {"  ACME  Transportes \t Ltda  ", "ACME Transportes Ltda"},
        {"Loja A/B: Peças*  e Cia", "Loja AB Peças e Cia"},
        {"<>:\"/\\|?*", ""},
        {"A : B", "A B"},                       // a removed character between blanks leaves one blank
        {"Linha\r\nquebrada\tcom\vtab", "Linha quebrada com tab"},
        {"Ctrl\x01\x1b\x7F fim", "Ctrl fim"},   // control characters that are not white space go
        {"\u00A0Açúcar & Cia\u2003", "Açúcar & Cia"},
        {"Empresa S.A.", "Empresa S.A"},        // Windows drops trailing dots
        {"Nome . . .", "Nome"},
        {"...", ""},
        {"", ""},
        // Windows' device names, in any case, also with an extension
        {"CON", ""},
        {"con.txt", ""},
        {"Nul .tar.gz", ""},
        {"AUX", ""},
        {"prn", ""},
        {"COM1", ""},
        {"lpt9.log", ""},
        {"COM0", "COM0"},
        {"COM10", "COM10"},
        {"CONSTRUTORA", "CONSTRUTORA"},
        {"CON LTDA", "CON LTDA"},
        {"NUL:", ""},                           // the colon goes first, then the name is a device
    };
    for (const auto& [entrada, esperado] : casos) {
        SCOPED_TRACE(entrada);
        EXPECT_EQ(limpar_nome_windows(entrada), esperado);
    }
}

TEST(LimparNomeWindows, NomeDaPastaNovaCaiNosDigitosDoCnpj) {
    // The slash, colon and asterisk go and the two blanks shrink to one, which turns "Loja A/B:
    // Cia*" into "Loja AB Cia" after the digits and " - ".
    EXPECT_EQ(nome_pasta_empresa(CNPJ, "Loja A/B:  Cia*"), CNPJ + " - Loja AB Cia");
    // These names all clean to nothing; the separator is then left out too, so the folder is the
    // bare digits and not "digits - ".
    for (const char* nome : {"", "  ", "???", "CON", "lpt1.txt", "..."}) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(nome_pasta_empresa(CNPJ, nome), CNPJ);
    }
    EXPECT_EQ(cnpj_empresa(empresa_acme()), CNPJ);
    EXPECT_EQ(cnpj_empresa(std::nullopt), "");
    EXPECT_EQ(nome_empresa(std::nullopt), "");
    // A company record without a name field reads like no company at all, with no exception.
    EXPECT_EQ(nome_empresa(Empresa::object()), "");
}

using PastaRelatorio = AmbienteRelatorio;

TEST_F(PastaRelatorio, RaizCriadaComOsPais) {
    // The root of the settings given, not of those installed.
    Configuracoes c;
    // Neither "a" nor "b" exists yet, so the call has to create the whole chain.
    c.legado_raiz = pasta.caminho() / "a" / "b" / "raiz";
    EXPECT_EQ(obter_pasta_raiz(c), c.legado_raiz);
    EXPECT_TRUE(fs::is_directory(c.legado_raiz));
    // The fixture's own root must stay unmade, which shows that the path came from the argument.
    EXPECT_FALSE(fs::exists(raiz));
    EXPECT_EQ(obter_pasta_raiz(c), c.legado_raiz);  // an existing root is fine
}

// The two profiles search differently. The MDF-e one compares digits near the start of the folder
// name, so dots, blanks and dashes among them do not matter; the CT-e one wants the name to begin
// with the bare digits. For "12.345.678-0001-90 ACME" the first reuses the folder and the second
// makes a new one.
TEST_F(PastaRelatorio, TabelaDeReusoPorPerfil) {
    enum class Tipo { Pasta, Arquivo, Link };
    struct Entrada {
        std::string nome;
        Tipo tipo;
    };
    struct Caso {
        const char* descricao;
        std::vector<Entrada> entradas;
        std::string mdfe;  // the folder chosen, by name
        std::string cte;
    };
    const std::string nova = CNPJ + " - ACME Transportes Ltda";
    const std::string antiga = CNPJ + " - NOME ANTIGO";
    // In "Filial de Salvador 12345678000190" the digits start at the 20th character, so just one
    // of them lies within the first twenty and neither profile takes the folder.
    const Caso casos[] = {
        {"sem pasta", {}, nova, nova},
        {"nome antigo", {{"99999999000199 - OUTRA", Tipo::Pasta}, {antiga, Tipo::Pasta}}, antiga, antiga},
        {"só os dígitos", {{CNPJ, Tipo::Pasta}}, CNPJ, CNPJ},
        {"CNPJ com pontos", {{"12.345.678-0001-90 ACME", Tipo::Pasta}}, "12.345.678-0001-90 ACME", nova},
        {"CNPJ com brancos", {{"12 345 678 0001 90", Tipo::Pasta}}, "12 345 678 0001 90", nova},
        {"brancos na frente", {{"  " + antiga, Tipo::Pasta}}, "  " + antiga, nova},
        {"dígitos depois do 20º caractere", {{"Filial de Salvador 12345678000190", Tipo::Pasta}}, nova, nova},
        {"arquivo com o prefixo", {{CNPJ + " - relatorio.txt", Tipo::Arquivo}}, nova, nova},
        {"link com o prefixo", {{CNPJ + " - LINK", Tipo::Link}}, nova, nova},
    };
    for (const PerfilConsulta* perfil : PERFIS) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(nome_perfil(*perfil)) + ": " + caso.descricao);
            // A folder left by the previous case would be found by its prefix, so each case starts
            // from nothing. remove_all deletes a link itself and does not follow it into its
            // target.
            fs::remove_all(raiz);
            const fs::path b = base("2024", "07", *perfil);
            fs::create_directories(b);
            // The link's target lies outside the root, so anything written through the link would
            // show up there.
            const fs::path fora = pasta.caminho() / "fora";
            fs::create_directories(fora);
            // Creating links can be refused by the system, for example on Windows without the
            // privilege; the case is then reported and skipped instead of failing.
            bool sem_link = false;
            for (const Entrada& e : caso.entradas) {
                const fs::path p = b / caminho_utf8(e.nome);
                if (e.tipo == Tipo::Pasta) fs::create_directory(p);
                if (e.tipo == Tipo::Arquivo) arbenta::teste::escrever_arquivo(p, "x");
                if (e.tipo == Tipo::Link) sem_link = !arbenta::teste::criar_link_pasta(fora, p);
            }
            if (sem_link) {
                std::cout << "sem links simbólicos aqui: caso \"" << caso.descricao << "\" não verificado\n";
                continue;
            }
            // The log compared below must hold the lines of this one call.
            esquecer_log();
            const fs::path achada = obter_pasta_relatorio(*perfil, lote_pendente(2, *perfil), empresa_acme(), cfg, saida());
            const std::string& esperada = perfil->perfil == Perfil::Mdfe ? caso.mdfe : caso.cte;
            EXPECT_EQ(achada, b / caminho_utf8(esperada));
            // symlink_status does not follow links, so a link to a directory would be told apart
            // from a real one here.
            EXPECT_EQ(fs::symlink_status(achada).type(), fs::file_type::directory);
            EXPECT_TRUE(fs::is_empty(fora));
            // The CT-e profile chooses its folder without logging; the line checks after this are
            // for MDF-e alone.
            if (perfil->perfil == Perfil::Cte) {
                EXPECT_TRUE(linhas.empty());
                continue;
            }
            // No case holds a folder already named like the new one, so a different name means
            // that an existing folder was reused.
            const bool reusada = esperada != nova;
            std::vector<std::string> esperado = {"📁 Pasta base da competência: " + caminho_exibido(b),
                                                 "🔎 Procurando pasta que começa com o CNPJ: " + CNPJ};
            if (reusada) {
                esperado.push_back("✅ Pasta correspondente encontrada: " + caminho_exibido(achada));
            } else {
                esperado.push_back("⚠️ Pasta do CNPJ não encontrada.");
                esperado.push_back("📁 Pasta criada automaticamente: " + caminho_exibido(achada));
            }
            EXPECT_EQ(linhas, esperado);
        }
    }
}

TEST_F(PastaRelatorio, NomeDaPastaNovaOcupadoPorArquivoOuLinkFalha) {
    const std::string nome = CNPJ + " - ACME Transportes Ltda";
    const fs::path fora = pasta.caminho() / "fora";
    fs::create_directories(fora);
    for (const PerfilConsulta* perfil : PERFIS) {
        for (bool link : {false, true}) {
            SCOPED_TRACE(std::string(nome_perfil(*perfil)) + (link ? " link" : " arquivo"));
            fs::remove_all(raiz);
            const fs::path b = base("2024", "07", *perfil);
            fs::create_directories(b);
            // Not found by the prefix rule (a file, or a link), then in the way of the new folder.
            if (link) {
                if (!arbenta::teste::criar_link_pasta(fora, b / caminho_utf8(nome))) {
                    std::cout << "sem links simbólicos aqui: caso do link não verificado\n";
                    continue;
                }
            } else {
                arbenta::teste::escrever_arquivo(b / caminho_utf8(nome), "x");
            }
            // The name is taken by something that is not a real folder. The call must fail rather
            // than accept the link as the report folder, which would put reports in its target.
            EXPECT_THROW(obter_pasta_relatorio(*perfil, lote_pendente(1, *perfil), empresa_acme(), cfg, saida()), ErroRelatorio);
            EXPECT_TRUE(fs::is_empty(fora));
        }
    }
}

TEST_F(PastaRelatorio, SemCnpjEMesInvalido) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        // Three ways to have no CNPJ digits: no company, an empty field, and a field with letters
        // only ("isento"). All give the same message of the profile.
        for (const std::optional<Empresa>& sem_cnpj :
             {std::optional<Empresa>{}, std::optional<Empresa>{nova_empresa("Sem CNPJ", "", "", "u", "s")},
              std::optional<Empresa>{nova_empresa("Só letras", "isento", "", "u", "s")}}) {
            // The text of the exception is compared, so it is caught by hand; ADD_FAILURE covers a
            // call that returns normally.
            try {
                obter_pasta_relatorio(*perfil, lote_pendente(1, *perfil), sem_cnpj, cfg, saida());
                ADD_FAILURE() << "sem falha";
            } catch (const ErroRelatorio& e) {
                EXPECT_EQ(e.what(), std::string(perfil->erro_sem_cnpj));
            }
        }
        EXPECT_FALSE(fs::exists(raiz / "Downloads"));  // nothing was made

        // The first key's month 13: the MDF-e tab has no competence, the CT-e tab files under "13".
        std::vector<ItemLote> lote = {item(chave("352413", 1), "PENDENTE"), item(chave("352407", 2), "PENDENTE")};
        // In "352413" the year is 24 and the month 13. The second key has a valid month, 07, so
        // the outcome shows that the first key alone decides the competence.
        if (perfil->perfil == Perfil::Mdfe) {
            try {
                obter_pasta_relatorio(*perfil, lote, empresa_acme(), cfg, saida());
                ADD_FAILURE() << "sem falha";
            } catch (const ErroChave& e) {
                EXPECT_EQ(e.what(), "Mês inválido na chave: " + chave("352413", 1));
            }
        } else {
            // The month's two digits become the folder name as they stand, with no range check in
            // this profile.
            EXPECT_EQ(obter_pasta_relatorio(*perfil, lote, empresa_acme(), cfg, saida()),
                      base("2024", "13", *perfil) / (CNPJ + " - ACME Transportes Ltda"));
        }
        // A key too short to hold year and month fails in both profiles, also in the one that
        // accepts month 13.
        EXPECT_THROW(obter_pasta_relatorio(*perfil, {item("123", "PENDENTE")}, empresa_acme(), cfg, saida()), ErroChave);
    }
}
