/*
 * Checks the encrypted company store from end to end: its JSON text, saving, loading, rotating
 * copies and behaviour on damaged files, full disks and a killed writer. Tests usually save a list
 * or write raw bytes to empresas.enc in a temporary folder, load it again and compare list,
 * printed text and bytes on disk. A failed load must leave the file alone, and a failed save must
 * keep the previous store. The parser is held to nlohmann's own result, both for values and for
 * error positions, with large lists and deep nesting as the hard cases.
 */
#include "core/caminhos.h"
#include "core/empresa.h"
#include "core/fernet.h"
#include "core/loja.h"
#include "core/tempo_arquivo.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace arbenta;
namespace fs = std::filesystem;

namespace {

// Tests compare a saved store with a second call of this function, so two calls must serialize to
// the same text.
ListaEmpresas exemplo() {
    ListaEmpresas l;
    l.push_back(nova_empresa("Água Clara Ltda", "12.345.678/0001-90", "", "usuário", "s3nh@\"x\""));
    Empresa antiga = Empresa::object();  // imported record: other keys, other order
    antiga["cnpj"] = "98765432000110";
    antiga["nome"] = "Antiga";
    // nlohmann turns a brace list of pairs that each start with a string into an object, here
    // {"a": 1, "b": []}.
    antiga["extra"] = {{"a", 1}, {"b", nlohmann::ordered_json::array()}};
    l.push_back(antiga);
    return l;
}

// The capture ends only after f returns, so f must not throw.
std::string capturar_saida(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Loja, TextoIgualAoDoPython) {
    const auto lista = exemplo();
    const std::string nosso = loja::serializar(lista);
    EXPECT_EQ(loja::serializar({}), "[]");
    EXPECT_EQ(nosso.find("\\u"), std::string::npos);
    EXPECT_NE(nosso.find("Água"), std::string::npos);
    EXPECT_NE(nosso.back(), '\n');
    EXPECT_NE(nosso.substr(0, 3), "\xEF\xBB\xBF");

    // The checks above run without Python. Below, Python parses our text and writes it again, so
    // spacing, key order and escapes must match byte for byte.
    if (!teste::programa_existe("python3")) GTEST_SKIP() << "python3 ausente";
    auto r = teste::executar("python3", {"-c",
                                         "import sys,json;sys.stdout.buffer.write(json.dumps(json.loads("
                                         "sys.stdin.buffer.read()),indent=4,ensure_ascii=False).encode())"},
                             nosso);
    ASSERT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida, nosso);
}

TEST(Loja, GravaECarregaMantendoOrdemEChavesDesconhecidas) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    const auto arquivo = tmp / "empresas.enc";
    loja::gravar_empresas(arquivo, chave, exemplo(), tmp / "backups_auto");
    const std::string bytes = teste::ler_arquivo(arquivo);
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    // The file holds the bare token, which decrypts to exactly the serialized list.
    EXPECT_EQ(fernet::descriptografar(chave, bytes), loja::serializar(exemplo()));

    ListaEmpresas lida;
    // The printed line with the number of records is part of what is checked, so a new wording
    // fails here.
    const std::string saida = capturar_saida([&] { lida = loja::carregar_empresas(arquivo, chave); });
    EXPECT_EQ(saida, "✓ Empresas carregadas com segurança: 2\n");
    ASSERT_EQ(lida.size(), 2u);
    // The imported record must come back with its own first key, not in the order nova_empresa
    // uses.
    EXPECT_EQ(lida[1].begin().key(), "cnpj");
    EXPECT_EQ(lida[1]["extra"]["a"], 1);
    EXPECT_EQ(campo(lida[0], "nome"), "Água Clara Ltda");
}

TEST(Loja, FalhasDeCargaDaoListaVazia) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    struct Caso {
        const char* nome;
        std::string bytes;
        bool linha_de_erro;
    };
    std::string alterado = fernet::criptografar(chave, "[]");
    // The changed character stays inside the Base64 alphabet, so the signature must reveal it.
    alterado[20] = alterado[20] == 'A' ? 'B' : 'A';
    // The last two decrypt and parse well but are no list: they give an empty list without the
    // error line. CargaDizPorQueALojaEIlegivel shows that such a store still counts as unreadable.
    const std::vector<Caso> casos = {
        {"outra chave", fernet::criptografar(fernet::gerar_chave(), "[]"), true},
        {"alterado", alterado, true},
        {"texto puro", "[{\"nome\": \"x\"}]", true},
        {"vazio", "", true},
        {"não é JSON", fernet::criptografar(chave, "[{\"senha\": \"segredo123\""), true},
        {"não é UTF-8", fernet::criptografar(chave, "[\"\xff\xfe\"]"), true},
        {"objeto", fernet::criptografar(chave, "{\"nome\": \"x\"}"), false},
        {"número", fernet::criptografar(chave, "42"), false},
    };
    for (const auto& c : casos) {
        const auto arquivo = tmp / "empresas.enc";
        teste::escrever_arquivo(arquivo, c.bytes);
        // Starts with one record, so an empty list afterwards can only come from the load.
        ListaEmpresas lida{nova_empresa("x", "", "", "u", "s")};
        const std::string saida = capturar_saida([&] { lida = loja::carregar_empresas(arquivo, chave); });
        EXPECT_TRUE(lida.empty()) << c.nome;
        // rfind with position 0 tests for a prefix: the result is 0 only when the output begins
        // with this text.
        EXPECT_EQ(saida.rfind("Erro ao carregar empresas criptografadas: ", 0) == 0, c.linha_de_erro) << c.nome << saida;
        EXPECT_EQ(saida.find("segredo123"), std::string::npos) << "a mensagem não cita o conteúdo";
        EXPECT_EQ(teste::ler_arquivo(arquivo), c.bytes) << "a carga não muda o arquivo";
    }
    EXPECT_TRUE(loja::carregar_empresas(tmp / "ausente.enc", chave).empty());
}

TEST(Loja, GravarSobreLojaIlegivelGuardaUmaCopia) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    // Encrypted with another key, so it is a genuine token that this store's key cannot open.
    const std::string antigo = fernet::criptografar(fernet::gerar_chave(), "[]");
    teste::escrever_arquivo(tmp / "empresas.enc", antigo);
    loja::gravar_empresas(tmp / "empresas.enc", chave, exemplo(), tmp / "backups_auto");
    // The first save replaced the unreadable bytes, so the second finds a readable store and must
    // not add a copy. That is why one copy is expected, not two.
    loja::gravar_empresas(tmp / "empresas.enc", chave, exemplo(), tmp / "backups_auto");
    std::vector<fs::path> copias;
    for (const auto& e : fs::directory_iterator(tmp / "backups_auto")) copias.push_back(e.path());
    ASSERT_EQ(copias.size(), 1u);
    EXPECT_EQ(copias[0].filename().string().rfind("empresas_ilegivel_", 0), 0u);
    EXPECT_EQ(teste::ler_arquivo(copias[0]), antigo);
    EXPECT_TRUE(loja::arquivo_e_loja_valida(tmp / "empresas.enc", chave));
}

// A store path that cannot be written (here a folder) fails the save and leaves no "unreadable
// store" copy behind: there is no store file whose bytes could be lost.
TEST(Loja, GravarSobrePastaFalhaSemCopiaIlegivel) {
    teste::PastaTemporaria tmp;
    fs::create_directories(tmp / "empresas.enc");
    // The file inside keeps the folder from being removed as an empty one.
    teste::escrever_arquivo(tmp / "empresas.enc" / "x", "x");
    EXPECT_ANY_THROW(loja::gravar_empresas(tmp / "empresas.enc", fernet::gerar_chave(), exemplo(), tmp / "backups_auto"));
    // Both outcomes are fine: the copies folder was not created, or it was created and holds
    // nothing.
    EXPECT_TRUE(!fs::exists(tmp / "backups_auto") || fs::is_empty(tmp / "backups_auto"));
}

TEST(Loja, CopiasRotativas) {
    teste::PastaTemporaria tmp;
    const auto loja_arq = tmp / "empresas.enc";
    const auto pasta = tmp / "backups_auto";
    EXPECT_FALSE(loja::criar_backup_automatico(loja_arq, pasta)) << "sem loja, nenhuma cópia";

    teste::escrever_arquivo(loja_arq, "token");
    // A time with a fraction of a second, which the copy keeps as well (whole microseconds: every
    // file system here stores them).
    const fs::file_time_type tempo = std::chrono::floor<std::chrono::microseconds>(fs::file_time_type::clock::now()) -
                                     std::chrono::hours(30) + std::chrono::microseconds(123457);
    std::error_code ec;
    definir_tempo_modificacao(loja_arq, tempo, ec);
    ASSERT_FALSE(ec) << ec.message();
    // Reads the time back first, so a file system that rounds it fails here and not at the
    // comparison with the copy.
    ASSERT_EQ(tempo_modificacao(loja_arq, ec), tempo);
    fs::create_directories(pasta);
    // Twelve copies named from 000010 to 000021, two more than the ten that may stay.
    for (int i = 0; i < 12; ++i) teste::escrever_arquivo(pasta / ("empresas_backup_20200101_0000" + std::to_string(10 + i) + ".json"), "x");
    // This name lacks "backup_", so it is outside the rotation: it is neither counted nor removed.
    teste::escrever_arquivo(pasta / "empresas_20200101_000000.json", "legado");

    auto nova = loja::criar_backup_automatico(loja_arq, pasta);
    ASSERT_TRUE(nova);
    // If the second has changed meanwhile, there are two new copies instead of one. The count
    // below is ten in both cases.
    auto de_novo = loja::criar_backup_automatico(loja_arq, pasta);  // same second (usually): replaces
    ASSERT_TRUE(de_novo);
    EXPECT_EQ(teste::ler_arquivo(*de_novo), "token");
    // The copy takes over the store's time, 30 hours ago, while the twelve old copies were written
    // just now. A rotation ordered by modification time would therefore drop the newest copy, so
    // the date in the name has to decide.
    EXPECT_EQ(tempo_modificacao(*de_novo, ec), tempo);

    int rotativas = 0;
    for (const auto& e : fs::directory_iterator(pasta)) {
        if (e.path().filename().string().rfind("empresas_backup_", 0) == 0) ++rotativas;
    }
    EXPECT_EQ(rotativas, 10);
    EXPECT_TRUE(fs::exists(pasta / "empresas_20200101_000000.json"));
    EXPECT_TRUE(fs::exists(*de_novo));
    // The lowest name is the oldest copy and is the first to go.
    EXPECT_FALSE(fs::exists(pasta / "empresas_backup_20200101_000010.json"));
}

TEST(Loja, CopiaComTempoAtual) {
    teste::PastaTemporaria tmp;
    teste::escrever_arquivo(tmp / "a", "x");
    fs::last_write_time(tmp / "a", fs::file_time_type::clock::now() - std::chrono::hours(48));
    // With false the copy gets the current time. The source is 48 hours old, so a time carried
    // over would show.
    loja::copiar_arquivo(tmp / "a", tmp / "b", false);
    EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(tmp / "b"), std::chrono::minutes(1));
}

#ifndef _WIN32
TEST(Loja, GravacaoInterrompidaDeixaLojaLegivel) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    const auto arquivo = tmp / "empresas.enc";
    // A valid store has to exist before the first kill, which may come before the child has
    // finished a save.
    loja::gravar_empresas(arquivo, chave, exemplo(), tmp / "b");
    ListaEmpresas grande;
    // The large list makes each save take longer, so that a kill is likelier to land in the middle
    // of one.
    for (int i = 0; i < 20000; ++i) grande.push_back(nova_empresa("Empresa " + std::to_string(i), "", "", "u", std::string(200, 's')));
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child saves without end and so does not return into the test runner; the signal
            // ends it.
            for (;;) loja::gravar_empresas(arquivo, chave, grande, tmp / "b");
        }
        // Waits 40, 77, 114, 151 and 188 ms, so the kills hit different moments of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 37 * tentativa));
        kill(pid, SIGKILL);
        // Waiting for the child makes sure that nothing writes any more when the store is read.
        waitpid(pid, nullptr, 0);
        // The old or the new content is equally good; a half-written file would not be valid.
        EXPECT_TRUE(loja::arquivo_e_loja_valida(arquivo, chave)) << "tentativa " << tentativa;
    }
}
#endif

namespace {

// "[" * n + "]" * n: n arrays inside one another.
std::string aninhado(int n) { return std::string(static_cast<std::size_t>(n), '[') + std::string(static_cast<std::size_t>(n), ']'); }

// {"a": {"a": ... 1 ...}} with n objects.
std::string objetos_aninhados(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "{\"a\": ";
    t += "1";
    return t + std::string(static_cast<std::size_t>(n), '}');
}

// A record whose member "extra" holds n arrays inside one another, built without recursion.
Empresa registro_aninhado(int n) {
    // The first array is already one level, so the loop starts at 1: n = 3 wraps it twice and
    // gives [[[]]].
    nlohmann::ordered_json v = nlohmann::ordered_json::array();
    for (int i = 1; i < n; ++i) {
        nlohmann::ordered_json fora = nlohmann::ordered_json::array();
        // Moving takes over what is built so far; copying would walk through all its levels again
        // at each step.
        fora.push_back(std::move(v));
        v = std::move(fora);
    }
    Empresa e = nova_empresa("Funda", "", "", "u", "s");
    e["extra"] = std::move(v);
    return e;
}

}  // namespace

// Records are flat: nesting past the fixed depth is refused while parsing (no stack overflow at
// 60,000 levels), and such a store is an unreadable store, kept as it is.
TEST(Loja, AninhamentoProfundoELojaIlegivel) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    const auto arquivo = tmp / "empresas.enc";
    struct Caso {
        const char* nome;
        std::string json;
        bool aceito;
    };
    const std::string registro = R"({"nome": "A", "extra": )";
    // The list and the record use two levels themselves. With the limit of 32 named in
    // AninhamentoContadoForaDosTextos, 30 arrays inside the record just fit and 31 are one too
    // many.
    const std::vector<Caso> casos = {
        {"60.000 níveis", aninhado(60000), false},
        {"registro com 10.000 níveis", "[" + registro + aninhado(10000) + "}]", false},
        {"no limite", "[" + registro + aninhado(loja::PROFUNDIDADE_MAXIMA_JSON - 2) + "}]", true},
        {"um além do limite", "[" + registro + aninhado(loja::PROFUNDIDADE_MAXIMA_JSON - 1) + "}]", false},
        {"objetos aninhados", "[" + objetos_aninhados(50000) + "]", false},
    };
    for (const auto& c : casos) {
        const std::string token = fernet::criptografar(chave, c.json);
        teste::escrever_arquivo(arquivo, token);
        loja::CargaLoja carga;
        const std::string saida = capturar_saida([&] { carga = loja::ler_loja(arquivo, chave); });
        EXPECT_EQ(!carga.lista.empty(), c.aceito) << c.nome;
        // ler_loja reports the refusal through this flag and the printed line, whereas
        // analisar_json, called directly below, throws.
        EXPECT_EQ(carga.ilegivel, !c.aceito) << c.nome;
        EXPECT_EQ(loja::arquivo_e_loja_valida(arquivo, chave), c.aceito) << c.nome;
        if (!c.aceito) {
            EXPECT_NE(saida.find("Erro ao carregar empresas criptografadas: "), std::string::npos) << c.nome;
            EXPECT_EQ(teste::ler_arquivo(arquivo), token) << c.nome;
        }
    }
    EXPECT_THROW(loja::analisar_json(aninhado(100000)), loja::ErroLoja);
}

// A list too large for one piece is parsed in pieces of whole records side by side: the same
// value as one parse, records whose texts hold commas, brackets, quotes and escapes included.
TEST(Loja, ListaGrandeLidaEmPartesIgualALidaInteira) {
    ListaEmpresas lista;
    for (int i = 0; i < 40000; ++i) {
        // The commas, brackets, quotes and backslashes sit inside texts, where a search for the
        // border between two records must not stop.
        Empresa e = nova_empresa("Empresa, [" + std::to_string(i) + "] {\"São\"} \\ ,]", "12.345.678/0001-" + std::to_string(i % 100),
                                 "", "u" + std::to_string(i), "s,]}\"" + std::to_string(i));
        if (i % 7 == 0) e["extra"] = {{"lista", {1, 2.5, nullptr, true, "x,]"}}, {"vazia", nlohmann::ordered_json::array()}};
        lista.push_back(std::move(e));
    }
    const std::string texto = loja::serializar(lista);
    // Guards the test itself: with shorter records the text could become too small to be parsed in
    // pieces, and the checks below would prove nothing about them.
    ASSERT_GT(texto.size(), std::size_t{4} << 20);
    const auto valor = loja::analisar_json(texto);
    EXPECT_TRUE(valor == nlohmann::ordered_json::parse(texto));
    ASSERT_EQ(valor.size(), lista.size());
    // The function takes the value over, so it gets a copy of the const one. Writing the result
    // again must give the starting text.
    EXPECT_EQ(loja::serializar(loja::mover_para_lista(nlohmann::ordered_json(valor))), texto);
}

// Every fault of a large list is told as one parse tells it, at the same position; a list cut in
// pieces never takes a broken text for a good one.
TEST(Loja, ListaGrandeComFalhaDizAMesmaPosicao) {
    // Two halves of whole records.
    const auto registros_de = [](int de, int ate) {
        // Covers the numbers from de up to but not including ate, with no separator at either end,
        // so the callers decide what stands between the halves. The "s,]" in each password looks
        // like the end of a list.
        std::string r;
        for (int i = de; i < ate; ++i) {
            if (i > de) r += ",\n";
            r += R"(    {"nome": "Empresa )" + std::to_string(i) + R"(", "cnpj": "", "senha": "s,]"})";
        }
        return r;
    };
    const std::string meio = registros_de(0, 15000);
    const std::string resto = registros_de(15000, 30000);
    const std::string registros = meio + ",\n" + resto;
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"vírgula sobrando", "[" + registros + ",]"},
        {"vírgula dupla no meio", "[" + meio + ",," + resto + "]"},
        {"registro quebrado no meio", "[" + meio + R"(, {"nome": }, )" + resto + "]"},
        {"texto depois da lista", "[" + registros + "] x"},
        {"duas listas", "[" + registros + "][" + registros + "]"},
        {"lista sem fim", "[" + registros},
        {"aspas sem fim", "[" + registros + R"(, "abc])"},
        {"controle dentro de um texto", "[" + meio + ", \"a\x01b\", " + resto + "]"},
    };
    for (const auto& [nome, texto] : casos) {
        std::size_t posicao = 0;
        try {
            const auto valor = nlohmann::ordered_json::parse(texto);
            (void)valor;
            // A case that the library accepts is a mistake in the table, not a result about our
            // parser.
            ADD_FAILURE() << nome << ": o texto do teste é válido";
            continue;
        } catch (const nlohmann::ordered_json::parse_error& e) {
            // The expected position is taken from the library, not written in the table, so the
            // cases can be changed without counting bytes.
            posicao = e.byte;
        }
        try {
            const auto valor = loja::analisar_json(texto);
            (void)valor;
            ADD_FAILURE() << nome << ": aceito";
        } catch (const loja::ErroLoja& e) {
            EXPECT_EQ(std::string(e.what()), "JSON inválido na posição " + std::to_string(posicao)) << nome;
        }
    }
    try {
        // Stands apart from the table because the library reports a number beyond double as
        // out_of_range and not as parse_error, and our message then has no position.
        const auto valor = loja::analisar_json("[" + meio + R"(, {"n": 1e400}, )" + resto + "]");
        ADD_FAILURE() << "1e400 aceito: " << valor.size();
    } catch (const loja::ErroLoja& e) {
        EXPECT_EQ(std::string(e.what()), "JSON inválido: número fora do alcance");
    }
}

// The nesting is told only when a parse would meet it before any fault; brackets inside texts
// are no nesting.
TEST(Loja, AninhamentoContadoForaDosTextos) {
    // Forty levels are past the limit of 32; raso has exactly 32.
    const std::string fundo = std::string(40, '[') + std::string(40, ']');
    const std::string raso = std::string(32, '[') + std::string(32, ']');
    struct Caso {
        const char* nome;
        std::string texto;
        const char* erro;  // nullptr: accepted
    };
    // Whatever comes first in the text decides the message. Positions count from 1: in "[x" the
    // fault is at 2. The unclosed text has 5 characters plus 80 brackets, so its end is noticed at
    // 86.
    const Caso casos[] = {
        {"colchetes num texto", "[\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"]", nullptr},
        {"no limite", raso, nullptr},
        {"além do limite", fundo, "JSON aninhado demais (mais de 32 níveis)"},
        {"falha antes do aninhamento", "[x, " + fundo + "]", "JSON inválido na posição 2"},
        {"aninhamento antes da falha", "[" + fundo + ", x]", "JSON aninhado demais (mais de 32 níveis)"},
        {"número fora do alcance antes", "[1e400, " + fundo + "]", "JSON inválido: número fora do alcance"},
        {"texto sem fim com colchetes", "[\"abc" + fundo, "JSON inválido na posição 86"},
    };
    for (const Caso& c : casos) {
        try {
            const auto valor = loja::analisar_json(c.texto);
            (void)valor;
            EXPECT_EQ(c.erro, nullptr) << c.nome << ": aceito";
        } catch (const loja::ErroLoja& e) {
            // EXPECT_STREQ treats a null pointer as different from every text; the replacement
            // text makes the failure message say that acceptance was expected.
            EXPECT_STREQ(e.what(), c.erro ? c.erro : "(aceito)") << c.nome;
        }
    }
}

// A deep record built in memory is refused by the save (at once, without writing hundreds of
// megabytes of indentation), and the store keeps its previous content.
TEST(Loja, RegistroProfundoNaoEGravado) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    const auto arquivo = tmp / "empresas.enc";
    loja::gravar_empresas(arquivo, chave, exemplo(), tmp / "backups_auto");
    const std::string antes = teste::ler_arquivo(arquivo);

    ListaEmpresas lista = exemplo();
    // Ten thousand levels with an indentation that grows at each one would give a huge text, so
    // the depth must be checked before writing.
    lista.push_back(registro_aninhado(10000));
    EXPECT_THROW(loja::serializar(lista), loja::ErroLoja);
    EXPECT_THROW(loja::gravar_empresas(arquivo, chave, lista, tmp / "backups_auto"), loja::ErroLoja);
    EXPECT_EQ(teste::ler_arquivo(arquivo), antes);

    ListaEmpresas rasa = exemplo();
    // At the greatest allowed depth, list and record included, the text must still equal what the
    // library writes for the whole array.
    rasa.push_back(registro_aninhado(loja::PROFUNDIDADE_MAXIMA_JSON - 2));
    EXPECT_EQ(loja::serializar(rasa), [&] {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (const auto& e : rasa) arr.push_back(e);
        return arr.dump(4);
    }()) << "o texto por registro é o mesmo que o da lista inteira";
}

// What the start-up warning is told: an unreadable store (not an empty one, not a missing one).
TEST(Loja, CargaDizPorQueALojaEIlegivel) {
    teste::PastaTemporaria tmp;
    const std::string chave = fernet::gerar_chave();
    const auto arquivo = tmp / "empresas.enc";
    struct Caso {
        const char* nome;
        std::string bytes;
        bool ilegivel;
        // A piece of the reason to look for. The empty string is found in every text, so it
        // demands nothing for readable stores.
        const char* no_motivo;
    };
    // An empty file does not count as unreadable, although FalhasDeCargaDaoListaVazia shows that
    // loading it prints an error line.
    const std::vector<Caso> casos = {
        {"outra chave", fernet::criptografar(fernet::gerar_chave(), "[]"), true, "chave"},
        {"objeto", fernet::criptografar(chave, R"({"nome": "x", "senha": "segredo123"})"), true, "objeto JSON"},
        {"número", fernet::criptografar(chave, "42"), true, "lista"},
        {"JSON quebrado", fernet::criptografar(chave, R"([{"senha": "segredo123")"), true, "JSON"},
        {"número fora do alcance", fernet::criptografar(chave, R"([{"senha": "segredo123", "n": 1e400}])"), true, "JSON"},
        {"vazio", "", false, ""},
        {"lista", fernet::criptografar(chave, "[]"), false, ""},
    };
    for (const auto& c : casos) {
        teste::escrever_arquivo(arquivo, c.bytes);
        loja::CargaLoja carga;
        capturar_saida([&] { carga = loja::ler_loja(arquivo, chave); });
        EXPECT_EQ(carga.ilegivel, c.ilegivel) << c.nome;
        EXPECT_TRUE(carga.lista.empty()) << c.nome;
        EXPECT_NE(carga.motivo.find(c.no_motivo), std::string::npos) << c.nome << ": " << carga.motivo;
        // The reason is shown to the user, so it must not repeat the passwords put into the broken
        // stores.
        EXPECT_EQ(carga.motivo.find("segredo123"), std::string::npos) << c.nome;
    }
    EXPECT_FALSE(loja::ler_loja(tmp / "ausente.enc", chave).ilegivel);

    const std::string aviso = loja::texto_aviso_loja_ilegivel(arquivo, tmp / "backups_auto", "o motivo");
    EXPECT_NE(aviso.find(arbenta::caminho_exibido(arquivo)), std::string::npos);
    EXPECT_NE(aviso.find("o motivo"), std::string::npos);
    EXPECT_NE(aviso.find(arbenta::caminho_exibido(tmp / "backups_auto")), std::string::npos);
    EXPECT_NE(aviso.find("empresas_ilegivel_"), std::string::npos);
}

#ifndef _WIN32
// A disk that fills during a copy: the copy fails and nothing is left under its name or under a
// temporary one; a copy of the same name made earlier stays as it was.
TEST(Loja, CopiaEmDiscoCheioNaoDeixaNada) {
    teste::PastaTemporaria tmp;
    const auto loja_arq = tmp / "empresas.enc";
    const auto pasta = tmp / "backups_auto";
    // The store has 64 KiB and the limit below is 4096 bytes, so a copy fails after it has begun.
    teste::escrever_arquivo(loja_arq, std::string(64 * 1024, 't'));
    fs::create_directories(pasta);
    teste::escrever_arquivo(pasta / "empresas_backup_20200101_000000.json", "anterior");

    // A failed automatic copy comes back as an empty result, not as an exception; copiar_arquivo
    // further down throws ErroLoja instead.
    EXPECT_EQ(teste::executar_com_limite_de_arquivo(4096, [&] { return loja::criar_backup_automatico(loja_arq, pasta) ? 1 : 0; }), 0);
    EXPECT_EQ(teste::nomes_na_pasta(pasta), (std::vector<std::string>{"empresas_backup_20200101_000000.json"}));

    const auto destino = pasta / "empresas_backup_20200101_000000.json";
    EXPECT_EQ(teste::executar_com_limite_de_arquivo(4096, [&] {
                  try {
                      loja::copiar_arquivo(loja_arq, destino, true);
                      return 1;
                  } catch (const loja::ErroLoja&) {
                      return 0;
                  }
              }),
              0);
    EXPECT_EQ(teste::ler_arquivo(destino), "anterior");
    // A count of one also rules out a temporary file left beside the earlier copy.
    EXPECT_EQ(teste::nomes_na_pasta(pasta).size(), 1u);

    // With room enough the same copy goes through, replacing the earlier file.
    loja::copiar_arquivo(loja_arq, destino, true);
    EXPECT_EQ(teste::ler_arquivo(destino), teste::ler_arquivo(loja_arq));
    EXPECT_EQ(teste::nomes_na_pasta(pasta).size(), 1u);
}
#endif

#ifdef __linux__
// A save on a disk that fills up says so in Portuguese, and the store and its folder stay as they
// were (no temporary file left); a store's permissions are kept by a save.
TEST(Loja, GravacaoEmDiscoCheioDizQueODiscoEstaCheio) {
    teste::PastaTemporaria disco;
    const std::string chave = fernet::gerar_chave();
    ListaEmpresas grande;
    // The small list has to fit on the 64 KiB disk and these 2000 records must not, so that the
    // last save is the one that fails.
    for (int i = 0; i < 2000; ++i) {
        grande.push_back(nova_empresa("Empresa de teste número " + std::to_string(i), "12.345.678/0001-90", "123", "u", "s"));
    }
    // The steps tell their outcome by number: 5 means changed permissions, 2 a large save that
    // went through, 1 another message, 3 a changed store, 4 other files in the folder and 0
    // success.
    const int r = teste::executar_em_disco_cheio(disco.caminho(), 64 * 1024, [&] {
        const fs::path arquivo = disco / "empresas.enc";
        loja::gravar_empresas(arquivo, chave, exemplo(), disco / "backups_auto");
        fs::permissions(arquivo, fs::perms::owner_read | fs::perms::owner_write);
        // The second save replaces a file whose permissions were narrowed, so it must carry them
        // over to the new content.
        loja::gravar_empresas(arquivo, chave, exemplo(), disco / "backups_auto");
        if ((fs::status(arquivo).permissions() & fs::perms::all) != (fs::perms::owner_read | fs::perms::owner_write)) {
            return 5;
        }
        const std::string antes = teste::ler_arquivo(arquivo);
        try {
            loja::gravar_empresas(arquivo, chave, grande, disco / "backups_auto");
            return 2;
        } catch (const loja::ErroLoja& e) {
            std::cerr << "motivo: " << e.what() << "\n";
            if (std::string(e.what()).find("o disco está cheio") == std::string::npos) return 1;
        }
        if (teste::ler_arquivo(arquivo) != antes) return 3;
        // The exact list also excludes a backups_auto folder: replacing a readable store must not
        // leave one here.
        if (teste::nomes_na_pasta(disco.caminho()) != std::vector<std::string>{"empresas.enc"}) return 4;
        return 0;
    });
    // Without the right to mount a small disk the steps prove nothing, so the test is skipped
    // instead of failing.
    if (r == teste::SEM_DISCO_PROPRIO) GTEST_SKIP() << "sem permissão para montar um disco de teste";
    EXPECT_EQ(r, 0);
}
#endif
