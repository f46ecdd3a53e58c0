/*
 * Checks the import of an old company list into the encrypted store, both step by step and as a
 * whole run: decoding the old file's bytes, finding the companies in its JSON, wording the
 * question, and copying and importing. An Instalacao gives a test its own temporary folders and
 * store key, and the old file has to be written there before the code under test is called. Whole
 * runs go through verificar_e_migrar_dados_legado with a JanelaFalsa, whose event list shows the
 * order of the window calls. The failed imports share one rule: the store must not have been
 * written.
 */
#include "core/backup/legado.h"
#include "core/fernet.h"
#include "core/loja.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <functional>

using namespace arbenta;
using namespace arbenta::backup;
namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

const std::string MATERIAL_CURTO = "material-antigo";                           // filled with "_"
const std::string MATERIAL_LONGO = "0123456789abcdefghijklmnopqrstuvwxyz-extra";  // cut to 32

// The records differ on purpose: the second has no "usuario" and carries a nested unknown key, the
// third has an empty "ie", and the key order varies. An import that normalised the records would
// change them. The passwords share the prefix "s3nha", so one search finds a leak of any of them.
const std::string TRES_EMPRESAS =
    "[{\"nome\": \"Padaria São João\", \"cnpj\": \"12.345.678/0001-90\", \"usuario\": \"u1\", \"senha\": \"s3nha-1\"},"
    " {\"cnpj\": \"98765432000110\", \"nome\": \"Sem IE\", \"senha\": \"s3nha-2\", \"observacao\": {\"x\": [1, 2]}},"
    " {\"nome\": \"Três\", \"usuario\": \"u3\", \"senha\": \"s3nha-3\", \"ie\": \"\"}]";

// GoogleTest allows one stdout capture at a time, so f must not start another, and it must not
// throw, or the capture would stay open for the next caller.
std::string capturar_saida(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// The paths in p all lie under tmp, so each instance is isolated from the others and a test may
// break its folders freely.
struct Instalacao {
    teste::PastaTemporaria tmp;
    ParametrosMigracao p;

    Instalacao() {
        p.pasta_legado = tmp / "Arbenta_SEFAZ/Config";
        p.arquivo_loja = tmp / "app/Config/empresas.enc";
        p.pasta_backups = tmp / "app/Config/backups_auto";
        p.chave_loja = fernet::gerar_chave();
        p.material_1 = MATERIAL_CURTO;
        p.material_2 = MATERIAL_LONGO;
        // Only the backup folder is made up front. The old folder and the store's folder stay
        // absent, because some tests depend on their absence.
        fs::create_directories(p.pasta_backups);
    }
    fs::path antigo() const { return p.pasta_legado / "empresas.json"; }
    // Creates the old folder on demand. The table tests call it once per case, each call replacing
    // the bytes of the case before.
    void escrever_antigo(const std::string& bytes) {
        fs::create_directories(p.pasta_legado);
        teste::escrever_arquivo(antigo(), bytes);
    }
    // Matches by name prefix, so other files in the backup folder do not count as copies of the
    // old file. The folder must exist, since directory_iterator throws otherwise.
    std::vector<fs::path> copias_do_antigo() const {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(p.pasta_backups)) {
            if (e.path().filename().string().rfind("empresas_", 0) == 0) r.push_back(e.path());
        }
        return r;
    }
};

// Stands in for the real window: it answers each question with resposta and logs each call in
// order, so a test can compare the whole sequence at once.
class JanelaFalsa : public JanelaMigracao {
public:
    bool resposta = true;
    std::vector<std::string> eventos;
    std::vector<PerguntaMigracao> perguntas;

    bool perguntar_sim_nao(const std::string& titulo, const std::string& texto) override {
        perguntas.push_back({titulo, texto});
        eventos.push_back("pergunta");
        return resposta;
    }
    void abrir_progresso() override { eventos.push_back("abrir"); }
    void fechar_progresso() override { eventos.push_back("fechar"); }
    // Only the title is kept. The box's type and text are checked on the CaixaResultado that
    // executar_migracao returns.
    void mostrar_caixa(TipoCaixa, const std::string& titulo, const std::string&) override {
        eventos.push_back("caixa:" + titulo);
    }
};

}  // namespace

TEST(Legado, ChaveDeMaterialPreencheOuCorta) {
    // The short material has 15 characters, so 17 underscores bring it to the 32 bytes of a Fernet
    // key.
    EXPECT_EQ(chave_de_material(MATERIAL_CURTO), fernet::chave_de_bytes(MATERIAL_CURTO + std::string(17, '_')));
    // The first 32 characters are the ten digits and the letters a to v; the rest has no effect on
    // the key.
    EXPECT_EQ(chave_de_material(MATERIAL_LONGO), fernet::chave_de_bytes(MATERIAL_LONGO.substr(0, 32)));
    EXPECT_TRUE(fernet::chave_valida(chave_de_material(MATERIAL_CURTO)));
}

TEST(Legado, MatrizDoLeitor) {
    Instalacao inst;
    const std::string lista = R"([{"nome": "Ação Ltda", "senha": "x"}])";
    const ordered_json esperado = ordered_json::parse(lista);
    // The bytes E7 E3 are not valid UTF-8, so the reader has to fall back to Latin-1 and still
    // produce the same UTF-8 value as the plain case.
    const std::string latin1 = "[{\"nome\": \"A\xE7\xE3o Ltda\", \"senha\": \"x\"}]";

    struct Caso {
        std::string nome;
        std::string bytes;
        std::optional<ordered_json> esperado;
    };
    // An expected value of nullopt means the reader gives up without throwing. Tokens open with
    // the store key or with either material, and line breaks around the content do not matter.
    const std::vector<Caso> casos = {
        {"JSON puro", lista, esperado},
        {"com BOM", "\xEF\xBB\xBF" + lista + "\n", esperado},
        {"Latin-1 com acentos", latin1, esperado},
        {"brancos em volta", "\n\t " + lista + " \r\n", esperado},
        {"token da chave da loja", fernet::criptografar(inst.p.chave_loja, lista), esperado},
        {"token do primeiro material", fernet::criptografar(chave_de_material(MATERIAL_CURTO), lista), esperado},
        {"token do segundo material", fernet::criptografar(chave_de_material(MATERIAL_LONGO), lista) + "\n", esperado},
        {"token de chave desconhecida", fernet::criptografar(fernet::gerar_chave(), lista), std::nullopt},
        {"token de material vazio (não configurado)", fernet::criptografar(chave_de_material(""), lista), std::nullopt},
        {"em branco", " \n\t ", std::nullopt},
        {"vazio", "", std::nullopt},
        {"JSON inválido", R"([{"nome": "X", "senha": "segredo-123")", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        inst.escrever_antigo(c.bytes);
        std::optional<ordered_json> lido;
        const std::string saida = capturar_saida(
            [&] { lido = ler_arquivo_empresas_legado(inst.antigo(), inst.p.chave_loja, {MATERIAL_CURTO, MATERIAL_LONGO}); });
        EXPECT_EQ(lido, c.esperado);
        // Only the invalid JSON case contains this password, so that is the row where the check
        // can fail: the error line must not quote the text it could not parse.
        EXPECT_EQ(saida.find("segredo-123"), std::string::npos) << saida;
    }

    // An unset material is skipped, so the second one still opens its token.
    inst.escrever_antigo(fernet::criptografar(chave_de_material(MATERIAL_LONGO), lista));
    EXPECT_EQ(ler_arquivo_empresas_legado(inst.antigo(), inst.p.chave_loja, {"", MATERIAL_LONGO}), esperado);
    // A missing file gives an empty result, the same as unreadable content.
    EXPECT_FALSE(ler_arquivo_empresas_legado(inst.tmp / "nao_existe.json", inst.p.chave_loja, {}));
}

TEST(Legado, JsonInvalidoDaSoAPosicao) {
    Instalacao inst;
    // The comma after the password is missing, so parsing stops right beside it. The JSON
    // library's own error message quotes the last text read, which would put the password on the
    // console; the reader has to print a position instead.
    inst.escrever_antigo(R"({"nome": "X", "senha": "segredo-123" "usuario": 1})");
    const std::string saida =
        capturar_saida([&] { EXPECT_FALSE(ler_arquivo_empresas_legado(inst.antigo(), inst.p.chave_loja, {})); });
    EXPECT_NE(saida.find("Erro ao converter JSON antigo: JSON inválido na posição "), std::string::npos) << saida;
    EXPECT_EQ(saida.find("segredo"), std::string::npos) << saida;
}

TEST(Legado, RegrasDeForma) {
    const auto a = ordered_json::parse(R"({"nome": "A"})");
    const auto b = ordered_json::parse(R"({"nome": "B"})");
    struct Caso {
        std::string json;
        std::optional<ListaEmpresas> esperado;
    };
    // An object's "empresas" list wins over its other lists; without that key, a list under
    // another key is taken, here "lista" after the non-list "config". An object with no list
    // counts as one company. A bare "[]" gives nullopt, while an empty "empresas" gives an empty
    // list, and comparing optionals keeps those two apart.
    const std::vector<Caso> casos = {
        {R"([{"nome": "A"}, {"nome": "B"}])", ListaEmpresas{a, b}},
        {R"({"versao": 2, "empresas": [{"nome": "A"}], "outras": [{"nome": "B"}]})", ListaEmpresas{a}},
        {R"({"config": {"x": 1}, "lista": [{"nome": "B"}]})", ListaEmpresas{b}},
        {R"({"empresas": []})", ListaEmpresas{}},
        {R"({"nome": "A"})", ListaEmpresas{a}},
        {"[]", std::nullopt},
        {"{}", std::nullopt},
        {"42", std::nullopt},
        {"0", std::nullopt},
        {R"("texto")", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(lista_do_valor_legado(ordered_json::parse(c.json)), c.esperado);
    }
}

TEST(Legado, TextosDaPergunta) {
    const fs::path pasta = "C:/Arbenta_SEFAZ/Config";
    // The folder as the platform writes it ("C:\\Arbenta_SEFAZ\\Config" on Windows).
    const std::string mostrada = teste::com_separador_da_plataforma("C:/Arbenta_SEFAZ/Config");
    EXPECT_EQ(texto_pergunta_migracao(pasta, 3),
              "Foi encontrada uma instalação anterior do sistema em:\n" + mostrada + "\n\n"
              "Foram encontradas 3 empresa(s) para migrar.\n\n"
              "Os dados originais serão preservados com backup.\n"
              "Clique em SIM para importar os dados automaticamente.");
    // A count of 0 means that no number is known, not that there is nothing to import, so the text
    // leaves the number out and asks openly.
    EXPECT_EQ(texto_pergunta_migracao(pasta, 0),
              "Foi encontrada uma instalação anterior do sistema em:\n" + mostrada + "\n\n"
              "Deseja importar os dados para o novo sistema?\n\n"
              "Os dados originais serão preservados com backup.\n"
              "Clique em SIM para importar os dados automaticamente.");
}

TEST(Legado, ContagemDaPergunta) {
    Instalacao inst;
    struct Caso {
        std::string bytes;
        int n;
    };
    // The count is a quick look that takes no keys, so a token gives 0 even when the store key
    // would open it. It is also narrower than the import: a list under "lista" gives 0 here
    // although lista_do_valor_legado accepts it.
    const std::vector<Caso> casos = {
        {TRES_EMPRESAS, 3},
        {R"({"empresas": [{"nome": "A"}, {"nome": "B"}]})", 2},
        {R"({"lista": [{"nome": "A"}]})", 0},
        {fernet::criptografar(inst.p.chave_loja, TRES_EMPRESAS), 0},
        {"não é json", 0},
        {"[{\"nome\": \"A\xE7\xE3o\"}]", 0},  // Latin-1 is not UTF-8
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bytes);
        inst.escrever_antigo(c.bytes);
        EXPECT_EQ(contar_empresas_legado(inst.antigo()), c.n);
    }
}

TEST(Legado, QuandoPerguntar) {
    Instalacao inst;
    // No old folder, then no old file: console lines, no question.
    std::string saida = capturar_saida([&] { EXPECT_FALSE(verificar_dados_legado(inst.p)); });
    EXPECT_NE(saida.find("VERIFICANDO DADOS LEGADO"), std::string::npos);
    EXPECT_NE(saida.find("ℹ Pasta legado não encontrada: "), std::string::npos);
    fs::create_directories(inst.p.pasta_legado);
    // The folder now exists but is empty, which leads to a different console line from the missing
    // folder.
    saida = capturar_saida([&] { EXPECT_FALSE(verificar_dados_legado(inst.p)); });
    EXPECT_NE(saida.find("ℹ Nenhum arquivo de dados encontrado na pasta legado"), std::string::npos);

    inst.escrever_antigo(TRES_EMPRESAS);
    // The store's folder must exist before the empty store file can be written into it.
    fs::create_directories(inst.p.arquivo_loja.parent_path());
    // A 0-byte store counts as missing.
    teste::escrever_arquivo(inst.p.arquivo_loja, "");
    std::optional<PerguntaMigracao> pergunta;
    capturar_saida([&] { pergunta = verificar_dados_legado(inst.p); });
    ASSERT_TRUE(pergunta);
    EXPECT_EQ(pergunta->titulo, "Dados Antigos Encontrados");
    EXPECT_EQ(pergunta->texto, texto_pergunta_migracao(inst.p.pasta_legado, 3));

    // A store with content (even an empty list) ends the questions.
    loja::gravar_empresas(inst.p.arquivo_loja, inst.p.chave_loja, {}, inst.p.pasta_backups);
    capturar_saida([&] { EXPECT_FALSE(verificar_dados_legado(inst.p)); });
}

TEST(Legado, NaoContinuaPerguntando) {
    Instalacao inst;
    inst.escrever_antigo(TRES_EMPRESAS);
    JanelaFalsa janela;
    janela.resposta = false;
    const std::string saida = capturar_saida([&] { verificar_e_migrar_dados_legado(inst.p, janela); });
    EXPECT_NE(saida.find("ℹ Usuário optou por não migrar os dados"), std::string::npos);
    EXPECT_FALSE(fs::exists(inst.p.arquivo_loja));
    EXPECT_TRUE(inst.copias_do_antigo().empty());

    // A refusal is not remembered anywhere: as long as there is no store, the next run asks again.
    capturar_saida([&] { verificar_e_migrar_dados_legado(inst.p, janela); });
    EXPECT_EQ(janela.perguntas.size(), 2u);
    EXPECT_EQ(janela.eventos, (std::vector<std::string>{"pergunta", "pergunta"}));
}

TEST(Legado, ImportacaoDeJsonPuro) {
    Instalacao inst;
    inst.escrever_antigo(TRES_EMPRESAS);
    JanelaFalsa janela;
    capturar_saida([&] { verificar_e_migrar_dados_legado(inst.p, janela); });
    // The progress window has to be closed before the result box appears.
    EXPECT_EQ(janela.eventos,
              (std::vector<std::string>{"pergunta", "abrir", "fechar", "caixa:Migração Concluída"}));

    // Records, key order and unknown keys as they came.
    ListaEmpresas carregada;
    capturar_saida([&] { carregada = loja::carregar_empresas(inst.p.arquivo_loja, inst.p.chave_loja); });
    const auto original = ordered_json::parse(TRES_EMPRESAS);
    ASSERT_EQ(carregada.size(), 3u);
    // Comparing the dumped text also catches a changed key order, since ordered_json keeps the
    // keys as they were inserted.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(carregada[i].dump(), original[i].dump());

    // The old file stays as it was; its copy is kept encrypted under the store key.
    EXPECT_EQ(teste::ler_arquivo(inst.antigo()), TRES_EMPRESAS);
    const auto copias = inst.copias_do_antigo();
    ASSERT_EQ(copias.size(), 1u);
    const std::string nome = copias[0].filename().string();
    // The time stamp in the name depends on the clock, so only the length is compared: 9
    // characters of prefix, 15 of stamp and 5 of extension make 29.
    EXPECT_EQ(nome.size(), std::string("empresas_20260610_120000.json").size()) << nome;
    const std::string bytes_copia = teste::ler_arquivo(copias[0]);
    EXPECT_EQ(bytes_copia.find("s3nha"), std::string::npos);
    EXPECT_EQ(fernet::descriptografar(inst.p.chave_loja, bytes_copia), TRES_EMPRESAS);

    // No more questions.
    capturar_saida([&] { verificar_e_migrar_dados_legado(inst.p, janela); });
    // The count stays at 1 because the store written by the first run now has content, which stops
    // verificar_dados_legado from asking.
    EXPECT_EQ(janela.perguntas.size(), 1u);
}

TEST(Legado, ImportacaoDeTokenCopiaOsBytes) {
    Instalacao inst;
    const std::string token = fernet::criptografar(chave_de_material(MATERIAL_LONGO), TRES_EMPRESAS);
    inst.escrever_antigo(token);
    JanelaFalsa janela;
    capturar_saida([&] { verificar_e_migrar_dados_legado(inst.p, janela); });
    ASSERT_EQ(janela.perguntas.size(), 1u);
    // The companies cannot be counted inside a token, so the question uses the wording for 0, yet
    // the import still brings in all three.
    EXPECT_EQ(janela.perguntas[0].texto, texto_pergunta_migracao(inst.p.pasta_legado, 0));
    EXPECT_EQ(janela.eventos.back(), "caixa:Migração Concluída");
    const auto copias = inst.copias_do_antigo();
    ASSERT_EQ(copias.size(), 1u);
    // An old file that is already encrypted is copied byte for byte, not encrypted again, so this
    // copy opens with the old material and not with the store key.
    EXPECT_EQ(teste::ler_arquivo(copias[0]), token);
    capturar_saida([&] { EXPECT_EQ(loja::carregar_empresas(inst.p.arquivo_loja, inst.p.chave_loja).size(), 3u); });
}

TEST(Legado, ResultadosSemGravarALoja) {
    struct Caso {
        std::string bytes;
        std::string caixa;
    };
    // The rows fail at different stages: some cannot be decrypted or parsed, others parse well but
    // hold no company. All must end in the same warning.
    const std::vector<Caso> casos = {
        {"   ", "Migração Parcial"},
        {"[]", "Migração Parcial"},
        {"{}", "Migração Parcial"},
        {"42", "Migração Parcial"},
        {R"("texto")", "Migração Parcial"},
        {"true", "Migração Parcial"},
        {"[{\"nome\": ", "Migração Parcial"},
        {fernet::criptografar(fernet::gerar_chave(), TRES_EMPRESAS), "Migração Parcial"},
        // A number no double holds fails the parse like any other malformed text.
        {R"([{"nome": "A", "usuario": "u", "senha": "s", "limite": 1e400}])", "Migração Parcial"},
        // Nesting past the fixed depth is refused while parsing, in plain text and in a token.
        {std::string(60000, '[') + std::string(60000, ']'), "Migração Parcial"},
        {"[{\"nome\": \"A\", \"x\": " + std::string(10000, '[') + std::string(10000, ']') + "}]", "Migração Parcial"},
        {fernet::criptografar(chave_de_material(MATERIAL_CURTO), std::string(60000, '[') + std::string(60000, ']')),
         "Migração Parcial"},
    };
    for (const auto& c : casos) {
        // Some cases are 120,000 bytes long, so the trace shows just the start.
        SCOPED_TRACE(c.bytes.substr(0, 60));
        // A new installation per case keeps a store or copy left by one row from affecting the
        // next.
        Instalacao inst;
        inst.p.material_1 = MATERIAL_CURTO;
        inst.escrever_antigo(c.bytes);
        CaixaResultado r;
        capturar_saida([&] { r = executar_migracao(inst.p); });
        EXPECT_EQ(r.titulo, c.caixa);
        EXPECT_EQ(r.tipo, TipoCaixa::Aviso);
        EXPECT_EQ(r.texto, "Não foi possível extrair dados válidos dos JSON antigos.");
        EXPECT_FALSE(fs::exists(inst.p.arquivo_loja));
        EXPECT_TRUE(inst.copias_do_antigo().empty());
    }
}

TEST(Legado, FalhaDaCopiaNaoGravaALoja) {
    Instalacao inst;
    inst.escrever_antigo(TRES_EMPRESAS);
    // A plain file takes the place of the backup folder, so no copy can be created inside it. The
    // folder made by the constructor has to go first.
    fs::remove_all(inst.p.pasta_backups);
    teste::escrever_arquivo(inst.p.pasta_backups, "um arquivo no lugar da pasta");
    CaixaResultado r;
    testing::internal::CaptureStderr();
    capturar_saida([&] { r = executar_migracao(inst.p); });
    const std::string erro = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.tipo, TipoCaixa::Erro);
    EXPECT_EQ(r.titulo, "Erro na Migração");
    EXPECT_EQ(r.texto.rfind("Ocorreu um erro crítico na leitura:\n", 0), 0u) << r.texto;
    EXPECT_FALSE(fs::exists(inst.p.arquivo_loja));
    // The failure is also reported on stderr, which is captured separately to check that it shows
    // no password.
    EXPECT_EQ(erro.find("s3nha"), std::string::npos);
}

#ifndef _WIN32
// The disk fills while the old file is copied into BACKUP_DIR: "Erro na Migração", the store is
// not written, and no partial copy is left (a token is copied as its bytes, a plain file is kept
// as a token of its bytes: both ways).
TEST(Legado, DiscoCheioNaCopiaNaoDeixaCopiaParcial) {
    // The 400 records come to about 21,900 bytes, well past the 8,192-byte limit used below, and a
    // token is longer still because of its base64 text. Either kind of copy is therefore cut off
    // midway.
    const std::string grande = "[" + [] {
        std::string t;
        for (int i = 0; i < 400; ++i) t += (i ? ", " : "") + std::string(R"({"nome": "Empresa )") + std::to_string(i) + R"(", "usuario": "u", "senha": "s"})";
        return t;
    }() + "]";
    for (const bool token : {true, false}) {
        SCOPED_TRACE(token ? "token" : "JSON puro");
        Instalacao inst;
        // Written before the limit applies, so the old file is complete and the copy is what runs
        // out of space.
        inst.escrever_antigo(token ? fernet::criptografar(inst.p.chave_loja, grande) : grande);
        const int r = teste::executar_com_limite_de_arquivo(8192, [&] {
            CaixaResultado caixa;
            testing::internal::CaptureStderr();
            capturar_saida([&] { caixa = executar_migracao(inst.p); });
            testing::internal::GetCapturedStderr();
            // The outcome leaves the limited run as a number, with 0 for the expected error box.
            return caixa.titulo == "Erro na Migração" ? 0 : 1;
        });
        EXPECT_EQ(r, 0);
        // The folder must be completely empty, which also rules out a temporary file under some
        // other name.
        EXPECT_TRUE(teste::nomes_na_pasta(inst.p.pasta_backups).empty());
        EXPECT_FALSE(fs::exists(inst.p.arquivo_loja));
    }
}
#endif
