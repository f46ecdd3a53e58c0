/*
 * Waits for a browser download by polling a folder until a file that fits the rule turns up, the
 * time limit passes or the run flag goes off. The caller takes the names with anotar_nomes before
 * the request and hands them to aguardar_download, whose polls list the folder afresh through
 * escolher. Files are told apart by name alone, so a file rewritten under a noted name is not
 * seen. Waiting is timed on the steady clock, while file ages use the system clock.
 */
#include "robots/captura.h"

#include "core/caminhos.h"
#include "core/tipo_caminho.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace arbenta::robots {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

namespace {

bool termina_com(const std::string& nome, const std::string& sufixo) {
    if (nome.size() < sufixo.size()) return false;
    // The comparison ignores ASCII case, so "NOTA.PDF" ends with ".pdf". The casts are needed
    // because tolower is undefined for negative values, which UTF-8 bytes give where char is
    // signed.
    return std::equal(sufixo.begin(), sufixo.end(), nome.end() - static_cast<std::ptrdiff_t>(sufixo.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
}

struct Entrada {
    fs::path caminho;
    std::string nome;
    bool regular = false;
};

std::vector<Entrada> listar(const fs::path& pasta) {
    std::vector<Entrada> r;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a folder that cannot be opened gives an empty list,
    // and the next poll simply tries again.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        r.push_back({it->path(), nome_arquivo_utf8(it->path()), arquivo_real(it->path())});
    }
    return r;
}

// Chrome's own temporary files: the partial download, and on Linux and macOS the hidden file it
// writes first, before the ".crdownload" name exists.
bool temporario_do_navegador(const std::string& nome) {
    return termina_com(nome, ".crdownload") || nome.rfind(".org.chromium.", 0) == 0 ||
           nome.rfind(".com.google.Chrome.", 0) == 0;
}

bool candidato(RegraCaptura regra, const std::string& nome) {
    if (temporario_do_navegador(nome)) return false;
    switch (regra) {
        case RegraCaptura::Nfe: return !termina_com(nome, ".tmp");
        case RegraCaptura::Certidao:
        case RegraCaptura::Dae: return termina_com(nome, ".pdf");
    }
    return false;
}

// One poll: the chosen file, if any.
std::optional<fs::path> escolher(const fs::path& pasta, RegraCaptura regra, const std::set<std::string>& anteriores,
                                 system_clock::time_point agora, std::chrono::seconds idade_maxima) {
    const auto entradas = listar(pasta);
    std::optional<fs::path> melhor;
    system_clock::time_point melhor_momento{};
    // A download of this request still being written. Chrome also reserves the final name with an
    // empty file while it writes the partial one, so nothing is taken meanwhile. A partial file
    // that an earlier, broken download left behind holds nothing back.
    bool em_andamento = false;
    for (const auto& e : entradas) {
        if (temporario_do_navegador(e.nome) && !anteriores.count(e.nome)) em_andamento = true;
        if (!e.regular || anteriores.count(e.nome) || !candidato(regra, e.nome)) continue;
        const auto momento = momento_criacao(e.caminho);
        // Strictly newer wins; on equal times the entry listed first stays.
        if (!melhor || momento > melhor_momento) {
            melhor = e.caminho;
            melhor_momento = momento;
        }
    }
    if (!melhor || em_andamento) return std::nullopt;
    // Returned before the age test, so a Dae file is taken however old its time is.
    if (regra == RegraCaptura::Dae) return melhor;
    // An age of exactly idade_maxima is already too old. Testing the newest is enough, since the
    // other candidates are no younger.
    if (agora - melhor_momento >= idade_maxima) return std::nullopt;
    return melhor;
}

}  // namespace

std::set<std::string> anotar_nomes(const fs::path& pasta) {
    std::set<std::string> r;
    for (const auto& e : listar(pasta)) r.insert(e.nome);
    return r;
}

system_clock::time_point momento_criacao(const fs::path& arquivo) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA dados;
    if (GetFileAttributesExW(arquivo.wstring().c_str(), GetFileExInfoStandard, &dados)) {
        ULARGE_INTEGER t;
        t.LowPart = dados.ftCreationTime.dwLowDateTime;
        t.HighPart = dados.ftCreationTime.dwHighDateTime;
        // 100-ns ticks since 1601-01-01.
        constexpr unsigned long long DE_1601_A_1970 = 116444736000000000ULL;
        if (t.QuadPart >= DE_1601_A_1970) {
            // Ten ticks make a microsecond: 10,000,000 ticks past 1970 become 1,000,000 µs, one
            // second.
            const auto desde_1970 = std::chrono::microseconds((t.QuadPart - DE_1601_A_1970) / 10);
            return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(desde_1970));
        }
    }
    // An unreadable time becomes the clock's epoch, which loses to real dates and fails the age
    // test of Nfe and Certidao.
    return system_clock::time_point{};
#else
    auto de = [](long long seg, long long nano) {
        return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
            std::chrono::seconds(seg) + std::chrono::nanoseconds(nano)));
    };
#ifdef STATX_BTIME
    struct statx sx;
    if (statx(AT_FDCWD, arquivo.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        // stx_mask tells whether the file system supplied a birth time; zero seconds also counts
        // as none.
        if ((sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec != 0) return de(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
        return de(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    }
#endif
    struct stat st;
    if (lstat(arquivo.c_str(), &st) == 0) return de(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return system_clock::time_point{};
#endif
}

ResultadoCaptura aguardar_download(const fs::path& pasta, RegraCaptura regra, const std::set<std::string>& anteriores,
                                   const std::atomic<bool>* rodando, const OpcoesCaptura& opcoes) {
    milliseconds limite = opcoes.limite;
    if (limite <= milliseconds(0)) limite = regra == RegraCaptura::Dae ? milliseconds(45000) : milliseconds(60000);
    // Certidao ignores the flag even when one is passed; a null pointer also turns the stop check
    // off, so parado never dereferences it.
    const bool checa_parada = regra != RegraCaptura::Certidao && rodando != nullptr;
    auto parado = [&] { return checa_parada && !rodando->load(); };
    const auto inicio = steady_clock::now();
    ResultadoCaptura r;
    while (true) {
        // Tested before the folder is read, so a stop wins over a file that has already arrived.
        if (parado()) {
            r.interrompido = true;
            return r;
        }
        const auto agora = opcoes.agora ? opcoes.agora() : system_clock::now();
        if (auto achado = escolher(pasta, regra, anteriores, agora, opcoes.idade_maxima)) {
            r.arquivo = *achado;
            return r;
        }
        // The sleep is cut in slices so that a stop ends the capture within a fraction of it.
        const auto proxima = steady_clock::now() + opcoes.intervalo;
        while (steady_clock::now() < proxima) {
            if (parado()) break;
            std::this_thread::sleep_for(std::min(milliseconds(50), opcoes.intervalo));
        }
        // Tested after the sleep, so there is at least one poll and none after the limit. With a
        // limit of 2500 ms and an interval of 1000 ms, polls fall at about 0, 1 and 2 s, and the
        // wait ends near 3 s.
        if (steady_clock::now() - inicio >= limite) {
            if (parado()) r.interrompido = true;
            return r;
        }
    }
}

}  // namespace arbenta::robots
