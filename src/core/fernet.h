#pragma once
// Fernet tokens (version 0x80, AES-128-CBC, HMAC-SHA256, URL-safe Base64), on OpenSSL.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace arbenta {
class PoolTarefas;
}

namespace arbenta::fernet {

// A failure to open a token; the text never quotes key or plaintext.
class ErroFernet : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fresh random key (44 characters of URL-safe Base64), from OpenSSL's random source.
std::string gerar_chave();
// True when the text decodes (URL-safe Base64) to exactly 32 bytes.
bool chave_valida(const std::string& chave);
// The key of a 32-byte material (URL-safe Base64 with "=" fill).
std::string chave_de_bytes(const std::string& trinta_e_dois_bytes);

// Encrypts. The time and IV can be given for tests; by default the current time and a random IV.
std::string criptografar(const std::string& chave, const std::string& texto,
                         std::optional<std::uint64_t> tempo = std::nullopt,
                         std::optional<std::array<unsigned char, 16>> iv = std::nullopt);
// Verifies and decrypts; the token's age plays no part. ASCII white space is dropped first.
// Throws ErroFernet. A large token is decoded and decrypted in parts side by side, on `pool`
// when given (else on workers of its own).
std::string descriptografar(const std::string& chave, const std::string& token, PoolTarefas* pool = nullptr);

// URL-safe Base64 (with "=" fill), exposed for the key-material rules.
std::string base64url_codificar(const std::string& bytes);
// Throws ErroFernet on bad input. A large text is decoded in parts side by side, as above.
std::string base64url_decodificar(const std::string& texto, PoolTarefas* pool = nullptr);

}  // namespace arbenta::fernet
