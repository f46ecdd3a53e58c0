/*
 * Seals text into Fernet tokens and opens them again, with the Base64 codec and key helpers that
 * both directions share. A 32-byte key is split into a signing half and a cipher half; sealing
 * encrypts, signs and encodes, and opening undoes this in reverse, checking the signature before
 * any decryption. Large texts and tokens are worked in ranges on a thread pool, the caller's or
 * one made for the call. The checks on a token share one message, which does not tell which of
 * them failed.
 */
#include "core/fernet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "core/tarefas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>
#include <memory>
#include <string_view>

namespace arbenta::fernet {

namespace {

constexpr char ALFABETO[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each byte's value in the alphabet, or 0x80 for a byte outside it (a store holds megabytes of
// Base64: one look-up a character).
constexpr std::array<unsigned char, 256> VALORES_B64 = [] {
    std::array<unsigned char, 256> v{};
    // Real values end at 63, so bit 0x80 can only come from a byte outside the alphabet, "="
    // included. It survives OR-ing, which lets the decoder test many characters at once.
    for (auto& x : v) x = 0x80;
    for (unsigned i = 0; i < 64; ++i) v[static_cast<unsigned char>(ALFABETO[i])] = static_cast<unsigned char>(i);
    return v;
}();

bool espaco_ascii(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

struct ChaveFernet {
    std::string assinatura;   // 16 bytes
    std::string cifra;        // 16 bytes
};

ChaveFernet separar_chave(const std::string& chave) {
    std::string bytes;
    try {
        bytes = base64url_decodificar(chave);
    } catch (const ErroFernet&) {
        throw ErroFernet("chave Fernet inválida");
    }
    if (bytes.size() != 32) throw ErroFernet("chave Fernet inválida");
    // The first half signs and the second encrypts. Sealing and opening both split the key here,
    // so swapping the halves would make existing tokens unreadable.
    return {bytes.substr(0, 16), bytes.substr(16, 16)};
}

std::string hmac_sha256(const std::string& chave, std::string_view dados) {
    unsigned char saida[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (!HMAC(EVP_sha256(), chave.data(), static_cast<int>(chave.size()),
              reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), saida, &tamanho)) {
        throw ErroFernet("falha no HMAC");
    }
    return std::string(reinterpret_cast<char*>(saida), tamanho);
}

using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL's default PKCS7 fill stays on: encrypting adds 1 to 16 bytes, so 16 bytes in give 32
// out, and decrypting strips the fill or fails in the final step when it is malformed.
std::string aes_cbc(bool cifrar, const std::string& chave, const unsigned char* iv, std::string_view entrada) {
    CtxPtr ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw ErroFernet("falha ao iniciar AES");
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(chave.data()), iv, cifrar ? 1 : 0) != 1) {
        throw ErroFernet("falha ao iniciar AES");
    }
    std::string saida(entrada.size() + 32, '\0');
    int n1 = 0;
    int n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(saida.data()), &n1,
                         reinterpret_cast<const unsigned char*>(entrada.data()), static_cast<int>(entrada.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(saida.data()) + n1, &n2) != 1) {
        throw ErroFernet("token inválido");
    }
    saida.resize(static_cast<size_t>(n1 + n2));
    return saida;
}

// AES-128-CBC decryption of whole blocks, without removing a fill, into `saida` (as many bytes).
bool aes_cbc_blocos(const std::string& chave, const unsigned char* iv, std::string_view entrada, char* saida) {
    CtxPtr ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                   reinterpret_cast<const unsigned char*>(chave.data()), iv) != 1) {
        return false;
    }
    // With the fill on, OpenSSL would hold back the last block for a final step. With it off, the
    // update writes every block at once, as the size check below expects, and descriptografar
    // removes the fill itself.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int n = 0;
    return EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(saida), &n,
                             reinterpret_cast<const unsigned char*>(entrada.data()), static_cast<int>(entrada.size())) == 1 &&
           static_cast<size_t>(n) == entrada.size();
}

// From these sizes on, Base64 is decoded and a token decrypted in ranges side by side.
constexpr size_t kGruposEmPartes = size_t{1} << 20;
constexpr size_t kBytesEmPartes = size_t{4} << 20;

}  // namespace

std::string base64url_codificar(const std::string& bytes) {
    // Starts as all "=", so the tail writes only its data characters and the fill is already
    // there. 32 bytes give (32 + 2) / 3 * 4 = 44 characters.
    std::string saida((bytes.size() + 2) / 3 * 4, '=');
    char* w = saida.data();
    size_t i = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned{b[i]} << 16) | (unsigned{b[i + 1]} << 8) | b[i + 2];
        *w++ = ALFABETO[(v >> 18) & 63];
        *w++ = ALFABETO[(v >> 12) & 63];
        *w++ = ALFABETO[(v >> 6) & 63];
        *w++ = ALFABETO[v & 63];
    }
    if (i < bytes.size()) {
        // One or two bytes left: two or three characters, the rest "=".
        const unsigned v = (unsigned{b[i]} << 16) | (i + 1 < bytes.size() ? unsigned{b[i + 1]} << 8 : 0u);
        *w++ = ALFABETO[(v >> 18) & 63];
        *w++ = ALFABETO[(v >> 12) & 63];
        if (i + 1 < bytes.size()) *w = ALFABETO[(v >> 6) & 63];
    }
    return saida;
}

std::string base64url_decodificar(const std::string& texto, PoolTarefas* pool) {
    if (texto.size() % 4 != 0) throw ErroFernet("Base64 inválido");
    if (texto.empty()) return {};
    // "=" fills only the last group's last one or two places.
    const size_t preenchimento = texto.back() != '=' ? 0 : texto[texto.size() - 2] != '=' ? 1 : 2;
    // 44 characters ending in one "=" give 33 - 1 = 32 bytes. A third "=" is not taken as fill: in
    // "A===" the second character is looked up as usual and refused.
    std::string saida(texto.size() / 4 * 3 - preenchimento, '\0');
    const auto* inicio = reinterpret_cast<const unsigned char*>(texto.data());
    const size_t grupos = texto.size() / 4;
    // Every group but the last: four characters, three bytes, ranges of groups side by side in a
    // large text; a character outside the alphabet is caught once, at the end.
    std::atomic<unsigned> fora{0};
    std::unique_ptr<PoolTarefas> proprio;
    if (grupos > kGruposEmPartes && !pool) {
        proprio = std::make_unique<PoolTarefas>(PoolTarefas::threads_padrao());
        pool = proprio.get();
    }
    // The last group stays out because it alone may hold "=", which this loop would mark as
    // outside the alphabet.
    executar_em_faixas(pool, grupos - 1, kGruposEmPartes / 4, [&](size_t de, size_t ate) {
        // Group g reads from 4 * g and writes from 3 * g, so ranges never touch each other's bytes
        // and need no lock.
        const unsigned char* t = inicio + 4 * de;
        char* w = saida.data() + 3 * de;
        unsigned meu = 0;
        for (size_t g = de; g < ate; ++g, t += 4, w += 3) {
            const unsigned a = VALORES_B64[t[0]], b = VALORES_B64[t[1]], c = VALORES_B64[t[2]], d = VALORES_B64[t[3]];
            meu |= a | b | c | d;
            const unsigned n = (a << 18) | (b << 12) | (c << 6) | d;
            w[0] = static_cast<char>((n >> 16) & 0xFF);
            w[1] = static_cast<char>((n >> 8) & 0xFF);
            w[2] = static_cast<char>(n & 0xFF);
        }
        fora |= meu;
    });
    const unsigned char* t = inicio + 4 * (grupos - 1);
    char* w = saida.data() + 3 * (grupos - 1);
    const unsigned a = VALORES_B64[t[0]], b = VALORES_B64[t[1]];
    const unsigned c = preenchimento == 2 ? 0u : VALORES_B64[t[2]];
    const unsigned d = preenchimento >= 1 ? 0u : VALORES_B64[t[3]];
    // A bad character may already have put nonsense into `saida`; throwing here drops it, so no
    // part of a bad text reaches the caller.
    if ((fora.load() | a | b | c | d) & 0x80) throw ErroFernet("Base64 inválido");
    const unsigned n = (a << 18) | (b << 12) | (c << 6) | d;
    *w++ = static_cast<char>((n >> 16) & 0xFF);
    if (preenchimento < 2) *w++ = static_cast<char>((n >> 8) & 0xFF);
    if (preenchimento < 1) *w = static_cast<char>(n & 0xFF);
    return saida;
}

std::string gerar_chave() {
    std::string bytes(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), 32) != 1) {
        throw ErroFernet("falha na fonte aleatória");
    }
    auto chave = base64url_codificar(bytes);
    // Wipes the raw key before its memory is given back; a plain overwrite could be optimised
    // away.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return chave;
}

bool chave_valida(const std::string& chave) {
    if (chave.size() != 44) return false;
    try {
        return base64url_decodificar(chave).size() == 32;
    } catch (const ErroFernet&) {
        return false;
    }
}

std::string chave_de_bytes(const std::string& trinta_e_dois_bytes) {
    return base64url_codificar(trinta_e_dois_bytes);
}

std::string criptografar(const std::string& chave, const std::string& texto, std::optional<std::uint64_t> tempo,
                         std::optional<std::array<unsigned char, 16>> iv) {
    const ChaveFernet k = separar_chave(chave);
    std::array<unsigned char, 16> vetor{};
    if (iv) {
        vetor = *iv;
    } else if (RAND_bytes(vetor.data(), 16) != 1) {
        throw ErroFernet("falha na fonte aleatória");
    }
    const std::uint64_t t = tempo ? *tempo
                                  : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                                   std::chrono::system_clock::now().time_since_epoch())
                                                                   .count());
    std::string corpo;
    corpo += static_cast<char>(0x80);
    // Most significant byte first: a time of 1 becomes seven zero bytes and then 0x01.
    for (int i = 7; i >= 0; --i) corpo += static_cast<char>((t >> (8 * i)) & 0xFF);
    corpo.append(reinterpret_cast<const char*>(vetor.data()), 16);
    corpo += aes_cbc(true, k.cifra, vetor.data(), texto);
    // The signature covers all that `corpo` holds so far (version, time, IV, ciphertext), so it
    // must come last. An empty text gives 1 + 8 + 16 + 16 + 32 = 73 bytes, or 100 characters.
    corpo += hmac_sha256(k.assinatura, corpo);
    return base64url_codificar(corpo);
}

std::string descriptografar(const std::string& chave, const std::string& token, PoolTarefas* pool) {
    const ChaveFernet k = separar_chave(chave);
    std::unique_ptr<PoolTarefas> proprio;
    // The limit in characters matches kBytesEmPartes decoded bytes, as Base64 turns three bytes
    // into four. A pool made here serves both the decoding and the decryption.
    if (!pool && token.size() > 4 * kBytesEmPartes / 3) {
        proprio = std::make_unique<PoolTarefas>(PoolTarefas::threads_padrao());
        pool = proprio.get();
    }
    std::string bytes;
    try {
        // Counted without stopping (a loop the compiler runs many bytes at a time): a store is
        // megabytes of token.
        size_t baixos = 0;
        for (const char c : token) baixos += static_cast<unsigned char>(c) <= ' ';
        if (baixos == 0) {
            bytes = base64url_decodificar(token, pool);
        } else {
            std::string limpo = token;
            // Another control byte, such as NUL, also leads to this branch, but it is not dropped
            // and the decoder refuses it.
            limpo.erase(std::remove_if(limpo.begin(), limpo.end(), espaco_ascii), limpo.end());
            bytes = base64url_decodificar(limpo, pool);
        }
    } catch (const ErroFernet&) {
        throw ErroFernet("token inválido");
    }
    // version(1) + time(8) + iv(16) + at least one block(16) + hmac(32)
    if (bytes.size() < 1 + 8 + 16 + 16 + 32 || static_cast<unsigned char>(bytes[0]) != 0x80 ||
        (bytes.size() - 1 - 8 - 16 - 32) % 16 != 0) {
        throw ErroFernet("token inválido");
    }
    const std::string_view todos(bytes);
    const auto* iv = reinterpret_cast<const unsigned char*>(bytes.data() + 9);
    const std::string_view cifrado = todos.substr(25, todos.size() - 25 - 32);
    if (cifrado.size() < kBytesEmPartes) {
        const std::string esperado = hmac_sha256(k.assinatura, todos.substr(0, todos.size() - 32));
        if (CRYPTO_memcmp(todos.data() + todos.size() - 32, esperado.data(), 32) != 0) throw ErroFernet("token inválido");
        return aes_cbc(false, k.cifra, iv, cifrado);
    }
    // A large token (a register of many companies): its signature checked first, then its blocks
    // decrypted in ranges side by side, in place (each range starts from the ciphertext block
    // before it, as CBC does, kept before any range writes).
    const std::string esperado = hmac_sha256(k.assinatura, todos.substr(0, todos.size() - 32));
    if (CRYPTO_memcmp(todos.data() + todos.size() - 32, esperado.data(), 32) != 0) throw ErroFernet("token inválido");
    if (!pool) {
        proprio = std::make_unique<PoolTarefas>(PoolTarefas::threads_padrao());
        pool = proprio.get();
    }
    const size_t blocos = cifrado.size() / 16;
    // One range for each 65536 blocks (1 MiB) plus one, but at most four a thread: 4 MiB is 262144
    // blocks, so 5 ranges on a pool of two or more threads.
    const size_t faixas = std::min<size_t>(4 * pool->threads(), blocos / (kBytesEmPartes / 64) + 1);
    std::vector<std::array<unsigned char, 16>> vetores(faixas);
    for (size_t f = 0; f < faixas; ++f) {
        const size_t de = blocos * f / faixas;
        // With 262144 blocks in 5 ranges, range 1 starts at block 52428 and keeps block 52427;
        // range 0 has no block before it and takes the token's IV.
        std::memcpy(vetores[f].data(), de ? reinterpret_cast<const unsigned char*>(cifrado.data() + 16 * (de - 1)) : iv, 16);
    }
    char* texto = bytes.data() + 25;
    std::atomic<bool> falhou{false};
    executar_em_faixas(pool, faixas, 1, [&](size_t de_f, size_t ate_f) {
        for (size_t f = de_f; f < ate_f; ++f) {
            // The same rounding as in the loop above, so each range begins where the one before
            // ends and matches its saved vector.
            const size_t de = blocos * f / faixas, ate = blocos * (f + 1) / faixas;
            if (!aes_cbc_blocos(k.cifra, vetores[f].data(), std::string_view(texto + 16 * de, 16 * (ate - de)), texto + 16 * de))
                falhou = true;
        }
    });
    if (falhou) throw ErroFernet("token inválido");
    // PKCS7: the last byte says how many of the last block fill it, each of them that number.
    const size_t n = cifrado.size();
    const auto preenchimento = static_cast<unsigned char>(texto[n - 1]);
    bool bom = preenchimento >= 1 && preenchimento <= 16;
    // `bom` already limits the count to 1 to 16, so this walk back stays inside the text. An
    // ending of 03 03 03 is a fill of three; 04 03 03 is refused.
    for (size_t i = 0; bom && i < preenchimento; ++i) bom = static_cast<unsigned char>(texto[n - 1 - i]) == preenchimento;
    if (!bom) throw ErroFernet("token inválido");
    // The end is cut first, while offsets still count the 25 leading bytes: with n = 32 and a fill
    // of 5 the size becomes 52, and the erase leaves 27 bytes of text.
    bytes.resize(25 + n - preenchimento);
    bytes.erase(0, 25);
    return bytes;
}

}  // namespace arbenta::fernet
