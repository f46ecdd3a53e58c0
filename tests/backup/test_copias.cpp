#include "core/backup/copias.h"
#include "core/fernet.h"
#include "core/loja.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

using namespace arbenta;
using namespace arbenta::backup;
namespace fs = std::filesystem;
namespace ch = std::chrono;

namespace {

// Returns what f prints and keeps it out of the test log. GoogleTest allows one stdout capture at
// a time, so f must not start its own.
std::string silencioso(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A local date and time as a file time.
fs::file_time_type tempo_local(int ano, int mes, int dia, int hora, int minuto, int segundo) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: 10 June 2026 is stored as year 126, month
    // 5, day 10.
    tm.tm_year = ano - 1900;
    tm.tm_mon = mes - 1;
    tm.tm_mday = dia;
    tm.tm_hour = hora;
    tm.tm_min = minuto;
    tm.tm_sec = segundo;
    // With -1, mktime works out whether daylight saving applies on that date; the 0 left by the
    // initialiser would claim that it does not and could shift the result by an hour.
    tm.tm_isdst = -1;
    const auto sistema = ch::system_clock::from_time_t(std::mktime(&tm));
    // The file clock may have another epoch than the system clock, so the value has to be
    // converted before last_write_time can take it.
    return ch::file_clock::from_sys(sistema);
}

// Members are initialised in declaration order, so tmp must stay first: both paths are built from
// it.
struct Pastas {
    teste::PastaTemporaria tmp;
    fs::path loja = tmp / "Config/empresas.enc";
    fs::path backups = tmp / "Backups";
    std::string chave = fernet::gerar_chave();

    Pastas() {
        fs::create_directories(loja.parent_path());
        fs::create_directories(backups);
    }
    // Stores the list as restaurar_copia expects to find it, serialised and then encrypted under
    // chave.
    void gravar_loja(const ListaEmpresas& lista) {
        loja::gravar_atomico(loja, fernet::criptografar(chave, loja::serializar(lista)));
    }
    // A copy file with a given content and age (minutes before a fixed day).
    fs::path copia(const std::string& nome, int minutos_atras, const std::string& bytes = "x") {
        const fs::path p = backups / nome;
        teste::escrever_arquivo(p, bytes);
        // Set after the write, because writing the file would replace the time. A larger
        // minutos_atras means an older copy: 30 gives 11:30 on the fixed day.
        fs::last_write_time(p, tempo_local(2026, 6, 1, 12, 0, 0) - ch::minutes(minutos_atras));
        return p;
    }
    // One copy of each kind and three files that are not copies.
    void povoar_mista() {
        // The ages put b first (10), then c (20), then a (30). That is neither the order of
        // creation nor that of the names, so a listing sorted by anything but time fails.
        copia("backup_auto_a.json", 30);
        copia("backup_b.json", 10);
        copia("backup_antes_restauracao_c.json", 20);
        // These three have age 0, newer than the real copies, so one that slipped through the
        // filter would head the list. The first and third have the wrong prefix, the second the
        // wrong extension.
        copia("empresas_backup_x.json", 0);
        copia("backup_y.txt", 0);
        copia("notas.json", 0);
    }
    // Keeps the order given by listar_copias, so comparing the result checks the order as well as
    // the set of names.
    std::vector<std::string> nomes() const {
        std::vector<std::string> r;
        for (const auto& c : listar_copias(backups)) r.push_back(c.nome);
        return r;
    }
};

}  // namespace

TEST(Copias, NomesPorTipo) {
    EXPECT_EQ(nome_copia(TipoCopia::Manual, "20260610_120000"), "backup_20260610_120000.json");
    EXPECT_EQ(nome_copia(TipoCopia::Agendada, "20260610_120000"), "backup_auto_20260610_120000.json");
    EXPECT_EQ(nome_copia(TipoCopia::Seguranca, "20260610_120000"), "backup_antes_restauracao_20260610_120000.json");
}

TEST(Copias, MesmoSegundoSubstituiETempoEAgora) {
    Pastas p;
    p.gravar_loja({nova_empresa("Primeira", "", "", "u", "s")});
    // The store is made five days old so that a copy which inherited its source's write time would
    // fail the one-minute check at the end.
    fs::last_write_time(p.loja, fs::file_time_type::clock::now() - ch::hours(24 * 5));
    criar_copia(p.loja, p.backups, TipoCopia::Manual, "20260610_120000");
    p.gravar_loja({nova_empresa("Segunda", "", "", "u", "s")});
    // Same kind and same stamp give the same file name, so this call replaces the first copy: one
    // name is listed and its bytes are those of the second store.
    const fs::path copia = criar_copia(p.loja, p.backups, TipoCopia::Manual, "20260610_120000");

    EXPECT_EQ(p.nomes(), (std::vector<std::string>{"backup_20260610_120000.json"}));
    EXPECT_EQ(teste::ler_arquivo(copia), teste::ler_arquivo(p.loja));
    const auto idade = fs::file_time_type::clock::now() - fs::last_write_time(copia);
    EXPECT_LT(idade, ch::minutes(1));
}

TEST(Copias, ListaSoCopiasDaMaisNovaParaAMaisAntiga) {
    Pastas p;
    p.povoar_mista();
    EXPECT_EQ(p.nomes(), (std::vector<std::string>{"backup_b.json", "backup_antes_restauracao_c.json",
                                                   "backup_auto_a.json"}));
    // A missing folder is listed as empty instead of raising an error.
    EXPECT_TRUE(listar_copias(p.tmp / "nao_existe").empty());
}

TEST(Copias, LerManterUltimos) {
    // Outer blanks and a single leading sign are accepted; any other leftover character makes the
    // whole text invalid. 0 and -2 still parse as numbers, and it is the pruning step that must
    // refuse to delete on them.
    const std::vector<std::pair<std::string, std::optional<long long>>> casos = {
        {"3", 3}, {" 10 ", 10}, {"+2", 2}, {"0", 0}, {"-2", -2},
        {"", std::nullopt}, {"   ", std::nullopt}, {"abc", std::nullopt}, {"3.5", std::nullopt},
        {"3 4", std::nullopt}, {"-", std::nullopt}, {"+-3", std::nullopt},
    };
    for (const auto& [texto, n] : casos) EXPECT_EQ(ler_qtd_manter(texto), n) << '"' << texto << '"';
}

TEST(Copias, RetencaoTresDeQuatro) {
    Pastas p;
    p.gravar_loja({});
    // Four planted copies and the new one make five. Keeping 3 removes two, those aged 30 and 40
    // minutes. The three kinds share one quota, so a safety copy or an automatic one counts like a
    // manual one.
    p.copia("backup_20260101_000000.json", 40);
    p.copia("backup_auto_20260102_000000.json", 30);
    p.copia("backup_antes_restauracao_20260103_000000.json", 20);
    p.copia("backup_20260104_000000.json", 10);
    criar_copia(p.loja, p.backups, TipoCopia::Manual, "20260610_120000");

    std::vector<std::string> log;
    const auto removidos =
        limpar_backups_antigos(p.backups, "3", [&](const std::string& linha) { log.push_back(linha); });
    // Removed names are returned from newer to older, 30 minutes before 40, and the log gets one
    // line for each in the same order.
    EXPECT_EQ(removidos, (std::vector<std::string>{"backup_auto_20260102_000000.json", "backup_20260101_000000.json"}));
    EXPECT_EQ(log, (std::vector<std::string>{"🗑️ Backup antigo removido: backup_auto_20260102_000000.json",
                                             "🗑️ Backup antigo removido: backup_20260101_000000.json"}));
    EXPECT_EQ(p.nomes(), (std::vector<std::string>{"backup_20260610_120000.json", "backup_20260104_000000.json",
                                                   "backup_antes_restauracao_20260103_000000.json"}));
    EXPECT_EQ(copias_para_restaurar(p.backups).front().nome, "backup_20260610_120000.json");
    const auto rotulo = texto_ultimo_backup(p.backups);
    ASSERT_TRUE(rotulo);
    // The new copy carries the time of the run, so the date in the label is not known here and
    // just the name is compared.
    EXPECT_NE(rotulo->find("(backup_20260610_120000.json)"), std::string::npos) << *rotulo;
}

TEST(Copias, RetencaoQueNaoApaga) {
    // The first two texts are not numbers; 0 and -2 are, but taken literally they would empty the
    // folder. In each case the four planted copies and the new one must remain, five in all.
    for (const std::string texto : {"", "abc", "0", "-2"}) {
        SCOPED_TRACE(texto);
        Pastas p;
        p.gravar_loja({});
        for (int i = 0; i < 4; ++i) p.copia("backup_2026010" + std::to_string(i) + "_000000.json", 10 * i);
        criar_copia(p.loja, p.backups, TipoCopia::Manual, "20260610_120000");
        std::vector<std::string> log;
        silencioso([&] { limpar_backups_antigos(p.backups, texto, [&](const std::string& l) { log.push_back(l); }); });
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(p.nomes().size(), 5u);
    }
}

TEST(Copias, RestauracaoOfereceAsVinteMaisNovas) {
    Pastas p;
    for (int i = 0; i < 25; ++i) {
        char nome[64];
        std::snprintf(nome, sizeof nome, "backup_202601%02d_000000.json", i + 1);
        p.copia(nome, 25 - i);  // the later the name, the newer
    }
    const auto oferecidas = copias_para_restaurar(p.backups);
    // Of 25 copies, numbered 01 to 25 from oldest to newest, the twenty newest are 25 down to 06;
    // 01 to 05 are left out.
    ASSERT_EQ(oferecidas.size(), 20u);
    EXPECT_EQ(oferecidas.front().nome, "backup_20260125_000000.json");
    EXPECT_EQ(oferecidas.back().nome, "backup_20260106_000000.json");
}

TEST(Copias, TamanhoEmKB) {
    // Bytes are divided by 1024 and shown with two decimals: 1570 gives 1.533, shown as 1.53, and
    // 10 gives 0.0098, shown as 0.01. Large sizes stay in KB.
    const std::vector<std::pair<std::uintmax_t, std::string>> casos = {
        {1536, "1.50 KB"}, {0, "0.00 KB"}, {1570, "1.53 KB"}, {10, "0.01 KB"}, {1024 * 1024, "1024.00 KB"}};
    for (const auto& [bytes, texto] : casos) EXPECT_EQ(formatar_tamanho_kb(bytes), texto);
}

TEST(Copias, LinhaDaRestauracaoERotulo) {
    Pastas p;
    EXPECT_EQ(texto_ultimo_backup(p.backups), "Nenhum backup realizado");
    // An existing folder without copies gives a text, while a missing folder gives no value, so a
    // caller can tell the two apart.
    EXPECT_FALSE(texto_ultimo_backup(p.tmp / "nao_existe"));

    const fs::path c = p.backups / "backup_20260610_123456.json";
    teste::escrever_arquivo(c, std::string(1536, 'x'));
    // Built from local time, so the expected 12:34:56 holds in whatever time zone the test runs.
    fs::last_write_time(c, tempo_local(2026, 6, 10, 12, 34, 56));
    const auto copias = listar_copias(p.backups);
    ASSERT_EQ(copias.size(), 1u);
    EXPECT_EQ(texto_item_restauracao(copias[0]), "backup_20260610_123456.json - 10/06/2026 12:34:56 - 1.50 KB");
    EXPECT_EQ(texto_ultimo_backup(p.backups), "Último backup: 10/06/2026 12:34:56 (backup_20260610_123456.json)");
}

TEST(Copias, RestaurarUmaCopiaBoa) {
    Pastas p;
    p.gravar_loja({nova_empresa("Atual", "", "", "u", "s")});
    const std::string atual = teste::ler_arquivo(p.loja);
    const std::string token_copia =
        fernet::criptografar(p.chave, loja::serializar({nova_empresa("Da Cópia", "1", "2", "u", "s")}));
    const fs::path escolhida = p.copia("backup_20260101_000000.json", 60, token_copia);

    const auto seguranca = restaurar_copia(escolhida, p.loja, p.backups, p.chave, "20260610_120000");
    ASSERT_TRUE(seguranca);
    EXPECT_EQ(seguranca->filename(), "backup_antes_restauracao_20260610_120000.json");
    // The safety copy must hold the store as it was before the restore, so it has to be taken
    // before the replacement.
    EXPECT_EQ(teste::ler_arquivo(*seguranca), atual);
    // Fernet uses a random IV, so encrypting the same list again would give other bytes. Equality
    // here shows that the token was copied over as it stood.
    EXPECT_EQ(teste::ler_arquivo(p.loja), token_copia);
    EXPECT_EQ(p.nomes().front(), "backup_antes_restauracao_20260610_120000.json");
    silencioso([&] {
        const auto lista = loja::carregar_empresas(p.loja, p.chave);
        // Inside a lambda a failed ASSERT leaves just the lambda, which is enough to protect
        // lista[0] below.
        ASSERT_EQ(lista.size(), 1u);
        EXPECT_EQ(campo(lista[0], "nome"), "Da Cópia");
    });
}

TEST(Copias, RestaurarSemLojaNaoFazCopiaDeSeguranca) {
    Pastas p;
    const std::string token = fernet::criptografar(p.chave, "[]");
    const fs::path escolhida = p.copia("backup_a.json", 5, token);
    // Pastas creates the store's folder but no store file. With nothing to save, no safety copy is
    // returned or left in the folder, and the chosen copy becomes the store.
    EXPECT_FALSE(restaurar_copia(escolhida, p.loja, p.backups, p.chave, "20260610_120000"));
    EXPECT_EQ(teste::ler_arquivo(p.loja), token);
    EXPECT_EQ(p.nomes(), (std::vector<std::string>{"backup_a.json"}));
}

TEST(Copias, RestaurarArquivoQueNaoEhLojaRecusa) {
    struct Caso {
        std::string nome;
        // A function and not a string, because each case has its own Pastas and the content must
        // be encrypted with the key created there.
        std::function<std::string(const std::string& chave)> bytes;
    };
    const std::vector<Caso> casos = {
        {"JSON puro", [](const std::string&) { return std::string("[{\"nome\": \"X\"}]"); }},
        {"vazio", [](const std::string&) { return std::string(); }},
        {"outra chave", [](const std::string&) { return fernet::criptografar(fernet::gerar_chave(), "[]"); }},
        {"objeto, não lista", [](const std::string& k) { return fernet::criptografar(k, "{\"nome\": \"X\"}"); }},
        {"60.000 níveis aninhados",
         [](const std::string& k) { return fernet::criptografar(k, std::string(60000, '[') + std::string(60000, ']')); }},
        {"token alterado",
         [](const std::string& k) {
             std::string t = fernet::criptografar(k, "[]");
             // Swaps the middle character for one that is sure to differ: A becomes B, anything
             // else becomes A. The length stays the same, so the token is refused for its content.
             t[t.size() / 2] = t[t.size() / 2] == 'A' ? 'B' : 'A';
             return t;
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Pastas p;
        p.gravar_loja({nova_empresa("Atual", "", "", "u", "s")});
        const std::string antes = teste::ler_arquivo(p.loja);
        const fs::path escolhida = p.copia("backup_ruim.json", 5, c.bytes(p.chave));
        // The copy has to be validated before anything is written: after the exception the store
        // keeps its bytes and the folder holds no safety copy.
        EXPECT_THROW(restaurar_copia(escolhida, p.loja, p.backups, p.chave, "20260610_120000"), ErroCopiaInvalida);
        EXPECT_EQ(teste::ler_arquivo(p.loja), antes);
        EXPECT_EQ(p.nomes(), (std::vector<std::string>{"backup_ruim.json"}));
    }
}

TEST(Copias, ApagarTodasContaTodosOsTipos) {
    Pastas p;
    p.povoar_mista();
    EXPECT_EQ(apagar_todas_copias(p.backups), 3u);
    EXPECT_TRUE(p.nomes().empty());
    for (const char* outro : {"empresas_backup_x.json", "backup_y.txt", "notas.json"}) {
        EXPECT_TRUE(fs::exists(p.backups / outro)) << outro;
    }
    EXPECT_EQ(apagar_todas_copias(p.backups), 0u);
    EXPECT_EQ(texto_ultimo_backup(p.backups), "Nenhum backup realizado");
}

#ifndef _WIN32
// A disk that fills during the tab's copy or the restore's safety copy: the copy fails, nothing
// is left in the folder, and a failed safety copy stops the restore before the store is replaced.
TEST(Copias, DiscoCheioNaoDeixaCopiaParcial) {
    Pastas p;
    ListaEmpresas muitas;
    for (int i = 0; i < 300; ++i) muitas.push_back(nova_empresa("Empresa " + std::to_string(i), "", "", "u", "s"));
    p.gravar_loja(muitas);
    const std::string loja_antes = teste::ler_arquivo(p.loja);
    ASSERT_GT(loja_antes.size(), 8192u);

    EXPECT_EQ(teste::executar_com_limite_de_arquivo(8192, [&] {
                  try {
                      criar_copia(p.loja, p.backups, TipoCopia::Manual, "20260610_120000");
                      return 1;
                  } catch (const std::exception&) {
                      return 0;
                  }
              }),
              0);
    EXPECT_TRUE(teste::nomes_na_pasta(p.backups).empty());

    const fs::path escolhida = p.tmp / "escolhida.json";
    teste::escrever_arquivo(escolhida, fernet::criptografar(p.chave, "[]"));
    EXPECT_EQ(teste::executar_com_limite_de_arquivo(8192, [&] {
                  try {
                      restaurar_copia(escolhida, p.loja, p.backups, p.chave, "20260610_120000");
                      return 1;
                  } catch (const std::exception&) {
                      return 0;
                  }
              }),
              0);
    EXPECT_TRUE(teste::nomes_na_pasta(p.backups).empty());
    EXPECT_EQ(teste::ler_arquivo(p.loja), loja_antes);
}
#endif

#ifdef __linux__
// A restore on a disk that fills up: its safety copy fits, the restored store does not. The
// reason says that the disk is full, and the store stays as it was.
TEST(Copias, RestauracaoEmDiscoCheioDizQueODiscoEstaCheio) {
    teste::PastaTemporaria fora;  // the chosen backup, on the ordinary disk
    const std::string chave = fernet::gerar_chave();
    ListaEmpresas muitas;
    for (int i = 0; i < 2000; ++i) muitas.push_back(nova_empresa("Empresa " + std::to_string(i), "", "", "u", "s"));
    const fs::path escolhida = fora / "backup_20260101_000000.json";
    teste::escrever_arquivo(escolhida, fernet::criptografar(chave, loja::serializar(muitas)));
    ASSERT_GT(fs::file_size(escolhida), 100u * 1024u);

    teste::PastaTemporaria disco;
    const int r = teste::executar_em_disco_cheio(disco.caminho(), 64 * 1024, [&] {
        const fs::path loja_arq = disco / "empresas.enc";
        const fs::path backups = disco / "Backups";
        fs::create_directories(backups);
        loja::gravar_atomico(loja_arq, fernet::criptografar(chave, "[]"));
        const std::string antes = teste::ler_arquivo(loja_arq);
        try {
            restaurar_copia(escolhida, loja_arq, backups, chave, "20260610_120000");
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "motivo: " << e.what() << "\n";
            if (std::string(e.what()).find("o disco está cheio") == std::string::npos) return 1;
        }
        if (teste::ler_arquivo(loja_arq) != antes) return 3;
        if (teste::nomes_na_pasta(disco.caminho()) != std::vector<std::string>{"Backups", "empresas.enc"}) return 4;
        return 0;
    });
    if (r == teste::SEM_DISCO_PROPRIO) GTEST_SKIP() << "sem permissão para montar um disco de teste";
    EXPECT_EQ(r, 0);
}
#endif
