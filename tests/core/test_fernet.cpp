#include "core/fernet.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>

using namespace arbenta;

namespace {
const std::string CHAVE_PUBLICA = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
const std::string TOKEN_PUBLICO =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";

std::array<unsigned char, 16> iv_sequencial() {
    std::array<unsigned char, 16> iv{};
    for (unsigned char i = 0; i < 16; ++i) iv[i] = i;
    return iv;
}
}  // namespace

TEST(Fernet, VetorPublico) {
    EXPECT_EQ(fernet::criptografar(CHAVE_PUBLICA, "hello", 499162800, iv_sequencial()), TOKEN_PUBLICO);
    EXPECT_EQ(fernet::descriptografar(CHAVE_PUBLICA, TOKEN_PUBLICO), "hello");
    // Ignores the token's age and ASCII white space.
    EXPECT_EQ(fernet::descriptografar(CHAVE_PUBLICA, " " + TOKEN_PUBLICO.substr(0, 20) + "\r\n" + TOKEN_PUBLICO.substr(20) + "\n"), "hello");
}

TEST(Fernet, TokensInvalidosFalham) {
    const std::string chave = fernet::gerar_chave();
    const std::string token = fernet::criptografar(chave, "dados do cadastro");
    std::string alterado = token;
    alterado[30] = alterado[30] == 'A' ? 'B' : 'A';
    const std::vector<std::string> ruins = {alterado, token.substr(0, token.size() - 8), "", "gAAAA", "não é base64!"};
    for (const auto& t : ruins) EXPECT_THROW(fernet::descriptografar(chave, t), fernet::ErroFernet) << t;
    EXPECT_THROW(fernet::descriptografar(fernet::gerar_chave(), token), fernet::ErroFernet);
    EXPECT_EQ(fernet::descriptografar(chave, token), "dados do cadastro");
}

// URL-safe Base64 both ways, every length of the last group; "=" only where it fills the last
// group, and nothing outside the alphabet.
TEST(Fernet, Base64UrlTabela) {
    const std::pair<std::string, std::string> pares[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"}, {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& [bytes, texto] : pares) {
        EXPECT_EQ(fernet::base64url_codificar(bytes), texto) << texto;
        EXPECT_EQ(fernet::base64url_decodificar(texto), bytes) << texto;
    }
    for (const char* ruim : {"Zg=", "Z===", "====", "Zg=a", "Z=g=", "Zm9v=g==", "Zm9+", "Zm9/", "Zm9v\n", "Zm 9"}) {
        EXPECT_THROW(fernet::base64url_decodificar(ruim), fernet::ErroFernet) << ruim;
    }
    // Megabytes both ways, every byte value.
    std::string grande(3 * 1000003 + 2, '\0');
    for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>((i * 131) ^ (i >> 9));
    EXPECT_TRUE(fernet::base64url_decodificar(fernet::base64url_codificar(grande)) == grande);
}

TEST(Fernet, ChavesValidas) {
    EXPECT_TRUE(fernet::chave_valida(CHAVE_PUBLICA));
    EXPECT_TRUE(fernet::chave_valida(fernet::gerar_chave()));
    EXPECT_NE(fernet::gerar_chave(), fernet::gerar_chave());
    for (const std::string& ruim : {std::string(), std::string("curta"), std::string(44, '*'),
                                    CHAVE_PUBLICA.substr(0, 43) + "+"}) {
        EXPECT_FALSE(fernet::chave_valida(ruim)) << ruim;
    }
}

// Interoperability with the Python reference implementation, when it is installed.
TEST(Fernet, InteroperaComPython) {
    const std::string python = teste::python_com_cryptography();
    if (python.empty()) GTEST_SKIP() << "python3-cryptography ausente";

    const std::string chave = fernet::gerar_chave();
    const std::string texto = "Água, ação e \"aspas\"";
    // Python encrypts, we decrypt.
    auto r = teste::executar(python, {"-c",
                                         "import sys;from cryptography.fernet import Fernet;"
                                         "k=sys.stdin.buffer.readline().strip();"
                                         "sys.stdout.write(Fernet(k).encrypt(sys.stdin.buffer.read()).decode())"},
                             chave + "\n" + texto);
    ASSERT_EQ(r.codigo, 0);
    EXPECT_EQ(fernet::descriptografar(chave, r.saida), texto);
    // We encrypt, Python decrypts.
    auto r2 = teste::executar(python, {"-c",
                                          "import sys;from cryptography.fernet import Fernet;"
                                          "k=sys.stdin.buffer.readline().strip();"
                                          "sys.stdout.buffer.write(Fernet(k).decrypt(sys.stdin.buffer.readline().strip()))"},
                              chave + "\n" + fernet::criptografar(chave, texto) + "\n");
    ASSERT_EQ(r2.codigo, 0);
    EXPECT_EQ(r2.saida, texto);
}
