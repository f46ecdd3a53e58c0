/*
 * Checks Fernet encryption, its URL-safe Base64 and its key checks against a fixed vector, the
 * Python library and tokens signed by hand. Most tests encrypt with a fresh key, damage the token
 * or its key and expect ErroFernet, then decrypt the untouched token to show that the damage
 * caused the failure. Large tokens go through the same calls with and without a task pool, and
 * both ways must agree. The hand-made tokens carry a valid signature, so they get past that check
 * and reach the one on the fill.
 */
#include "core/fernet.h"
#include "core/tarefas.h"

#include "utilitarios_teste.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

using namespace arbenta;

namespace {
// Key, token, time and IV form one set: changing one of them makes VetorPublico fail.
const std::string CHAVE_PUBLICA = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
const std::string TOKEN_PUBLICO =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";

// Gives the bytes 0, 1, ... 15. An IV known beforehand makes the token repeatable, so it can be
// compared as text.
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
    // Swapping 'A' and 'B' always changes the character and keeps it in the alphabet. Character 30
    // falls within the IV, so the signature has to catch it, not the Base64 decoder.
    alterado[30] = alterado[30] == 'A' ? 'B' : 'A';
    // The shortened token is still well-formed Base64: 17 bytes of text give an 89-byte token of
    // 120 characters, and 112 of them decode to 84 bytes. The last 32 of those no longer are the
    // signature.
    const std::vector<std::string> ruins = {alterado, token.substr(0, token.size() - 8), "", "gAAAA", "não é base64!"};
    for (const auto& t : ruins) EXPECT_THROW(fernet::descriptografar(chave, t), fernet::ErroFernet) << t;
    EXPECT_THROW(fernet::descriptografar(fernet::gerar_chave(), token), fernet::ErroFernet);
    EXPECT_EQ(fernet::descriptografar(chave, token), "dados do cadastro");
}

// URL-safe Base64 both ways, every length of the last group; "=" only where it fills the last
// group, and nothing outside the alphabet.
TEST(Fernet, Base64UrlTabela) {
    // Three bytes become four characters. FB FF BF splits into the six-bit values 62, 63, 62, 63,
    // which are "-_-_" in this alphabet. The zero bytes need an explicit length, as a plain
    // literal would end at the first one.
    const std::pair<std::string, std::string> pares[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"}, {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& [bytes, texto] : pares) {
        EXPECT_EQ(fernet::base64url_codificar(bytes), texto) << texto;
        EXPECT_EQ(fernet::base64url_decodificar(texto), bytes) << texto;
    }
    // "+" and "/" belong to the standard alphabet, not to this one. The line break and the blank
    // are refused here, although descriptografar accepts them in a token.
    for (const char* ruim : {"Zg=", "Z===", "====", "Zg=a", "Z=g=", "Zm9v=g==", "Zm9+", "Zm9/", "Zm9v\n", "Zm 9"}) {
        EXPECT_THROW(fernet::base64url_decodificar(ruim), fernet::ErroFernet) << ruim;
    }
    // Megabytes both ways, every byte value.
    std::string grande(3 * 1000003 + 2, '\0');
    // 131 is odd, so 256 neighbouring positions run through all byte values, and the shifted part
    // changes the pattern every 512 bytes. The length leaves two bytes over after the groups of
    // three, so the text ends in "=".
    for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>((i * 131) ^ (i >> 9));
    // Comparing inside EXPECT_TRUE keeps megabytes of binary data out of a failure message.
    EXPECT_TRUE(fernet::base64url_decodificar(fernet::base64url_codificar(grande)) == grande);
}

TEST(Fernet, ChavesValidas) {
    EXPECT_TRUE(fernet::chave_valida(CHAVE_PUBLICA));
    EXPECT_TRUE(fernet::chave_valida(fernet::gerar_chave()));
    EXPECT_NE(fernet::gerar_chave(), fernet::gerar_chave());
    // The last two have the right length of 44 characters and fail on their characters alone.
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
    // Key and text travel through standard input, the key on the first line, so accents and quotes
    // need no shell quoting. The text has no final line break, because Python encrypts whatever
    // follows the key line.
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

namespace {

// A token made here, byte by byte, with the given plaintext blocks (already filled or not).
std::string token_feito_a_mao(const std::string& chave, const std::string& blocos) {
    // The decoded key is 32 bytes: the first 16 sign and the last 16 encrypt.
    const std::string k = fernet::base64url_decodificar(chave);
    unsigned char iv[16];
    for (unsigned char i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(i * 7);
    std::string cifrado(blocos.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(k.data() + 16), iv);
    // Without padding the caller's last bytes reach the decryption unchanged. In return, blocos
    // must be a multiple of 16 bytes long, and no final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cifrado.data()), &n,
                      reinterpret_cast<const unsigned char*>(blocos.data()), static_cast<int>(blocos.size()));
    EVP_CIPHER_CTX_free(ctx);
    // The order is version byte, eight bytes of time, IV, ciphertext. A zero time is accepted
    // because decryption ignores the age.
    std::string corpo = std::string(1, '\x80') + std::string(8, '\0') + std::string(reinterpret_cast<char*>(iv), 16) + cifrado;
    unsigned char mac[32];
    unsigned int tamanho = 0;
    // The signature covers all that precedes it, so it has to be computed last.
    HMAC(EVP_sha256(), k.data(), 16, reinterpret_cast<const unsigned char*>(corpo.data()), corpo.size(), mac, &tamanho);
    return fernet::base64url_codificar(corpo + std::string(reinterpret_cast<char*>(mac), 32));
}

}  // namespace

// A register of many companies is megabytes of token: decoded and decrypted in parts side by
// side, with every check of a small one (a change anywhere, a bad fill, a stray character).
TEST(Fernet, TokenGrandeComoUmPequeno) {
    const std::string chave = fernet::gerar_chave();
    std::string texto;
    for (int i = 0; texto.size() < (size_t{9} << 20) + 5; ++i) texto += "{\"nome\": \"Empresa " + std::to_string(i) + "\"},\n";
    const std::string token = fernet::criptografar(chave, texto);
    arbenta::PoolTarefas pool(5);
    EXPECT_TRUE(fernet::descriptografar(chave, token) == texto);
    EXPECT_TRUE(fernet::descriptografar(chave, token, &pool) == texto);
    // Offset 40 lies in the first ciphertext block. The last offset is about 36 bytes before the
    // end, just ahead of the 32-byte signature.
    for (const size_t onde : {size_t{40}, token.size() / 3, token.size() / 2 + 1, token.size() - 50}) {
        std::string alterado = token;
        alterado[onde] = alterado[onde] == 'A' ? 'B' : 'A';
        EXPECT_THROW(fernet::descriptografar(chave, alterado), fernet::ErroFernet) << onde;
        alterado = token;
        // '*' is outside the alphabet, so the decoder itself must refuse it, also when the bad
        // character falls in a part handled by the pool.
        alterado[onde] = '*';
        EXPECT_THROW(fernet::descriptografar(chave, alterado, &pool), fernet::ErroFernet) << onde;
        EXPECT_THROW(fernet::base64url_decodificar(alterado, &pool), fernet::ErroFernet) << onde;
    }
    // Signed, but not filled as PKCS7 says: refused, large or small.
    for (const size_t tamanho : {size_t{64}, size_t{5} << 20}) {
        std::string blocos(tamanho, 'x');
        blocos[tamanho - 2] = '\x02';
        blocos[tamanho - 1] = '\x03';  // "3" of fill, but the byte before is not 3
        EXPECT_THROW(fernet::descriptografar(chave, token_feito_a_mao(chave, blocos)), fernet::ErroFernet) << tamanho;
        // A last byte of 1 is a correct fill of one byte. The 2 before it is then data and stays
        // in the result.
        blocos[tamanho - 1] = '\x01';
        EXPECT_EQ(fernet::descriptografar(chave, token_feito_a_mao(chave, blocos)), blocos.substr(0, tamanho - 1)) << tamanho;
    }
}
