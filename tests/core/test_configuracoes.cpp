#include "core/configuracoes.h"
#include "core/fernet.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>

using namespace arbenta;

TEST(Configuracoes, ChaveNovaGravadaSoParaOUsuario) {
    teste::PastaTemporaria tmp;
    const auto ini = tmp / "Config" / "arbenta.ini";
    const Configuracoes c = carregar_configuracoes(ini);
    EXPECT_TRUE(c.chave_loja_gerada);
    EXPECT_TRUE(c.chave_loja_valida);
    EXPECT_TRUE(fernet::chave_valida(c.chave_loja));
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(ini).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    const Configuracoes de_novo = carregar_configuracoes(ini);
    EXPECT_FALSE(de_novo.chave_loja_gerada);
    EXPECT_EQ(de_novo.chave_loja, c.chave_loja);
    EXPECT_EQ(de_novo.host(HOST_NFE), "nfe.sefaz.ba.gov.br");
#ifdef _WIN32
    EXPECT_EQ(c.legado_raiz, std::filesystem::path("C:/Arbenta_SEFAZ"));
#else
    EXPECT_TRUE(c.legado_raiz.is_absolute());
    EXPECT_EQ(c.legado_raiz.filename(), "Arbenta_SEFAZ");
#endif
}

TEST(Configuracoes, ValoresLidosEHostsValidados) {
    teste::PastaTemporaria tmp;
    const auto ini = tmp / "arbenta.ini";
    // One file mixes good and bad values: a key that is not a key, one usable host, a host given
    // as a full address, a host with "@", and no key_material_2 at all.
    teste::escrever_arquivo(ini,
                            "[store]\nkey=nao-e-chave\n[legacy]\nroot=/srv/antigo\nkey_material_1=abc\n"
                            "[support]\nemail=suporte@exemplo.com.br\nphone=(71) 3000-0000\n"
                            "[hosts]\nnfe=127.0.0.1:8123\nefiscalizacao=https://mau.exemplo/x\nservicos=a@b\n"
                            "[browser]\nchrome=/opt/chrome\n");
    const Configuracoes c = carregar_configuracoes(ini);
    // An invalid key is neither accepted nor replaced. Both flags are false and the text the user
    // wrote stays in the file.
    EXPECT_FALSE(c.chave_loja_valida);
    EXPECT_FALSE(c.chave_loja_gerada);
    EXPECT_EQ(teste::ler_arquivo(ini).find("nao-e-chave") != std::string::npos, true) << "arquivo intacto";
    EXPECT_EQ(c.legado_raiz, std::filesystem::path("/srv/antigo"));
    EXPECT_EQ(c.legado_material_1, "abc");
    EXPECT_EQ(c.legado_material_2, "");
    EXPECT_EQ(c.suporte_email, "suporte@exemplo.com.br");
    EXPECT_EQ(c.suporte_telefone, "(71) 3000-0000");
    EXPECT_EQ(c.host(HOST_NFE), "127.0.0.1:8123");
    // A refused host falls back to its built-in name, so a bad value cannot send requests
    // elsewhere. The two refused here account for the two entries in avisos.
    EXPECT_EQ(c.host(HOST_EFISCALIZACAO), "efiscalizacao.sefaz.ba.gov.br");
    EXPECT_EQ(c.host(HOST_SERVICOS), "servicos.sefaz.ba.gov.br");
    EXPECT_EQ(c.avisos.size(), 2u);
    EXPECT_EQ(c.navegador_chrome, "/opt/chrome");
}

TEST(Configuracoes, HostsEUrls) {
    struct Caso {
        const char* host;
        bool valido;
    } casos[] = {{"nfe.sefaz.ba.gov.br", true}, {"127.0.0.1:8080", true}, {"[::1]:9000", true}, {"localhost", true},
                 {"", false}, {"http://x", false}, {"x/y", false}, {"a@b", false}, {"a b", false},
                 {"x:", false}, {"x:99999", false}, {"x?y", false}, {"[::1", false}};
    // A host is a name or address with an optional port. A scheme, path, query, user part or blank
    // makes it invalid, and so do an empty port, a port above 65535 such as 99999, and an IPv6
    // bracket left open.
    for (const auto& c : casos) EXPECT_EQ(host_valido(c.host), c.valido) << c.host;
    EXPECT_EQ(montar_url("nfe.sefaz.ba.gov.br", "/a"), "https://nfe.sefaz.ba.gov.br/a");
    // Loopback addresses get http and the rest https. Letter case is ignored for that choice but
    // kept in the result, as LocalHost shows.
    EXPECT_EQ(montar_url("127.0.0.1:8080", "/a"), "http://127.0.0.1:8080/a");
    EXPECT_EQ(montar_url("LocalHost:1", "/a"), "http://LocalHost:1/a");
    EXPECT_EQ(montar_url("[::1]:2", "/a"), "http://[::1]:2/a");
    EXPECT_EQ(montar_url("127.0.0.1.exemplo.com", "/a"), "https://127.0.0.1.exemplo.com/a");
}

// Whether a page's address is on a portal's host, as montar_url would have built it: the only
// pages that receive a portal's credentials.
TEST(Configuracoes, EnderecoNoHost) {
    struct Caso {
        const char* url;
        const char* host;
        bool no_host;
    } casos[] = {
        {"https://nfe.sefaz.ba.gov.br/servicos/NFENC/SSL/ASLibrary/Login?ReturnUrl=%2f", "nfe.sefaz.ba.gov.br", true},
        {"HTTPS://NFE.Sefaz.BA.gov.br", "nfe.sefaz.ba.gov.br", true},
        {"https://nfe.sefaz.ba.gov.br:443/x", "nfe.sefaz.ba.gov.br", true},
        {"https://nfe.sefaz.ba.gov.br#x", "nfe.sefaz.ba.gov.br", true},
        {"http://127.0.0.1:8765/Login", "127.0.0.1:8765", true},
        {"http://[::1]:9/a", "[::1]:9", true},
        {"http://nfe.sefaz.ba.gov.br/Login", "nfe.sefaz.ba.gov.br", false},   // https expected
        {"https://127.0.0.1:8765/Login", "127.0.0.1:8765", false},           // http for loopback
        {"https://nfe.sefaz.ba.gov.br.exemplo.com/", "nfe.sefaz.ba.gov.br", false},
        {"https://nfe.sefaz.ba.gov.br@exemplo.com/", "nfe.sefaz.ba.gov.br", false},
        {"https://usuario@nfe.sefaz.ba.gov.br/", "nfe.sefaz.ba.gov.br", false},
        {"https://nfe.sefaz.ba.gov.br:8443/", "nfe.sefaz.ba.gov.br", false},
        {"http://127.0.0.1:8766/", "127.0.0.1:8765", false},
        {"http://localhost:8765/", "127.0.0.1:8765", false},
        {"https://exemplo.com/?nfe.sefaz.ba.gov.br", "nfe.sefaz.ba.gov.br", false},
        {"https://nfe.sefaz.ba.gov.br\\@exemplo.com/", "nfe.sefaz.ba.gov.br", true},  // browsers read "\" as "/"
        {"data:text/html,https://nfe.sefaz.ba.gov.br", "nfe.sefaz.ba.gov.br", false},
        {"https://nfe.sefaz.ba.gov.br/", "", false},
        {"", "nfe.sefaz.ba.gov.br", false},
    };
    for (const auto& c : casos) EXPECT_EQ(endereco_no_host(c.url, c.host), c.no_host) << c.url << " " << c.host;
}

// An unquoted value with commas is read by QSettings as a list; it must still reach the program
// as the text the user wrote, not as nothing.
TEST(Configuracoes, ValorComVirgulasChegaComoTexto) {
    teste::PastaTemporaria tmp;
    const auto ini = tmp / "arbenta.ini";
    // Three values have bare commas and one is quoted. Both forms must give the same kind of text,
    // with the blank after the comma kept and the quotes gone.
    teste::escrever_arquivo(ini,
                            "[support]\nemail=a@exemplo.com.br, b@exemplo.com.br\n"
                            "phone=(71) 3333-4444, (71) 9999-0000\n"
                            "[legacy]\nkey_material_1=chave, antiga\nkey_material_2=\"entre, aspas\"\n");
    const Configuracoes c = carregar_configuracoes(ini);
    EXPECT_EQ(c.suporte_email, "a@exemplo.com.br, b@exemplo.com.br");
    EXPECT_EQ(c.suporte_telefone, "(71) 3333-4444, (71) 9999-0000");
    EXPECT_EQ(c.legado_material_1, "chave, antiga");
    EXPECT_EQ(c.legado_material_2, "entre, aspas");
}

// The fresh key goes in as one line under [store]; comments, other sections, Latin-1 bytes and
// line endings stay byte for byte, and the file stays readable by the user only.
TEST(Configuracoes, ChaveNovaEntraSemMudarORestoDoArquivo) {
    struct Caso {
        const char* nome;
        std::string antes;
        // The file after, with K for the key.
        std::string depois;
    };
    // The literal is split after \xF5 because a hex escape takes in every hex digit that follows,
    // and the "e" of the next letters is one.
    const std::string latin1 = "; configura\xE7\xF5" "es da instala\xE7\xE3o\n[support]\nemail=jo\xE3o@exemplo.com.br\n";
    // With a [store] section present the key goes right below its header, even when the header has
    // blanks inside. Without one, the section is added at the end, after a line break if the last
    // line lacks it. New lines use the ending the file already has, and a byte-order mark does not
    // hide a header on the first line.
    const std::vector<Caso> casos = {
        {"sem [store]", latin1, latin1 + "[store]\nkey=K\n"},
        {"sem quebra no fim", "# nota\n[hosts]\nnfe=127.0.0.1:8080", "# nota\n[hosts]\nnfe=127.0.0.1:8080\n[store]\nkey=K\n"},
        {"[store] sem chave", "[store]\n; a chave vem aqui\n[hosts]\nnfe=x\n", "[store]\nkey=K\n; a chave vem aqui\n[hosts]\nnfe=x\n"},
        {"[store] na última linha", "[hosts]\nnfe=x\n  [ store ]  ", "[hosts]\nnfe=x\n  [ store ]  \nkey=K\n"},
        {"CRLF", "[support]\r\nphone=1\r\n", "[support]\r\nphone=1\r\n[store]\r\nkey=K\r\n"},
        {"BOM", "\xEF\xBB\xBF[store]\n", "\xEF\xBB\xBF[store]\nkey=K\n"},
        {"arquivo vazio", "", "[store]\nkey=K\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::PastaTemporaria tmp;
        const auto ini = tmp / "arbenta.ini";
        teste::escrever_arquivo(ini, c.antes);
        const Configuracoes lida = carregar_configuracoes(ini);
        // Without a generated key there is nothing to put in the expected text, so the case ends
        // here.
        ASSERT_TRUE(lida.chave_loja_gerada);
        std::string esperado = c.depois;
        // Adding 4 skips "key=", so only the placeholder K is replaced. In "[store]\nkey=K\n" the
        // match is at 8 and the K at 12.
        esperado.replace(esperado.find("key=K") + 4, 1, lida.chave_loja);
        EXPECT_EQ(teste::ler_arquivo(ini), esperado);
        // The inserted line must also be readable: a second load finds the same key instead of
        // generating another.
        EXPECT_EQ(carregar_configuracoes(ini).chave_loja, lida.chave_loja);
#ifndef _WIN32
        EXPECT_EQ(std::filesystem::status(ini).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
        EXPECT_EQ(teste::nomes_na_pasta(tmp.caminho()), (std::vector<std::string>{"arbenta.ini"})) << "nada temporário";
    }
}

// A malformed header stops with a message naming its line; nothing is written.
TEST(Configuracoes, LinhaMalformadaNomeadaSemGravar) {
    teste::PastaTemporaria tmp;
    const auto ini = tmp / "arbenta.ini";
    // The third line lacks its closing bracket. The file also has no store key, so a load that
    // carried on would have generated one and written it, which the comparison of the bytes at the
    // end would show.
    const std::string antes = "[support]\nemail=a@b.c\n[hosts\nnfe=x\n";
    teste::escrever_arquivo(ini, antes);
    try {
        carregar_configuracoes(ini);
        ADD_FAILURE() << "devia recusar";
    } catch (const ErroConfiguracoes& e) {
        const std::string texto = e.what();
        EXPECT_NE(texto.find("linha 3"), std::string::npos) << texto;
        EXPECT_NE(texto.find("[hosts"), std::string::npos) << texto;
    }
    EXPECT_EQ(teste::ler_arquivo(ini), antes);
    EXPECT_EQ(teste::nomes_na_pasta(tmp.caminho()), (std::vector<std::string>{"arbenta.ini"}));
}
