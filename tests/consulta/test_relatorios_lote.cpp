// The batch reports of both tabs: TXT bytes, PDF pages and texts, failures and the one-step
// write that leaves an earlier report as it was.
#include "ambiente_relatorio.h"
#include "core/caminhos.h"
#include "core/consulta/relatorios_lote.h"
#include "ferramentas_pdf.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace arbenta;
using namespace arbenta::consulta;
using namespace arbenta::consulta::teste;
using arbenta::teste::ler_arquivo;
using arbenta::teste::nomes_na_pasta;
using arbenta::teste::paginas_pdf;
using arbenta::teste::texto_pdf;
namespace fs = std::filesystem;

namespace {

// Each entry gets its own CR LF, the last one too, so an expected report must end in a line break
// and an empty entry stands for a blank line: {"a", ""} gives "a\r\n\r\n".
std::string crlf(const std::vector<std::string>& linhas) {
    std::string s;
    for (const auto& l : linhas) s += l + "\r\n";
    return s;
}

// The generation time written in a report; fails the test when there is none.
std::string data_geracao(const std::string& texto, const std::string& rotulo) {
    std::smatch m;
    // The label is pasted into the pattern as it stands, so a caller must escape regex characters
    // such as the dots of a leader. The raw string's inner parentheses are the sole capture group
    // of the labels used here, which makes m[1] the bare time.
    if (!std::regex_search(texto, m, std::regex(rotulo + R"((\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}))"))) {
        ADD_FAILURE() << "sem data de geração: " << rotulo;
        // ADD_FAILURE does not stop the test. The empty string lets the caller go on to its
        // comparison, which then shows the rest of the report as well.
        return {};
    }
    return m[1];
}

// The search resumes one byte after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
std::size_t ocorrencias(const std::string& texto, const std::string& trecho) {
    std::size_t n = 0;
    for (std::size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

// The parentheses matter: with braces the string would be built from the two characters 80 and
// '=', giving "P=" instead of eighty signs.
const std::string REGUA_IGUAL(80, '=');
const std::string REGUA_TRACO(80, '-');

}  // namespace

using RelatorioMdfe = AmbienteRelatorio;
using RelatorioCte = AmbienteRelatorio;
using RelatoriosLote = AmbienteRelatorio;

TEST_F(RelatorioMdfe, TxtBytesCompetenciasMisturadasESubstituicao) {
    const std::string k1 = chave("352407", 1), k2 = chave("352407", 2), k3 = chave("352413", 3), k4 = chave("412408", 4),
                      k5 = chave("352407", 5);
    const std::vector<EventoMdfe> eventos = {
        {"MDF-e Autorizado com CT-e (Cód.: 610614)", "929240000000002", "06/07/2024 às 09:00:00-03:00"},
        {"MDF-e Autorizado com CT-e (Cód.: 610614)", "929240000000001", " 05/07/2024 às  14:22:10-03:00 "},
    };
    const std::vector<ItemLote> lote = {
        item(k1, "COM MDF-E", "2 MDF-e encontrado(s)", eventos), item(k2, "SEM MDF-E", "Nenhum MDF-e autorizado com CT-e"),
        item(k3, "ERRO", "Mês inválido na chave: " + k3),         item(k4, "PENDENTE"),
        item(k5, "CONSULTANDO"),
    };
    const auto caminho = gerar_relatorio_txt_automatico(PERFIL_MDFE, lote, empresa_acme(), cfg, saida());
    ASSERT_TRUE(caminho);
    const fs::path pasta_empresa = base("2024", "07", PERFIL_MDFE) / (CNPJ + " - ACME Transportes Ltda");
    EXPECT_EQ(*caminho, pasta_empresa / ("MDF-e_" + CNPJ + "_07-2024.txt"));
    const std::string bytes = ler_arquivo(*caminho);
    const std::string data = data_geracao(bytes, "DATA DE GERAÇÃO\\.\\.\\.\\.\\.: ");
    const std::string esperado = crlf({
        "RELATÓRIO AUTOMÁTICO MDF-e - FORA DO ESTADO",
        REGUA_IGUAL,
        "",
        "EMPRESA.............: ACME Transportes Ltda",
        "CNPJ................: " + CNPJ,
        "ANO.................: 2024",
        "MÊS.................: 07",
        "COMPETÊNCIA.........: 07-2024",
        "DATA DE GERAÇÃO.....: " + data,
        "ARQUIVO.............: MDF-e_" + CNPJ + "_07-2024.txt",
        "PASTA...............: " + caminho_exibido(pasta_empresa),
        "",
        "RESUMO",
        REGUA_TRACO,
        "TOTAL DE CHAVES...............: 5",
        "COM MDF-e.....................: 1",
        "SEM MDF-e.....................: 1",
        "ERROS.........................: 1",
        "PENDENTES.....................: 1",
        "CONSULTANDO...................: 1",
        "",
        REGUA_IGUAL,
        "",
        "DETALHAMENTO DAS CHAVES",
        REGUA_IGUAL,
        "",
        "001. CHAVE: " + k1,
        "STATUS..: COM MDF-E",
        "MENSAGEM: 2 MDF-e encontrado(s)",
        "UF......: 35",
        "ANO.....: 2024",
        "MÊS.....: 07",
        "REGRA...: UF diferente de 29. Consulta MDF-e realizada.",
        "EVENTOS MDF-e (Apenas MDF-e Autorizado com CT-e):",
        " - [1] Evento....: MDF-e Autorizado com CT-e (Cód.: 610614)",
        "   Protocolo.: 929240000000001",
        "   Data......: 05/07/2024 14:22:10-03:00",
        "   ⭐ MAIS ANTIGO (utilizado no relatório)",
        " - [2] Evento....: MDF-e Autorizado com CT-e (Cód.: 610614)",
        "   Protocolo.: 929240000000002",
        "   Data......: 06/07/2024 09:00:00-03:00",
        REGUA_TRACO,
        "",
        "002. CHAVE: " + k2,
        "STATUS..: SEM MDF-E",
        "MENSAGEM: Nenhum MDF-e autorizado com CT-e",
        "UF......: 35",
        "ANO.....: 2024",
        "MÊS.....: 07",
        "REGRA...: UF diferente de 29. Consulta MDF-e realizada.",
        "EVENTOS MDF-e: Nenhum evento MDF-e encontrado.",
        REGUA_TRACO,
        "",
        "003. CHAVE: " + k3,
        "STATUS..: ERRO",
        "MENSAGEM: Mês inválido na chave: " + k3,
        "UF......: Não identificado",
        "ANO.....: Não identificado",
        "MÊS.....: Não identificado",
        "EVENTOS MDF-e: Nenhum evento MDF-e encontrado.",
        REGUA_TRACO,
        "",
        "004. CHAVE: " + k4,
        "STATUS..: PENDENTE",
        "MENSAGEM: ",
        "UF......: 41",
        "ANO.....: 2024",
        "MÊS.....: 08",
        "REGRA...: UF diferente de 29. Consulta MDF-e realizada.",
        "EVENTOS MDF-e: Nenhum evento MDF-e encontrado.",
        REGUA_TRACO,
        "",
        "005. CHAVE: " + k5,
        "STATUS..: CONSULTANDO",
        "MENSAGEM: ",
        "UF......: 35",
        "ANO.....: 2024",
        "MÊS.....: 07",
        "REGRA...: UF diferente de 29. Consulta MDF-e realizada.",
        "EVENTOS MDF-e: Nenhum evento MDF-e encontrado.",
        REGUA_TRACO,
        "",
    });
    EXPECT_EQ(bytes, esperado);

    // The mixed competences are told (the month-13 key is none), the file is filed by the first key.
    const std::vector<std::string> aviso = {
        "⚠️ Atenção: existem chaves de meses/anos diferentes no lote.",
        "📌 Competências encontradas: 07-2024, 08-2024",
        "📁 O relatório será salvo usando a competência da primeira chave válida.",
    };
    ASSERT_GE(linhas.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(linhas.begin(), linhas.begin() + 3), aviso);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].first, "📄 TXT salvo: " + caminho_exibido(*caminho));
    EXPECT_EQ(links[0].second, *caminho);

    // Written again, under another name in the register: the same folder, the file replaced whole.
    arbenta::teste::escrever_arquivo(*caminho, std::string(100000, 'x'));
    const auto de_novo =
        gerar_relatorio_txt_automatico(PERFIL_MDFE, {lote[1]}, empresa_acme("ACME NOVO NOME"), cfg, saida());
    ASSERT_TRUE(de_novo);
    EXPECT_EQ(*de_novo, *caminho);
    const std::string segundo = ler_arquivo(*caminho);
    EXPECT_NE(segundo.find("EMPRESA.............: ACME NOVO NOME\r\n"), std::string::npos);
    EXPECT_NE(segundo.find("TOTAL DE CHAVES...............: 1\r\n"), std::string::npos);
    EXPECT_EQ(segundo.find("xxxxxxxx"), std::string::npos);
    EXPECT_EQ(nomes_na_pasta(pasta_empresa), std::vector<std::string>{"MDF-e_" + CNPJ + "_07-2024.txt"});
}

TEST_F(RelatorioMdfe, TxtNumeraAte1000) {
    const auto caminho = gerar_relatorio_txt_automatico(PERFIL_MDFE, lote_pendente(1000, PERFIL_MDFE), empresa_acme(), cfg, saida());
    ASSERT_TRUE(caminho);
    const std::string bytes = ler_arquivo(*caminho);
    EXPECT_NE(bytes.find("\r\n\r\n001. CHAVE: " + chave("352407", 1) + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n\r\n999. CHAVE: " + chave("352407", 999) + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n\r\n1000. CHAVE: " + chave("352407", 1000) + "\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("0001. CHAVE"), std::string::npos);
    EXPECT_EQ(ocorrencias(bytes, "\n"), ocorrencias(bytes, "\r\n"));  // CR LF only
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");                    // no byte-order mark
}

TEST_F(RelatorioCte, TxtBytes) {
    const std::string k1 = chave("352407", 1), k2 = chave("292407", 2), k3 = chave("352407", 3), k4 = chave("412408", 4),
                      k5 = chave("352407", 5);
    const std::string cte1 = chave("352407", 777);
    const std::string cte2_impressa = em_grupos(chave("352407", 778), " ");
    const std::vector<ItemLote> lote = {
        item(k1, "COM CT-e", "", evento_cte(cte1)),
        item(k2, "com ct-e", "", evento_cte(cte2_impressa, "135240000000002")),
        item(k3, "SEM CT-e", "", std::vector<EventoCte>{}),
        item(k4, "PENDENTE", "", std::vector<EventoCte>{}),
        item(k5, "ERRO", "falhou", std::vector<EventoCte>{}),
    };
    const auto caminho = gerar_relatorio_txt_automatico(PERFIL_CTE, lote, empresa_acme(), cfg, saida());
    ASSERT_TRUE(caminho);
    const fs::path pasta_empresa = base("2024", "07", PERFIL_CTE) / (CNPJ + " - ACME Transportes Ltda");
    EXPECT_EQ(*caminho, pasta_empresa / ("CT-e_" + CNPJ + "_07-2024.txt"));
    const std::string esperado = crlf({
        "QUORVANE - ARBENTA",
        "RELATÓRIO CONSULTA CT-e",
        REGUA_IGUAL,
        "",
        "EMPRESA: ACME Transportes Ltda",
        "CNPJ: " + CNPJ,
        "COMPETÊNCIA: 07-2024",
        "TOTAL: 5 | COM CT-e: 2 | SEM CT-e: 1",
        "",
        REGUA_IGUAL,
        "",
        "001. NFe: 000000001",
        "   CHAVE: " + k1,
        "   STATUS: COM CT-e",
        "   CT-e: 000000777 | " + cte1,
        REGUA_TRACO,
        "002. NFe: 000000002",
        "   CHAVE: " + k2,
        "   STATUS: com ct-e",
        "   CT-e: 000000000 | " + cte2_impressa,
        REGUA_TRACO,
        "003. NFe: 000000003",
        "   CHAVE: " + k3,
        "   STATUS: SEM CT-e",
        REGUA_TRACO,
        "004. NFe: 000000004",
        "   CHAVE: " + k4,
        "   STATUS: PENDENTE",
        REGUA_TRACO,
        "005. NFe: 000000005",
        "   CHAVE: " + k5,
        "   STATUS: ERRO",
        REGUA_TRACO,
    });
    EXPECT_EQ(ler_arquivo(*caminho), esperado);
    // Plain lines only: no mixed-competence warning, no clickable line.
    EXPECT_EQ(linhas, std::vector<std::string>{"📄 TXT salvo: " + caminho_exibido(*caminho)});
    EXPECT_TRUE(links.empty());
}

TEST_F(RelatorioMdfe, PdfTrintaLinhasPorPaginaCortesEDatas) {
    const std::string evento50 = "MDF-e Autorizado com CT-e - Protocolo 123456789012";  // 50 characters
    const std::string evento51 = evento50 + "2";
    ASSERT_EQ(evento50.size(), 50u);
    for (std::size_t n : {30u, 31u}) {
        SCOPED_TRACE(n);
        std::vector<ItemLote> lote = lote_pendente(n, PERFIL_MDFE);
        lote[0].status = "COM MDF-E";
        lote[0].eventos = std::vector<EventoMdfe>{{evento50 + " (Cód.: 610614)", "929240000000009", "09/07/2024 às 08:00:00-03:00"},
                                                  {evento50 + " (Cód.: 610614)", "929240000000001", "05/07/2024 às 14:22:10-03:00"}};
        lote[1].status = "COM MDF-E";
        lote[1].eventos = std::vector<EventoMdfe>{{" " + evento51 + " ", "929240000000002", "06/07/2024 10:00:00"}};
        lote[2].status = "SEM MDF-E";
        lote[3].eventos = std::vector<EventoMdfe>{{evento50, "929240000000003", "07/07/2024"}};  // not "COM MDF-E"
        esquecer_log();
        const auto caminho = gerar_relatorio_pdf(PERFIL_MDFE, lote, empresa_acme(), cfg, saida());
        ASSERT_TRUE(caminho);
        EXPECT_EQ(*caminho, base("2024", "07", PERFIL_MDFE) / (CNPJ + " - ACME Transportes Ltda") / ("MDF-e_" + CNPJ + "_07-2024.pdf"));
        ASSERT_EQ(paginas_pdf(*caminho), n == 30 ? 1 : 2);
        const std::string p1 = texto_pdf(*caminho, 1);
        const std::string data = data_geracao(p1, "Gerado em: ");
        EXPECT_NE(p1.find("Gerado em: " + data + " - Página 1"), std::string::npos);
        EXPECT_NE(p1.find("QUORVANE - RELATÓRIO FISCAL - CONSULTA MDF-e"), std::string::npos);
        EXPECT_NE(p1.find("Empresa: ACME Transportes Ltda | CNPJ: " + CNPJ + " | Competência: 07-2024"), std::string::npos);
        EXPECT_NE(p1.find("Data Autorização"), std::string::npos);
        // The oldest event, its code suffix removed; its date to the second, without the offset.
        EXPECT_NE(p1.find(evento50), std::string::npos);
        EXPECT_EQ(p1.find("610614"), std::string::npos);
        EXPECT_NE(p1.find("05/07/2024 14:22:10"), std::string::npos);
        EXPECT_EQ(p1.find("-03:00"), std::string::npos);
        EXPECT_NE(p1.find("929240000000001"), std::string::npos);
        EXPECT_EQ(p1.find("929240000000009"), std::string::npos);
        EXPECT_NE(p1.find(evento51.substr(0, 47) + "..."), std::string::npos);
        EXPECT_EQ(p1.find(evento51), std::string::npos);
        EXPECT_EQ(p1.find("929240000000003"), std::string::npos);  // events of an item that is not "COM MDF-E"
        EXPECT_EQ(ocorrencias(p1, " OK"), 2u);
        EXPECT_EQ(ocorrencias(p1, "Nenhum MDF-e"), 28u);
        EXPECT_EQ(ocorrencias(p1, "NÃO"), 28u);
        EXPECT_EQ(ocorrencias(p1, "000000030 "), 1u);  // the NF-e number column
        // The folder lines, one line per oldest event shown, then the saved file with its clickable line.
        ASSERT_GE(linhas.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(linhas.end() - 2, linhas.end()),
                  (std::vector<std::string>{"⭐ MDF-e MAIS ANTIGO: Data: 05/07/2024 às 14:22:10-03:00",
                                            "⭐ MDF-e MAIS ANTIGO: Data: 06/07/2024 10:00:00"}));
        EXPECT_EQ(linhas.size(), n == 30 ? 6u : 5u);  // the folder made, then found
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].first, "📄 PDF salvo: " + caminho_exibido(*caminho));
        if (n == 31) {
            const std::string p2 = texto_pdf(*caminho, 2);
            EXPECT_NE(p2.find("QUORVANE - RELATÓRIO FISCAL - CONSULTA MDF-e"), std::string::npos);
            EXPECT_NE(p2.find("Chave NFe"), std::string::npos);
            EXPECT_NE(p2.find("Gerado em: " + data + " - Página 2"), std::string::npos);
            EXPECT_NE(p2.find(chave("352407", 31)), std::string::npos);
            EXPECT_EQ(p2.find(chave("352407", 30)), std::string::npos);
        }
    }
}

TEST_F(RelatorioCte, PdfPrimeiraPagina30LinhasAsSeguintes36SemCabecalho) {
    for (const auto& [n, paginas] : {std::pair{30u, 1}, std::pair{31u, 2}, std::pair{66u, 2}, std::pair{67u, 3}}) {
        SCOPED_TRACE(n);
        std::vector<ItemLote> lote = lote_pendente(n, PERFIL_CTE);
        lote[0].status = "COM CT-e";
        lote[0].eventos = evento_cte(chave("352407", 777));
        lote[1].status = "com ct-e";
        lote[1].eventos = evento_cte("35.2407.1234");
        lote[2].status = "COM CT-e";  // found, but without its event
        const auto caminho = gerar_relatorio_pdf(PERFIL_CTE, lote, empresa_acme(), cfg, saida());
        ASSERT_TRUE(caminho);
        EXPECT_EQ(caminho->filename(), "CT-e_" + CNPJ + "_07-2024.pdf");
        ASSERT_EQ(paginas_pdf(*caminho), paginas);
        const std::string p1 = texto_pdf(*caminho, 1);
        EXPECT_NE(p1.find("QUORVANE - RELATÓRIO FISCAL - CONSULTA CT-e"), std::string::npos);
        EXPECT_NE(p1.find("Empresa: ACME Transportes Ltda | CNPJ: " + CNPJ + " | Competência: 07-2024 | Total: " +
                          std::to_string(n)),
                  std::string::npos);
        EXPECT_NE(p1.find("Chave CT-e"), std::string::npos);
        EXPECT_NE(p1.find("000000777"), std::string::npos);
        EXPECT_NE(p1.find(chave("352407", 777)), std::string::npos);
        EXPECT_NE(p1.find("35.2407.1234"), std::string::npos);
        EXPECT_EQ(ocorrencias(p1, " OK"), 2u);
        EXPECT_EQ(ocorrencias(p1, "CT-e Não Encontrado"), 28u);
        EXPECT_EQ(p1.find("Gerado em"), std::string::npos);
        EXPECT_EQ(p1.find("Página"), std::string::npos);
        EXPECT_NE(p1.find(chave("352407", 30)), std::string::npos);
        if (paginas > 1) {
            const std::string p2 = texto_pdf(*caminho, 2);
            EXPECT_EQ(p2.find("QUORVANE"), std::string::npos);
            EXPECT_EQ(p2.find("Chave NFe"), std::string::npos);
            EXPECT_NE(p2.find(chave("352407", 31)), std::string::npos);
            EXPECT_EQ(ocorrencias(p2, "CT-e Não Encontrado"), std::min<std::size_t>(n - 30, 36));
        }
    }
}

TEST_F(RelatoriosLote, PdfFalhaEmLatin1ENaoMexeNoRelatorioAnterior) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == Perfil::Mdfe;
        std::vector<ItemLote> lote = lote_pendente(3, *perfil);
        const auto anterior = gerar_relatorio_pdf(*perfil, lote, empresa_acme(), cfg, saida());
        ASSERT_TRUE(anterior);
        const std::string bytes = ler_arquivo(*anterior);

        // MDF-e: the company name; CT-e: a CT-e key as the portal printed it.
        std::optional<Empresa> empresa = empresa_acme();
        if (mdfe) {
            empresa = empresa_acme("ACME Ω Transportes");
        } else {
            lote[1].status = "COM CT-e";
            lote[1].eventos = evento_cte("3524 → 0712");
        }
        esquecer_log();
        EXPECT_FALSE(gerar_relatorio_pdf(*perfil, lote, empresa, cfg, saida()));
        EXPECT_EQ(ler_arquivo(*anterior), bytes);
        EXPECT_EQ(nomes_na_pasta(anterior->parent_path()), std::vector<std::string>{nome_arquivo_utf8(*anterior)});
        EXPECT_TRUE(links.empty());
        ASSERT_FALSE(linhas.empty());
        const std::size_t erro = mdfe ? linhas.size() - 2 : linhas.size() - 1;
        EXPECT_TRUE(linhas[erro].starts_with("❌ Erro PDF: o caractere \"" + std::string(mdfe ? "Ω" : "→") + "\""))
            << linhas[erro];
        if (mdfe) {
            EXPECT_TRUE(linhas.back().starts_with("Detalhes: gerar_relatorio_pdf > ")) << linhas.back();
        }
    }
}

// A batch without a 44-digit key has no competence: no report, the reason in the log, and the
// MDF-e trace names the step and the key as where it failed.
TEST_F(RelatoriosLote, LoteSemChaveValidaNaoGeraPdf) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        esquecer_log();
        EXPECT_FALSE(gerar_relatorio_pdf(*perfil, {item("3524 0712", "PENDENTE")}, empresa_acme(), cfg, saida()));
        std::vector<std::string> esperado = {"❌ Erro PDF: " + std::string(perfil->erro_sem_chave_base)};
        if (perfil->regras.relatorios.registra_rastro_pdf)
            esperado.push_back("Detalhes: gerar_relatorio_pdf > competência do lote > chave de acesso");
        EXPECT_EQ(linhas, esperado);
        EXPECT_FALSE(fs::exists(raiz / "Downloads"));
    }
}

TEST_F(RelatoriosLote, EmpresaSemNomeSemCnpjELoteVazio) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == Perfil::Mdfe;
        const std::vector<ItemLote> lote = lote_pendente(2, *perfil);

        // A record without a name: empty in the TXT, "NÃO CADASTRADA" in the PDF; the folder is the digits.
        Empresa sem_nome = Empresa::object();
        sem_nome["cnpj"] = "12.345.678/0001-90";
        const auto txt = gerar_relatorio_txt_automatico(*perfil, lote, sem_nome, cfg, saida());
        const auto pdf = gerar_relatorio_pdf(*perfil, lote, sem_nome, cfg, saida());
        ASSERT_TRUE(txt && pdf);
        EXPECT_EQ(txt->parent_path(), base("2024", "07", *perfil) / CNPJ);
        EXPECT_NE(ler_arquivo(*txt).find(mdfe ? "EMPRESA.............: \r\n" : "EMPRESA: \r\n"), std::string::npos);
        EXPECT_NE(texto_pdf(*pdf).find("Empresa: NÃO CADASTRADA | CNPJ: " + CNPJ), std::string::npos);

        // No company, or no CNPJ digits: no report, the reason in the log, no folder made.
        fs::remove_all(raiz);
        for (const std::optional<Empresa>& sem_cnpj :
             {std::optional<Empresa>{}, std::optional<Empresa>{nova_empresa("Sem CNPJ", "", "", "u", "s")}}) {
            esquecer_log();
            EXPECT_FALSE(gerar_relatorio_txt_automatico(*perfil, lote, sem_cnpj, cfg, saida()));
            EXPECT_FALSE(gerar_relatorio_pdf(*perfil, lote, sem_cnpj, cfg, saida()));
            std::vector<std::string> esperado =
                mdfe ? std::vector<std::string>{"❌ Erro ao gerar relatório TXT automático: CNPJ da empresa não informado.",
                                                "❌ Erro PDF: CNPJ da empresa não informado."}
                     : std::vector<std::string>{"❌ Erro TXT: CNPJ não informado.", "❌ Erro PDF: CNPJ não informado."};
            if (mdfe) {
                ASSERT_EQ(linhas.size(), 3u);
                EXPECT_EQ(linhas[2], "Detalhes: gerar_relatorio_pdf > pasta da empresa > pasta do relatório");
                linhas.pop_back();
            }
            EXPECT_EQ(linhas, esperado);
            EXPECT_FALSE(fs::exists(raiz / "Downloads"));
        }

        // An empty batch: nothing written; only the MDF-e TXT logs a line.
        esquecer_log();
        EXPECT_FALSE(gerar_relatorio_txt_automatico(*perfil, {}, empresa_acme(), cfg, saida()));
        EXPECT_FALSE(gerar_relatorio_pdf(*perfil, {}, empresa_acme(), cfg, saida()));
        EXPECT_EQ(linhas, mdfe ? std::vector<std::string>{"⚠️ Nenhum lote encontrado para gerar relatório TXT."}
                               : std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(raiz / "Downloads"));
        if (!mdfe) {
            // The line is the MDF-e tab's own: a CT-e profile given its text still logs none.
            PerfilConsulta com_texto = *perfil;
            com_texto.log_lote_vazio_txt = PERFIL_MDFE.log_lote_vazio_txt;
            EXPECT_FALSE(gerar_relatorio_txt_automatico(com_texto, {}, empresa_acme(), cfg, saida()));
            EXPECT_TRUE(linhas.empty());
        }
    }
}

TEST_F(RelatoriosLote, ArquivoQueNaoPodeSerEscritoEMesInvalido) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        const bool mdfe = perfil->perfil == Perfil::Mdfe;
        const std::vector<ItemLote> lote = lote_pendente(2, *perfil);
        // A folder where the report should go: the rename over it fails.
        const fs::path pasta_empresa = base("2024", "07", *perfil) / (CNPJ + " - ACME Transportes Ltda");
        const std::string prefixo = std::string(perfil->prefixo_relatorio) + CNPJ + "_07-2024";
        fs::create_directories(pasta_empresa / (prefixo + ".txt") / "dentro");
        fs::create_directories(pasta_empresa / (prefixo + ".pdf") / "dentro");
        esquecer_log();
        EXPECT_FALSE(gerar_relatorio_txt_automatico(*perfil, lote, empresa_acme(), cfg, saida()));
        EXPECT_FALSE(gerar_relatorio_pdf(*perfil, lote, empresa_acme(), cfg, saida()));
        EXPECT_EQ(nomes_na_pasta(pasta_empresa), (std::vector<std::string>{prefixo + ".pdf", prefixo + ".txt"}));
        const std::string erro_txt(perfil->erro_txt);
        EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [&](const auto& l) { return l.starts_with(erro_txt); }), 1);
        EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const auto& l) { return l.starts_with("❌ Erro PDF: "); }), 1);
        fs::remove_all(raiz);

        // The first key's month 13: the MDF-e reports fail with the key's reason; the CT-e ones file under "13".
        const std::vector<ItemLote> mes13 = {item(chave("352413", 1), "PENDENTE", "", eventos_vazios(*perfil))};
        esquecer_log();
        const auto txt = gerar_relatorio_txt_automatico(*perfil, mes13, empresa_acme(), cfg, saida());
        const auto pdf = gerar_relatorio_pdf(*perfil, mes13, empresa_acme(), cfg, saida());
        if (mdfe) {
            EXPECT_FALSE(txt || pdf);
            const std::string motivo = "Mês inválido na chave: " + chave("352413", 1);
            ASSERT_GE(linhas.size(), 2u);
            EXPECT_EQ(linhas[0], "❌ Erro ao gerar relatório TXT automático: " + motivo);
            EXPECT_EQ(linhas[1], "❌ Erro PDF: " + motivo);
        } else {
            ASSERT_TRUE(txt && pdf);
            EXPECT_EQ(txt->filename(), "CT-e_" + CNPJ + "_13-2024.txt");
            EXPECT_EQ(txt->parent_path().parent_path().parent_path(), base("2024", "13", *perfil).parent_path());
        }
    }
}

TEST_F(RelatoriosLote, LoteDe300Chaves) {
    for (const PerfilConsulta* perfil : PERFIS) {
        SCOPED_TRACE(nome_perfil(*perfil));
        std::vector<ItemLote> lote = lote_pendente(300, *perfil);
        const auto txt = gerar_relatorio_txt_automatico(*perfil, lote, empresa_acme(), cfg, saida());
        const auto pdf = gerar_relatorio_pdf(*perfil, lote, empresa_acme(), cfg, saida());
        ASSERT_TRUE(txt && pdf);
        EXPECT_NE(ler_arquivo(*txt).find("300. "), std::string::npos);
        // MDF-e: 30 rows a page; CT-e: 30 on the first page, 36 on each later one.
        EXPECT_EQ(paginas_pdf(*pdf), perfil->perfil == Perfil::Mdfe ? 10 : 9);
        EXPECT_NE(texto_pdf(*pdf).find(chave("352407", 300)), std::string::npos);
    }
}
