#include "core/arquivo_atomico.h"

#include "core/caminhos.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace arbenta {

ErroArquivo::ErroArquivo(const std::string& mensagem, std::string detalhes)
    : std::runtime_error(mensagem), detalhes_(std::move(detalhes)) {}

namespace {

// Below the size from which the C library maps memory of its own for each buffer.
constexpr std::size_t kBufferArquivo = std::size_t{1} << 16;

std::string causa_errno(int erro, const char* padrao) {
    return erro ? std::generic_category().message(erro) : std::string(padrao);
}

// ".{name}.{8 hex digits}.tmp": random, and never the same twice within the program.
std::string nome_temporario(const std::string& nome) {
    static std::atomic<std::uint32_t> contador{0};
    thread_local std::mt19937 gerador{std::random_device{}()};
    const auto v = static_cast<std::uint32_t>(gerador()) ^ (contador.fetch_add(1) * 0x9E3779B9u);
    static const char hex[] = "0123456789ABCDEF";
    std::string sufixo(8, '0');
    for (int i = 0; i < 8; ++i) sufixo[static_cast<std::size_t>(7 - i)] = hex[(v >> (4 * i)) & 0xF];
    return "." + nome + "." + sufixo + ".tmp";
}

int posicionar(std::FILE* f, std::uint64_t posicao) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<__int64>(posicao), SEEK_SET);
#else
    return fseeko(f, static_cast<off_t>(posicao), SEEK_SET);
#endif
}

int ir_ao_fim(std::FILE* f) {
#ifdef _WIN32
    return _fseeki64(f, 0, SEEK_END);
#else
    return fseeko(f, 0, SEEK_END);
#endif
}

}  // namespace

ArquivoAtomico::ArquivoAtomico(std::filesystem::path destino) : destino_(std::move(destino)) {
    temporario_ = destino_.parent_path() / caminho_utf8(nome_temporario(nome_arquivo_utf8(destino_)));
    errno = 0;
#ifdef _WIN32
    arquivo_ = _wfopen(temporario_.c_str(), L"wb");
#else
    arquivo_ = std::fopen(temporario_.c_str(), "wb");
#endif
    if (!arquivo_) falhar("abrir", causa_errno(errno, "falha ao abrir"));
    std::setvbuf(arquivo_, nullptr, _IOFBF, kBufferArquivo);
}

ArquivoAtomico::~ArquivoAtomico() {
    if (arquivo_) std::fclose(arquivo_);
    if (!confirmado_ && !temporario_.empty()) {
        std::error_code ignorado;
        std::filesystem::remove(temporario_, ignorado);
    }
}

void ArquivoAtomico::falhar(const std::string& acao, const std::string& causa) {
    if (arquivo_) {
        std::fclose(arquivo_);
        arquivo_ = nullptr;
    }
    std::error_code ignorado;
    std::filesystem::remove(temporario_, ignorado);
    throw ErroArquivo("não foi possível gravar o arquivo " + nome_arquivo_utf8(destino_) + ": " + causa,
                      "ArquivoAtomico: " + acao + " \"" + utf8_caminho(temporario_) + "\": " + causa);
}

void ArquivoAtomico::escrever(std::string_view bytes) {
    if (!arquivo_) falhar("escrever", "arquivo já fechado");
    if (bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) != bytes.size())
        falhar("escrever", causa_errno(errno, "falha ao escrever"));
    tamanho_ += bytes.size();
}

void ArquivoAtomico::reescrever(std::uint64_t posicao, std::string_view bytes) {
    if (!arquivo_) falhar("escrever", "arquivo já fechado");
    if (posicao + bytes.size() > tamanho_) falhar("escrever", "posição além do que foi escrito");
    errno = 0;
    if (posicionar(arquivo_, posicao) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) != bytes.size() || ir_ao_fim(arquivo_) != 0)
        falhar("escrever", causa_errno(errno, "falha ao escrever"));
}

void ArquivoAtomico::confirmar() {
    if (!arquivo_) falhar("fechar", "arquivo já fechado");
    errno = 0;
    const bool escrito = std::fflush(arquivo_) == 0;
    const int erro_escrita = errno;
    const bool fechado = std::fclose(arquivo_) == 0;
    arquivo_ = nullptr;
    if (!escrito) falhar("escrever", causa_errno(erro_escrita, "falha ao escrever"));
    if (!fechado) falhar("fechar", causa_errno(errno, "falha ao fechar"));
    std::error_code ec;
#ifdef _WIN32
    // Replaces the target in one move; fails while another program holds it open.
    if (!MoveFileExW(temporario_.c_str(), destino_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    std::filesystem::rename(temporario_, destino_, ec);
#endif
    if (ec) falhar("renomear para \"" + utf8_caminho(destino_) + "\"", ec.message());
    confirmado_ = true;
}

}  // namespace arbenta
