/*
 * Makes, lists, prunes and restores copies of the store file, with the folder's contents as the
 * only record of which copies exist. Names tie the parts together: nome_copia builds them and
 * listar_copias recognises them by the same beginning and ending. Its newest-first order carries
 * the rest: retention removes from the tail, the restore list keeps the head and the newest-copy
 * label takes the front. Restoring checks the chosen bytes, saves the current store and only then
 * replaces it.
 */
#include "core/backup/copias.h"

#include "core/caminhos.h"
#include "core/loja.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <iostream>

namespace arbenta::backup {

namespace fs = std::filesystem;

namespace {

// The length test keeps the beginning and the ending from overlapping and the subtraction from
// wrapping: "backup_.json" (12 characters) passes, "backup.json" (11) does not. Letter case
// matters.
bool nome_de_copia(const std::string& nome) {
    const std::string inicio = "backup_";
    const std::string fim = ".json";
    return nome.size() >= inicio.size() + fim.size() && nome.compare(0, inicio.size(), inicio) == 0 &&
           nome.compare(nome.size() - fim.size(), fim.size(), fim) == 0;
}

std::string aparar(const std::string& s) {
    const char* brancos = " \t\n\r\f\v";
    const auto ini = s.find_first_not_of(brancos);
    if (ini == std::string::npos) return {};
    return s.substr(ini, s.find_last_not_of(brancos) - ini + 1);
}

}  // namespace

// Each name must keep the beginning and ending that nome_de_copia looks for, or the copy would
// vanish from listing, retention and restoring.
std::string nome_copia(TipoCopia tipo, const std::string& carimbo) {
    switch (tipo) {
        case TipoCopia::Manual:
            return "backup_" + carimbo + ".json";
        case TipoCopia::Agendada:
            return "backup_auto_" + carimbo + ".json";
        case TipoCopia::Seguranca:
            return "backup_antes_restauracao_" + carimbo + ".json";
    }
    return {};
}

fs::path criar_copia(const fs::path& arquivo_loja, const fs::path& pasta, TipoCopia tipo, const std::string& carimbo) {
    // An existing folder is no error, so the first copy creates it. Failures here and in the
    // copying reach the caller as exceptions.
    fs::create_directories(pasta);
    const fs::path destino = pasta / caminho_utf8(nome_copia(tipo, carimbo));
    loja::copiar_arquivo(arquivo_loja, destino, false);
    return destino;
}

std::vector<CopiaBackup> listar_copias(const fs::path& pasta) {
    std::vector<CopiaBackup> copias;
    std::error_code ec;
    // A missing folder gives an empty list, but errors while walking an existing one throw.
    if (!fs::is_directory(pasta, ec)) return copias;
    for (const auto& entrada : fs::directory_iterator(pasta)) {
        const std::string nome = nome_arquivo_utf8(entrada.path());
        if (!nome_de_copia(nome) || !entrada.is_regular_file()) continue;
        copias.push_back({entrada.path(), nome, entrada.last_write_time(), entrada.file_size()});
    }
    std::sort(copias.begin(), copias.end(), [](const CopiaBackup& a, const CopiaBackup& b) {
        // Equal times fall back to the name, descending, so the order is repeatable and, within
        // one kind of copy, the later stamp comes first.
        if (a.modificado != b.modificado) return a.modificado > b.modificado;
        return a.nome > b.nome;
    });
    return copias;
}

std::optional<long long> ler_qtd_manter(const std::string& texto) {
    const std::string t = aparar(texto);
    if (t.empty()) return std::nullopt;
    const char* ini = t.data();
    const char* fim = t.data() + t.size();
    if (*ini == '+') {
        ++ini;
        // from_chars accepts a minus but no plus, so the plus is skipped by hand; without this
        // test "+-5" would be read as -5.
        if (ini != fim && *ini == '-') return std::nullopt;
    }
    long long n = 0;
    const auto [p, erro] = std::from_chars(ini, fim, n);
    // The whole text must be used: "12a" stops early and is refused, as is a number too large for
    // long long.
    if (erro != std::errc() || p != fim || ini == fim) return std::nullopt;
    return n;
}

std::vector<std::string> limpar_backups_antigos(const fs::path& pasta, const std::string& texto_qtd,
                                                const FuncaoLog& log) {
    std::vector<std::string> removidos;
    const auto n = ler_qtd_manter(texto_qtd);
    if (!n) {
        std::cout << "Erro ao limpar backups: \"Manter últimos\" não é um número inteiro" << std::endl;
        return removidos;
    }
    // Zero or less keeps every copy: the copy just made is never deleted.
    if (*n <= 0) return removidos;
    // A failure ends the pruning but does not reach the caller; the answer still names the copies
    // handled before it.
    try {
        const auto copias = listar_copias(pasta);
        // Indexes 0 to n-1 are the newest n: with 7 copies and n = 5, those at 5 and 6 go. Manual,
        // scheduled and safety copies count together.
        for (std::size_t i = static_cast<std::size_t>(*n); i < copias.size(); ++i) {
            fs::remove(copias[i].caminho);
            removidos.push_back(copias[i].nome);
            if (log) log("🗑️ Backup antigo removido: " + copias[i].nome);
        }
    } catch (const std::exception& e) {
        std::cout << "Erro ao limpar backups: " << e.what() << std::endl;
    }
    return removidos;
}

std::vector<CopiaBackup> copias_para_restaurar(const fs::path& pasta) {
    auto copias = listar_copias(pasta);
    if (copias.size() > MAXIMO_COPIAS_RESTAURACAO) copias.resize(MAXIMO_COPIAS_RESTAURACAO);
    return copias;
}

std::string formatar_tamanho_kb(std::uintmax_t bytes) {
    // to_chars ignores the locale: always a point.
    char buf[64];
    // 1536 bytes give "1.50 KB". The buffer has ample room for the largest size.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(bytes) / 1024.0,
                                 std::chars_format::fixed, 2);
    return std::string(buf, r.ptr) + " KB";
}

std::string formatar_tempo_arquivo(fs::file_time_type tempo, const char* formato) {
    const auto sistema = std::chrono::file_clock::to_sys(tempo);
    // The file clock may tick more finely than the system clock, and to_time_t takes only the
    // latter's duration, hence the explicit cast.
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sistema));
    // Qt's local-time conversion is thread-safe on every platform (the scheduler calls this too).
    const QDateTime local_qt = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t));
    const QDate data = local_qt.date();
    const QTime hora = local_qt.time();
    std::tm local{};
    local.tm_year = data.year() - 1900;
    local.tm_mon = data.month() - 1;
    local.tm_mday = data.day();
    // Qt counts Monday 1 to Sunday 7, while tm wants Sunday as 0; the remainder changes only
    // Sunday.
    local.tm_wday = data.dayOfWeek() % 7;
    local.tm_yday = data.dayOfYear() - 1;
    local.tm_hour = hora.hour();
    local.tm_min = hora.minute();
    local.tm_sec = hora.second();
    local.tm_isdst = -1;
    char buf[64];
    // Answers 0 when the text does not fit the buffer, which gives an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, formato, &local);
    return std::string(buf, n);
}

std::string texto_item_restauracao(const CopiaBackup& copia) {
    return copia.nome + " - " + formatar_tempo_arquivo(copia.modificado, "%d/%m/%Y %H:%M:%S") + " - " +
           formatar_tamanho_kb(copia.tamanho);
}

std::optional<std::string> texto_ultimo_backup(const fs::path& pasta) {
    std::error_code ec;
    // A missing folder answers nothing, while an existing one without copies answers a text, so
    // the caller can tell them apart.
    if (!fs::exists(pasta, ec)) return std::nullopt;
    try {
        const auto copias = listar_copias(pasta);
        if (copias.empty()) return "Nenhum backup realizado";
        const auto& c = copias.front();
        return "Último backup: " + formatar_tempo_arquivo(c.modificado, "%d/%m/%Y %H:%M:%S") + " (" + c.nome + ")";
    } catch (const std::exception&) {
        return "Nenhum backup realizado";
    }
}

std::optional<fs::path> restaurar_copia(const fs::path& escolhida, const fs::path& arquivo_loja, const fs::path& pasta,
                                        const std::string& chave, const std::string& carimbo) {
    // Read once: the bytes checked are the bytes written.
    const std::string bytes = loja::ler_bytes(escolhida);
    if (!loja::abre_como_lista(bytes, chave)) {
        throw ErroCopiaInvalida("o arquivo " + nome_arquivo_utf8(escolhida) +
                                " não é um backup válido do cadastro de empresas");
    }
    std::optional<fs::path> seguranca;
    std::error_code ec;
    // Must come before the write: if the safety copy throws, the store has not been touched.
    // Without a current store there is nothing to save and the answer is empty.
    if (fs::exists(arquivo_loja, ec)) seguranca = criar_copia(arquivo_loja, pasta, TipoCopia::Seguranca, carimbo);
    loja::gravar_atomico(arquivo_loja, bytes);
    return seguranca;
}

std::size_t apagar_todas_copias(const fs::path& pasta) {
    const auto copias = listar_copias(pasta);
    // The first failure throws and leaves the remaining copies in place, so a count is answered
    // only when the loop reaches its end.
    for (const auto& c : copias) fs::remove(c.caminho);
    return copias.size();
}

}  // namespace arbenta::backup
