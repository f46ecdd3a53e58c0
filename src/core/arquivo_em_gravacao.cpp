#include "core/arquivo_em_gravacao.h"

#include "core/caminhos.h"
#include "core/erro_sistema.h"
#include "core/tempo_arquivo.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>
#include <utility>

#include "core/windows_api.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace arbenta {

namespace {

// Below the size from which the C library maps memory of its own for each buffer.
constexpr std::size_t kBufferArquivo = std::size_t{1} << 16;

std::string causa_errno(int erro, const char* padrao) { return erro ? motivo_erro(erro) : std::string(padrao); }

// ".{name}.{8 hex digits}.tmp": random, and never the same twice within the program.
std::string nome_temporario(const std::string& nome) {
    static std::atomic<std::uint32_t> contador{0};
    // One generator for each thread needs no lock; the counter is shared by all threads and
    // therefore atomic.
    thread_local std::mt19937 gerador{std::random_device{}()};
    const auto v = static_cast<std::uint32_t>(gerador()) ^ (contador.fetch_add(1) * 0x9E3779B9u);
    static const char hex[] = "0123456789ABCDEF";
    std::string sufixo(8, '0');
    // Fills from the right, four bits at a time: 0x1A puts "A" at index 7 and "1" at index 6,
    // giving "0000001A".
    for (int i = 0; i < 8; ++i) sufixo[static_cast<std::size_t>(7 - i)] = hex[(v >> (4 * i)) & 0xF];
    return "." + nome + "." + sufixo + ".tmp";
}

// A new file, opened for writing; null when the name exists already or on a failure (errno or
// the system's last error says which).
std::FILE* criar_novo(const std::filesystem::path& p, bool somente_dono, bool& ja_existe) {
#ifdef _WIN32
    (void)somente_dono;  // the user's profile ACLs apply
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ja_existe = GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS;
        // The constructor reads the cause from errno, which CreateFileW does not set.
        errno = ja_existe ? EEXIST : EACCES;
        return nullptr;
    }
    // On success the descriptor owns the handle, and below the stream owns the descriptor, so each
    // failure closes only the outermost owner.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
#else
    // O_EXCL with O_CREAT never follows a link standing at the name.
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, somente_dono ? 0600 : 0666);
    if (fd < 0) {
        ja_existe = errno == EEXIST;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
#endif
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

// The file's bytes on the disk.
bool sincronizar_disco(std::FILE* f) {
#ifdef _WIN32
    // Reaches only bytes already handed to the system, so the stream must be flushed first.
    return _commit(_fileno(f)) == 0;
#else
    return ::fsync(::fileno(f)) == 0;
#endif
}

}  // namespace

bool e_nome_temporario_de_gravacao(std::string_view nome) {
    // "." + at least one character + "." + 8 hex digits + ".tmp"
    constexpr std::size_t sufixo = 1 + 8 + 4;
    if (nome.size() < 2 + sufixo || nome.front() != '.') return false;
    if (nome.substr(nome.size() - 4) != ".tmp" || nome[nome.size() - sufixo] != '.') return false;
    const std::string_view hex = nome.substr(nome.size() - 12, 8);
    return hex.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

std::size_t remover_temporarios_antigos(const std::filesystem::path& pasta, std::chrono::seconds idade) {
    namespace fs = std::filesystem;
    std::size_t removidos = 0;
    const auto limite = fs::file_time_type::clock::now() - idade;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code e;
        // The file itself, never what a link names.
        if (!it->is_regular_file(e) || it->is_symlink(e)) continue;
        if (!e_nome_temporario_de_gravacao(nome_arquivo_utf8(it->path()))) continue;
        const auto quando = it->last_write_time(e);
        if (e || quando > limite) continue;  // a write under way, or one of the last day
        if (fs::remove(it->path(), e)) ++removidos;
    }
    return removidos;
}

ArquivoEmGravacao::ArquivoEmGravacao(std::filesystem::path destino, OpcoesGravacao opcoes)
    : destino_(std::move(destino)), opcoes_(std::move(opcoes)) {
    bool ja_existe = true;
    for (int tentativa = 0; tentativa < 8 && !arquivo_ && ja_existe; ++tentativa) {
        temporario_ = destino_.parent_path() / caminho_utf8(nome_temporario(nome_arquivo_utf8(destino_)));
        errno = 0;
        ja_existe = false;
        arquivo_ = criar_novo(temporario_, opcoes_.somente_dono, ja_existe);
    }
    if (!arquivo_) {
        falhar("abrir", ja_existe ? "nome temporário já existe" : causa_errno(errno, "falha ao abrir"));
    }
    criado_ = true;
    std::setvbuf(arquivo_, nullptr, _IOFBF, kBufferArquivo);
#ifndef _WIN32
    if (opcoes_.permissoes_do_destino) {
        std::error_code ec;
        const auto estado = std::filesystem::status(destino_, ec);
        if (!ec && std::filesystem::is_regular_file(estado)) {
            std::filesystem::permissions(temporario_, estado.permissions() & std::filesystem::perms::mask, ec);
            if (ec) falhar("dar as permissões a", motivo_erro(ec));
        }
    }
#endif
}

ArquivoEmGravacao::~ArquivoEmGravacao() {
    if (arquivo_) std::fclose(arquivo_);
    if (criado_ && !confirmado_) {
        std::error_code ignorado;
        std::filesystem::remove(temporario_, ignorado);
    }
}

void ArquivoEmGravacao::falhar(const std::string& acao, const std::string& causa) {
    if (arquivo_) {
        std::fclose(arquivo_);
        arquivo_ = nullptr;
    }
    if (criado_) {
        std::error_code ignorado;
        std::filesystem::remove(temporario_, ignorado);
        criado_ = false;
    }
    throw ErroArquivo("não foi possível gravar o arquivo " + nome_arquivo_utf8(destino_) + ": " + causa,
                      "ArquivoEmGravacao: " + acao + " \"" + caminho_exibido(temporario_) + "\": " + causa);
}

void ArquivoEmGravacao::escrever(std::string_view bytes) {
    if (!arquivo_) falhar("escrever", "arquivo já fechado");
    if (bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) != bytes.size())
        falhar("escrever", causa_errno(errno, "falha ao escrever"));
    tamanho_ += bytes.size();
}

// Replaces bytes without growing the file: with 100 written, 4 bytes at 96 fit and 5 are refused.
// The return to the end makes the next escrever append again.
void ArquivoEmGravacao::reescrever(std::uint64_t posicao, std::string_view bytes) {
    if (!arquivo_) falhar("escrever", "arquivo já fechado");
    if (posicao + bytes.size() > tamanho_) falhar("escrever", "posição além do que foi escrito");
    errno = 0;
    if (posicionar(arquivo_, posicao) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) != bytes.size() || ir_ao_fim(arquivo_) != 0)
        falhar("escrever", causa_errno(errno, "falha ao escrever"));
}

void ArquivoEmGravacao::confirmar() {
    if (!arquivo_) falhar("fechar", "arquivo já fechado");
    errno = 0;
    const bool escrito = std::fflush(arquivo_) == 0 && (!opcoes_.sincronizar || sincronizar_disco(arquivo_));
    const int erro_escrita = errno;
    const bool fechado = std::fclose(arquivo_) == 0;
    arquivo_ = nullptr;
    if (!escrito) falhar("escrever", causa_errno(erro_escrita, "falha ao escrever"));
    if (!fechado) falhar("fechar", causa_errno(errno, "falha ao fechar"));
    std::error_code ec;
    if (opcoes_.tempo) {
        definir_tempo_modificacao(temporario_, *opcoes_.tempo, ec);
        if (ec) falhar("dar a data a", motivo_erro(ec));
    }
#ifdef _WIN32
    // Replaces the target in one move; fails while another program holds it open.
    if (!MoveFileExW(temporario_.c_str(), destino_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    std::filesystem::rename(temporario_, destino_, ec);
#endif
    if (ec) falhar("renomear para \"" + caminho_exibido(destino_) + "\"", motivo_erro(ec));
    confirmado_ = true;
}

}  // namespace arbenta
