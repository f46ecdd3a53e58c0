#include "core/arquivo_atomico.h"

#include "core/caminhos.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ostream>
#include <random>
#include <streambuf>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace arbenta {

namespace fs = std::filesystem;

ErroGravacao::ErroGravacao(const std::string& mensagem, std::string detalhes)
    : std::runtime_error(mensagem), detalhes_(std::move(detalhes)) {}

namespace {

#ifdef _WIN32
using Descritor = HANDLE;
const Descritor DESCRITOR_NULO = INVALID_HANDLE_VALUE;
std::string ultimo_erro() { return std::system_category().message(static_cast<int>(GetLastError())); }
bool ja_existe() { return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS; }
Descritor criar_novo(const fs::path& p, bool) {
    return CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}
bool sincronizar_disco(Descritor d) { return FlushFileBuffers(d) != 0; }
bool escrever_tudo(Descritor d, const char* dados, std::size_t n) {
    while (n > 0) {
        const DWORD pedaco = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        DWORD escritos = 0;
        if (!WriteFile(d, dados, pedaco, &escritos, nullptr)) return false;
        dados += escritos;
        n -= escritos;
    }
    return true;
}
bool fechar(Descritor d) { return CloseHandle(d) != 0; }
#else
using Descritor = int;
const Descritor DESCRITOR_NULO = -1;
std::string ultimo_erro() { return std::generic_category().message(errno); }
bool ja_existe() { return errno == EEXIST; }
Descritor criar_novo(const fs::path& p, bool somente_dono) {
    // O_EXCL with O_CREAT never follows a link standing at the name.
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, somente_dono ? 0600 : 0666);
}
bool sincronizar_disco(Descritor d) { return ::fsync(d) == 0; }
bool escrever_tudo(Descritor d, const char* dados, std::size_t n) {
    while (n > 0) {
        const ssize_t escritos = ::write(d, dados, n);
        if (escritos < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        dados += escritos;
        n -= static_cast<std::size_t>(escritos);
    }
    return true;
}
bool fechar(Descritor d) { return ::close(d) == 0; }
#endif

// A buffered stream over the new file; the first failure of the system is kept.
class SaidaArquivo : public std::streambuf {
public:
    explicit SaidaArquivo(Descritor d) : descritor_(d), buffer_(1 << 16) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    bool descarregar() {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        if (n == 0 || !erro_.empty()) return erro_.empty();
        if (!escrever_tudo(descritor_, buffer_.data(), n)) erro_ = ultimo_erro();
        return erro_.empty();
    }
    const std::string& erro() const { return erro_; }

protected:
    int_type overflow(int_type c) override {
        if (!descarregar()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return descarregar() ? 0 : -1; }

private:
    Descritor descritor_;
    std::vector<char> buffer_;
    std::string erro_;
};

std::string sufixo_sorteado() {
    std::random_device rd;
    const auto sorteio = ((static_cast<unsigned long>(rd()) << 16) ^ static_cast<unsigned long>(rd())) & 0xFFFFFFFFUL;
    std::array<char, 16> buf{};
    std::snprintf(buf.data(), buf.size(), "%08lX", sorteio);
    return buf.data();
}

}  // namespace

void escrever_arquivo_atomico(const fs::path& caminho, const std::function<void(std::ostream&)>& escrever,
                              const OpcoesGravacao& opcoes) {
    const std::string nome = nome_arquivo_utf8(caminho);
    fs::path temporario;
    const auto falhar = [&](const std::string& acao, const std::string& causa, bool remover) {
        if (remover) {
            std::error_code ignorado;
            fs::remove(temporario, ignorado);
        }
        throw ErroGravacao("não foi possível gravar o arquivo " + nome + ": " + causa,
                           "escrever_arquivo_atomico: " + acao + " \"" + utf8_caminho(temporario) + "\": " + causa);
    };

    Descritor d = DESCRITOR_NULO;
    for (int tentativa = 0; tentativa < 8 && d == DESCRITOR_NULO; ++tentativa) {
        temporario = caminho.parent_path() / caminho_utf8("." + nome + "." + sufixo_sorteado() + ".tmp");
        d = criar_novo(temporario, opcoes.somente_dono);
        if (d == DESCRITOR_NULO && !ja_existe()) falhar("abrir", ultimo_erro(), false);
    }
    if (d == DESCRITOR_NULO) falhar("abrir", "nome temporário já existe", false);

    std::string erro;
    {
        SaidaArquivo saida(d);
        std::ostream out(&saida);
        try {
            escrever(out);
        } catch (...) {
            fechar(d);
            std::error_code ignorado;
            fs::remove(temporario, ignorado);
            throw;
        }
        out.flush();
        saida.descarregar();
        erro = saida.erro();
    }
    if (!erro.empty()) {
        fechar(d);
        falhar("escrever", erro, true);
    }
    if (opcoes.sincronizar && !sincronizar_disco(d)) {
        const std::string causa = ultimo_erro();
        fechar(d);
        falhar("gravar no disco", causa, true);
    }
    if (!fechar(d)) falhar("fechar", ultimo_erro(), true);

    std::error_code ec;
    if (opcoes.tempo) {
        fs::last_write_time(temporario, *opcoes.tempo, ec);
        if (ec) falhar("ajustar a data", ec.message(), true);
    }
#ifdef _WIN32
    // Replace the target in one move; fails while another program holds it open.
    if (!MoveFileExW(temporario.c_str(), caminho.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    }
#else
    fs::rename(temporario, caminho, ec);
#endif
    if (ec) falhar("renomear para \"" + utf8_caminho(caminho) + "\"", ec.message(), true);
}

void escrever_arquivo_atomico(const fs::path& caminho, std::string_view bytes, const OpcoesGravacao& opcoes) {
    escrever_arquivo_atomico(
        caminho, [&](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }, opcoes);
}

}  // namespace arbenta
