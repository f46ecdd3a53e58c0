// Writes the seed inputs of a fuzz target into a folder, from the fixtures the tests build:
// workbooks of the register and reader tests, store and previous-installation texts, settings
// files, the consultation pages of tests/dados, a few CSV byte rules (scripts/fuzz.sh adds
// generated NF-e spreadsheets), chromedriver's answers and key-list texts.
//   gerar_sementes_fuzz <csv|xlsx|loja|ini|html|webdriver|chaves> PASTA
#include "core/cadastro/planilha_cadastro.h"
#include "core/empresa.h"
#include "core/fernet.h"
#include "core/loja.h"
#include "planilhas_teste.h"
#include "utilitarios_teste.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace arbenta;
namespace fs = std::filesystem;

namespace {

void semente(const fs::path& pasta, const std::string& nome, const std::string& bytes) {
    teste::escrever_arquivo(pasta / nome, bytes);
}

// The parts of a hand-made workbook as one input of the parts mode: sheet, shared strings,
// workbook and relationships, separated by NUL bytes.
std::string em_partes(const std::vector<teste::EntradaZip>& e) {
    // A fixture entry holds its text in two halves, and only both together are the whole XML.
    const auto inteira = [](const teste::EntradaZip& x) { return x.inicio + x.fim; };
    // montar_pasta in the xlsx target cuts at the first three NULs and names the parts by
    // position, so this order must match its list. The separator is the char '\0' because the
    // literal "\0" would append nothing.
    return inteira(e[2]) + '\0' + inteira(e[3]) + '\0' + inteira(e[0]) + '\0' + inteira(e[1]);
}

void sementes_xlsx(const fs::path& pasta) {
    teste::escrever_planilha_texto(pasta / "cadastro.xlsx",
                                   {{"Nome", "CNPJ", "IE", "Usuario", "Senha"},
                                    {"Padaria São João", "12.345.678/0001-90", "123", "u1", "s1"},
                                    {"", "", "", "", ""},
                                    {"ACME", "22", "", "u2", "s2"}},
                                   true);
    cadastro::escrever_modelo(pasta / "modelo.xlsx");
    semente(pasta, "tipos.xlsx", teste::ler_dados_teste("xlsx/libxlsxwriter_tipos.xlsx"));
    teste::escrever_pasta_texto(pasta / "chaves.xlsx", {{"Chaves", {{teste::chave_nfe("12345678000190", 7)}}}});

    // Each pair is the sheet's rows and its shared strings. In order: rich text in runs ("Ne" +
    // "grito "); string indexes used in reverse, with a phonetic run beside the text; cells and
    // rows without references, placed by what precedes them; formulas, an error, a boolean and a
    // cell without a value; _xHHHH_ escapes, where _x00E7_ is "ç"; register headers over numeric
    // cells, with a cell in XFD, the last column a sheet can have.
    const std::vector<std::pair<std::string, std::string>> celulas = {
        {R"(<row r="1"><c r="A1" t="inlineStr"><is><t>simples</t></is></c><c r="B1" t="inlineStr"><is><r><rPr><b/></rPr><t>Ne</t></r><r><t xml:space="preserve">grito </t></r></is></c></row>)", ""},
        {R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row>)",
         R"(<si><t>zero</t></si><si><r><t>um</t></r><r><t xml:space="preserve"> e dois</t></r><rPh sb="0" eb="1"><t>xx</t></rPh></si>)"},
        {R"(<row><c t="inlineStr"><is><t>a</t></is></c><c><v>1</v></c><c r="D1"><v>4</v></c></row><row r="5"><c><v>7</v></c></row>)", ""},
        {R"(<row r="1"><c r="A1"><f>1+1</f><v>2</v></c><c r="B1" t="str"><f>"x"</f><v>x</v></c><c r="C1" t="e"><v>#DIV/0!</v></c><c r="D1" t="b"><v>1</v></c><c r="G1" s="3"/></row>)", ""},
        {R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a_x000D__x000A_b</t></is></c><c r="C1" t="inlineStr"><is><t>_x00E7_</t></is></c></row>)", ""},
        {R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Nome</t></is></c><c r="B1" t="inlineStr"><is><t>Usuario</t></is></c><c r="C1" t="inlineStr"><is><t>Senha</t></is></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>ACME</t></is></c><c r="B2"><v>1</v></c><c r="C2"><v>2</v></c><c r="XFD2"><v>9</v></c></row>)", ""},
    };
    int n = 0;
    // The number is the case's place in the list, from 1, so a case inserted in the middle renames
    // those after it.
    for (const auto& [dados, sst] : celulas) semente(pasta, "partes_" + std::to_string(++n), em_partes(teste::pasta_manual(dados, sst)));
}

void sementes_loja(const fs::path& pasta) {
    ListaEmpresas lista{nova_empresa("Água Clara Ltda", "12.345.678/0001-90", "", "usuário", "s3nh@\"x\"")};
    Empresa antiga = Empresa::object();
    antiga["cnpj"] = "98765432000110";
    antiga["nome"] = "Antiga";
    // One value of each JSON kind nested under an extra field, so the target's round trip through
    // the store's text compares more than strings.
    antiga["extra"] = {{"a", 1}, {"b", nlohmann::ordered_json::array()}, {"c", 2.5}, {"d", nullptr}, {"e", true}};
    lista.push_back(antiga);
    const std::string texto = loja::serializar(lista);
    semente(pasta, "loja.json", texto);
    semente(pasta, "vazia.json", "[]");
    semente(pasta, "com_bom.json", "\xEF\xBB\xBF" + texto + "\n");
    // This seed and the next are objects, not lists: the target skips the round trip for them, but
    // still hands the bytes to the previous installation's reader.
    semente(pasta, "objeto_empresas.json", R"({"versao": 2, "empresas": [{"nome": "A", "usuario": "u", "senha": "s"}]})");
    semente(pasta, "objeto_unico.json", R"({"nome": "Só", "senha": "x"})");
    semente(pasta, "latin1.json", "[{\"nome\": \"A\xE7\xE3o Ltda\", \"senha\": \"x\"}]");
    // The key is dropped here and the target draws its own, so the token gets as far as being
    // refused for a foreign key. A new key also makes this seed differ from run to run.
    semente(pasta, "token.txt", fernet::criptografar(fernet::gerar_chave(), texto));
    semente(pasta, "quebrado.json", R"([{"nome": "X", "senha": "segredo-123")");
}

void sementes_ini(const fs::path& pasta) {
    // [store] already has a key, so the target requires the file to come out byte for byte the
    // same, loaded or refused.
    semente(pasta, "completo.ini",
            "[store]\nkey=nao-e-chave\n[legacy]\nroot=/srv/antigo\nkey_material_1=abc\n"
            "[support]\nemail=suporte@exemplo.com.br\nphone=(71) 3000-0000\n"
            "[hosts]\nnfe=127.0.0.1:8123\nefiscalizacao=https://mau.exemplo/x\nservicos=a@b\n[browser]\nchrome=/opt/chrome\n");
    // The literal is split after \xF5 because a hex escape takes every hex digit that follows, and
    // the "e" of "es" is one.
    semente(pasta, "sem_chave.ini", "; configura\xE7\xF5" "es\n[support]\nemail=jo\xE3o@exemplo.com.br, b@c.d\n");
    // [store] exists without a key and is not the last section, so the new line belongs in the
    // middle of the file.
    semente(pasta, "store_sem_chave.ini", "[store]\n; a chave vem aqui\n[hosts]\nnfe=x\n");
    semente(pasta, "crlf.ini", "[support]\r\nphone=1\r\n[legacy]\r\nkey_material_2=\"entre, aspas\"\r\n");
    semente(pasta, "malformado.ini", "[support]\nemail=a@b.c\n[hosts\nnfe=x\n");
    // The header is the last line and has no line break, so one must be added before the inserted
    // key.
    semente(pasta, "bom.ini", "\xEF\xBB\xBF  [ store ]  ");
}

void sementes_csv(const fs::path& pasta) {
    // In order: Latin-1 letters; blank lines and mixed line ends; bare CR; an empty quoted field
    // and a short row; separators, doubled quotes and line breaks inside quotes, and quotes inside
    // a field; repeated column names; rows with a trailing separator; a quote never closed;
    // control bytes. The last case gives its length, 7, because the constructor would otherwise
    // stop at the NUL after four bytes.
    const std::vector<std::string> casos = {
        "Raz\xE3o;Situa\xE7\xE3o\nJo\xE3o;Autorizada\n",
        "a;b\n\n  \t\r\n1;2\r\n\n",
        "a;b\r1;2\r3;4",
        "a;b;c\n;\"\";x\n1\n",
        "a;b\n\"x;y\";\"di\"\"z\nz\"\n\"ab\"cd\nx\"y\n",
        " Valor ;Valor;Valor.1\n1;2;3\n",
        "a;b\n1;2;\n3;;\n",
        "a;b\n1;\"abc\n2;3",
        std::string("a\n\x01x\0y\n", 7),
    };
    int n = 0;
    for (const auto& c : casos) semente(pasta, "regra_" + std::to_string(++n) + ".csv", c);
}

void sementes_html(const fs::path& pasta) {
    for (const char* pagina : {"nfe_eventos_mdfe.html", "nfe_eventos_cte.html", "cte_detalhe.html", "cte_sem_rotulos.html"})
        semente(pasta, pagina, teste::ler_dados_teste(std::string("consulta/") + pagina));
    // The inner table's row must not be taken for one of the outer table, and the script holds a
    // run of 44 digits, the length of a key, outside the visible text.
    semente(pasta, "aninhada.html",
            "<table><tr><td>MDF-e <table><tr><td>interna</td></tr></table></td><td>1</td><td>2</td></tr></table>"
            "<script>var c='12345678901234567890123456789012345678901234';</script>");
    semente(pasta, "latin1.html", "<p class=\"linha\">Autoriza\xE7\xE3o</p><!-- coment\xE1rio -->");
}

// Answers as chromedriver gives them; the first byte is the status picker of the target (even:
// 200, "\x01": 404, "\x03": 500 and so on).
void sementes_webdriver(const fs::path& pasta) {
    // The status byte is built as std::string(1, '\0') because a literal starting with "\0" would
    // end there and give an empty seed.
    semente(pasta, "sessao.json",
            std::string(1, '\0') + R"({"value":{"capabilities":{"acceptInsecureCerts":false,"browserName":"chrome",)"
            R"("goog:chromeOptions":{"debuggerAddress":"localhost:1"},"timeouts":{"implicit":0}},"sessionId":"ab12"}})");
    semente(pasta, "elemento.json", std::string(1, '\0') + R"({"value":{"element-6066-11e4-a52e-4f735466cecf":"f.1.e-2"}})");
    semente(pasta, "elementos.json",
            std::string(1, '\0') + R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"a"},)"
                                   R"({"element-6066-11e4-a52e-4f735466cecf":"b"}]})");
    semente(pasta, "fonte.json", std::string(1, '\0') + R"({"value":"<html><body>Autoriza\u00e7\u00e3o</body></html>"})");
    semente(pasta, "nulo.json", std::string(1, '\0') + R"({"value":null})");
    // Byte 1 is odd, so the target computes 400 + 1 % 101 = 401. The raw strings need the
    // delimiter j because the message holds )" after chrome=120, which would close a plain one.
    semente(pasta, "erro.json",
            std::string("\x01") + R"j({"value":{"error":"no such element","message":"no such element: Unable to )j"
                                   R"j(locate element\n  (Session info: chrome=120)","stacktrace":"#0 0x55\n#1 0x56\n"}})j");
    semente(pasta, "erro_sem_objeto.json", std::string("\x03") + R"({"value":"falhou"})");
}

void sementes_chaves(const fs::path& pasta) {
    const std::string k = teste::chave_nfe("12345678000190", 7);
    // Same length as k, with only the first two digits replaced, so the importer gets two distinct
    // keys with different prefixes.
    const std::string sp = "35" + k.substr(2);
    semente(pasta, "lista.txt", k + "\r\n" + sp + "\r\n" + k + "\n");
    // The quoted key counts, but the other two do not: a letter touches one and an underscore the
    // other.
    semente(pasta, "csv.csv", "nome;chave\n\"A\xE7\xE3o\";\"" + sp + "\"\nNFe" + k + ";_" + sp + "\n");
    // NUL, 0x1A, U+0085 and DEL are neither letters nor digits, so both keys stand free and must
    // be found.
    semente(pasta, "controles.txt", std::string(1, '\0') + sp + std::string("\x1A\xC2\x85", 3) + k + "\x7F");
    // Only the first key counts. The no-break space leaves it free, while "º" after the second is
    // a letter and the Arabic digit U+0663 before the third is a number.
    semente(pasta, "utf8.txt", "\xEF\xBB\xBF" "Chave:\xC2\xA0" + sp + " \xE2\x9C\x85" + k + "\xC2\xBA \xD9\xA3" + sp);
    // Again only the first counts: its \xE9 does not decode and is dropped, leaving a space before
    // it. Dropping the \xE9 of "café" puts the "f" against the second key, and the \xFF splits the
    // third into 20 and 24 digits that may not be joined.
    semente(pasta, "latin1.txt", "Descri\xE7\xE3o \xE9" + sp + " caf\xE9" + k + " " + sp.substr(0, 20) + "\xFF" + sp.substr(20));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: gerar_sementes_fuzz <csv|xlsx|loja|ini|html|webdriver|chaves> PASTA\n");
        return 2;
    }
    const std::string alvo = argv[1];
    const fs::path pasta = argv[2];
    // Comes before the target's name is checked, so an unknown name still leaves the folder
    // behind.
    fs::create_directories(pasta);
    if (alvo == "xlsx") sementes_xlsx(pasta);
    else if (alvo == "loja") sementes_loja(pasta);
    else if (alvo == "ini") sementes_ini(pasta);
    else if (alvo == "csv") sementes_csv(pasta);
    else if (alvo == "html") sementes_html(pasta);
    else if (alvo == "webdriver") sementes_webdriver(pasta);
    else if (alvo == "chaves") sementes_chaves(pasta);
    else {
        std::fprintf(stderr, "alvo desconhecido: %s\n", alvo.c_str());
        return 2;
    }
    return 0;
}
