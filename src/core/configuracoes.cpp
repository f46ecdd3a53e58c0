/*
 * Loads the program's settings from an INI file, publishes them as a shared snapshot, and checks
 * and builds the addresses of the hosts they name. carregar_configuracoes starts from defaults,
 * overlays what the file holds and, if the file has no store key, generates one and writes it
 * there. That write edits the file's bytes directly and reads the result back before accepting it.
 * Loading does not publish anything: definir_configuracoes installs the snapshot that
 * configuracoes hands out.
 */
#include "core/configuracoes.h"

#include "core/arquivo_atomico.h"
#include "core/caminhos.h"
#include "core/fernet.h"

#include <QDir>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <fstream>
#include <optional>
#include <sstream>
#include <mutex>
#include <stdexcept>

namespace arbenta {

namespace {
// Guards the pointer only: a snapshot is never written once installed.
std::mutex g_mutex;
// Empty until the first call of configuracoes or definir_configuracoes.
std::shared_ptr<const Configuracoes> g_config;

// A value as the text the user wrote. QSettings reads an unquoted value with commas as a list
// ("(71) 3333-4444, (71) 9999-0000"), whose toString() is empty: such a list is joined back.
QString texto_de(const QVariant& valor) {
    // The spacing after commas is not preserved: "a,b" comes back as "a, b".
    if (valor.typeId() == QMetaType::QStringList) return valor.toStringList().join(QStringLiteral(", "));
    return valor.toString();
}

// A missing key and an empty value both give "", so a caller that must tell them apart asks
// s.contains first.
std::string ler(QSettings& s, const char* chave) {
    return texto_de(s.value(QString::fromLatin1(chave))).trimmed().toStdString();
}


// One line of the settings file: where it starts, where its text ends (before "\r\n" or "\n")
// and where the next line starts.
struct LinhaIni {
    // Byte offsets into the file. For "a\r\nb" the lines are {0, 1, 3} and {3, 4, 4}; equal
    // fim_texto and fim mean that the line has no break.
    std::size_t inicio, fim_texto, fim;
};

std::vector<LinhaIni> linhas_ini(const std::string& bytes) {
    std::vector<LinhaIni> linhas;
    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
        const std::size_t nl = bytes.find('\n', inicio);
        const std::size_t fim = nl == std::string::npos ? bytes.size() : nl + 1;
        std::size_t fim_texto = nl == std::string::npos ? bytes.size() : nl;
        if (fim_texto > inicio && bytes[fim_texto - 1] == '\r') --fim_texto;
        linhas.push_back({inicio, fim_texto, fim});
        inicio = fim;
    }
    return linhas;
}

std::string aparar_ini(const std::string& t) {
    const char* brancos = " \t";
    const auto a = t.find_first_not_of(brancos);
    if (a == std::string::npos) return {};
    // The search from the end must succeed here, because a non-blank character was found above.
    return t.substr(a, t.find_last_not_of(brancos) - a + 1);
}

// The settings file's bytes with "key=<chave>" under [store]; every other byte as it was. The
// section is the first "[store]" header (as QSettings reads headers: the text between "[" and the
// first "]", trimmed); without one, "[store]" and the key are added at the end. Throws
// ErroConfiguracoes naming the first header without its "]" (QSettings reads no further key of
// such a file reliably).
std::string inserir_chave_loja(const std::string& bytes, const std::string& chave, const std::string& nome) {
    // Text is spliced in by offset because a save through QSettings would rewrite the file and
    // lose its comments and layout.
    const std::string bom = "\xEF\xBB\xBF";
    const auto linhas = linhas_ini(bytes);
    std::optional<std::size_t> secao_loja;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        std::size_t ini = linhas[i].inicio;
        // A byte order mark would otherwise hide a "[" at the start of the first line.
        if (i == 0 && bytes.compare(0, bom.size(), bom) == 0) ini += bom.size();
        const std::string texto = aparar_ini(bytes.substr(ini, linhas[i].fim_texto - ini));
        if (texto.empty() || texto[0] != '[') continue;
        const auto fecha = texto.find(']');
        if (fecha == std::string::npos) {
            throw ErroConfiguracoes(nome + ", linha " + std::to_string(i + 1) + ": o cabeçalho de seção \"" + texto +
                                    "\" não tem o \"]\" final. Corrija a linha e inicie o programa de novo.");
        }
        // The scan goes on after the section is found, so that a broken header further down is
        // still reported. "[ store ]" matches too, but the comparison is case-sensitive.
        if (!secao_loja && aparar_ini(texto.substr(1, fecha - 1)) == "store") secao_loja = i;
    }
    // The first line decides the line ending for what is added; an empty file gets "\n".
    const bool crlf = !linhas.empty() && linhas[0].fim_texto + 2 == linhas[0].fim;
    const std::string fim_linha = crlf ? "\r\n" : "\n";
    const std::string linha_chave = "key=" + chave + fim_linha;
    if (secao_loja) {
        const LinhaIni& cabecalho = linhas[*secao_loja];
        // When the header is the last line and has no break, one is added first, so "[store]"
        // becomes "[store]", a break, then the key line, instead of both on one line.
        const bool sem_quebra = cabecalho.fim == cabecalho.fim_texto;
        return bytes.substr(0, cabecalho.fim) + (sem_quebra ? fim_linha : "") + linha_chave + bytes.substr(cabecalho.fim);
    }
    std::string novo = bytes;
    // Closes an unfinished last line, so that the new header does not become part of it.
    if (!novo.empty() && novo.back() != '\n') novo += fim_linha;
    return novo + "[store]" + fim_linha + linha_chave;
}

// Writes a fresh store key into the settings file (see carregar_configuracoes).
void gravar_chave_nova(const std::filesystem::path& arquivo, const std::string& chave) {
    const std::string nome = caminho_exibido(arquivo);  // in the messages
    std::string bytes;
    std::error_code ec;
    // A missing file is not an error: bytes stays empty and the new content is just the section
    // and its key.
    if (std::filesystem::exists(arquivo, ec)) {
        std::ifstream f(arquivo, std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        if (!f || f.bad()) throw ErroConfiguracoes("não foi possível ler " + nome);
        bytes = ss.str();
    }
    const std::string novo = inserir_chave_loja(bytes, chave, nome);
    // Created readable by the user only, before the key goes in.
    const auto escrever = [&](const std::string& conteudo) {
        OpcoesGravacao opcoes;
        // Applies to the restoring write below as well, since both go through this lambda.
        opcoes.somente_dono = true;
        opcoes.sincronizar = true;
        escrever_arquivo_atomico(arquivo, conteudo, opcoes);
    };
    // Has to be asked before the write, which creates the file. The answer decides whether undoing
    // means restoring the old bytes or removing the file.
    const bool existia = std::filesystem::exists(arquivo, ec);
    try {
        std::filesystem::create_directories(arquivo.parent_path());
        escrever(novo);
    } catch (const std::exception&) {
        throw ErroConfiguracoes("não foi possível gravar a chave do cadastro em " + nome);
    }
    // The key must be readable by the same parser that loads it at the next start; otherwise that
    // start would not get this key back, and data encrypted with it could not be opened.
    QSettings relido(QString::fromStdString(utf8_caminho(arquivo)), QSettings::IniFormat);
    if (relido.value(QStringLiteral("store/key")).toString().toStdString() != chave) {
        // A layout that the settings reader takes otherwise: the file goes back as it was.
        try {
            if (existia) {
                escrever(bytes);
            } else {
                std::filesystem::remove(arquivo, ec);
            }
        } catch (const std::exception&) {
        }
        throw ErroConfiguracoes("a chave do cadastro não pôde ser gravada em " + nome +
                                " de forma legível; confira a seção [store] do arquivo.");
    }
}

}  // namespace

std::filesystem::path legado_raiz_padrao() {
#ifdef _WIN32
    return std::filesystem::path("C:/Arbenta_SEFAZ");
#else
    return caminho_utf8(QDir::homePath().toStdString()) / "Arbenta_SEFAZ";
#endif
}

const std::map<std::string, std::string>& hosts_padrao() {
    // The keys also define which [hosts] entries are read from the file. Several roles share one
    // host by default yet can be overridden one by one.
    static const std::map<std::string, std::string> padrao = {
        {HOST_NFE, "nfe.sefaz.ba.gov.br"},
        {HOST_EFISCALIZACAO, "efiscalizacao.sefaz.ba.gov.br"},
        {HOST_SERVICOS, "servicos.sefaz.ba.gov.br"},
        {HOST_CADASTRO, "www.sefaz.ba.gov.br"},
        {HOST_SISTEMASWEB, "sistemasweb.sefaz.ba.gov.br"},
        {HOST_SITE, "www.sefaz.ba.gov.br"},
        {HOST_LEGISLACAO, "www.sefaz.ba.gov.br"},
        {HOST_FEDERAL, "www.gov.br"},
    };
    return padrao;
}

// Accepts a bare host with an optional port: "nfe.sefaz.ba.gov.br", "localhost:8080" or
// "[::1]:8080". A scheme, path, user name or blank is refused, since "/", "@" and spaces are not
// among the permitted characters. This checks form only; nothing is resolved.
bool host_valido(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    std::string nome = host;
    std::string porta;
    if (nome.front() == '[') {  // IPv6 literal
        auto fim = nome.find(']');
        if (fim == std::string::npos) return false;
        for (size_t i = 1; i < fim; ++i) {
            char c = nome[i];
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        }
        // After "]" only ":" and a non-empty port may follow, so "[::1]x" and "[::1]:" are both
        // refused.
        if (fim + 1 < nome.size()) {
            if (nome[fim + 1] != ':') return false;
            porta = nome.substr(fim + 2);
            if (porta.empty()) return false;
        }
        nome = nome.substr(1, fim - 1);
        if (nome.empty()) return false;
    } else {
        auto dois = nome.find(':');
        if (dois != std::string::npos) {
            porta = nome.substr(dois + 1);
            nome = nome.substr(0, dois);
            if (porta.empty()) return false;
        }
        if (nome.empty() || nome.front() == '.' || nome.front() == '-') return false;
        for (char c : nome) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
        }
    }
    // Five digits at most keeps std::stoi within int range; the check below then refuses values
    // such as 65536.
    if (porta.size() > 5) return false;
    for (char c : porta) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    if (!porta.empty() && std::stoi(porta) > 65535) return false;
    return true;
}

bool host_loopback(const std::string& host) {
    std::string nome = host;
    if (!nome.empty() && nome.front() == '[') {
        // Without a "]" the search gives npos, and adding 1 wraps to 0; the name becomes empty and
        // the answer is false.
        nome = nome.substr(0, nome.find(']') + 1);
        return nome == "[::1]";
    }
    nome = nome.substr(0, nome.find(':'));
    for (auto& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return nome == "127.0.0.1" || nome == "localhost";
}

// Loopback hosts get plain http and all others https. Nothing is put between the parts, so caminho
// must bring its own leading "/".
std::string montar_url(const std::string& host, const std::string& caminho) {
    return (host_loopback(host) ? "http://" : "https://") + host + caminho;
}

std::string montar_url_http(const std::string& host, const std::string& caminho) {
    return "http://" + host + caminho;
}

bool endereco_no_host(const std::string& url, const std::string& host) {
    if (!host_valido(host)) return false;
    auto minusculas = [](std::string t) {
        for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    const bool http = host_loopback(host);
    const std::string esquema = http ? "http://" : "https://";
    if (minusculas(url.substr(0, esquema.size())) != esquema) return false;
    const std::string resto = url.substr(esquema.size());
    // The authority ends at the first of these characters; browsers read a backslash there as a
    // slash.
    const std::string autoridade = minusculas(resto.substr(0, resto.find_first_of("/?#\\")));
    const std::string esperado = minusculas(host);
    // The default port may be written out or left off: 80 for loopback, 443 otherwise.
    return autoridade == esperado || autoridade == esperado + (http ? ":80" : ":443");
}

// The configured host is checked again here, because a Configuracoes can be filled by other means
// than the loader. An invalid one falls back to the default for the role, and an unknown role
// gives "".
std::string Configuracoes::host(const std::string& papel) const {
    if (auto it = hosts.find(papel); it != hosts.end() && host_valido(it->second)) return it->second;
    if (auto it = hosts_padrao().find(papel); it != hosts_padrao().end()) return it->second;
    return {};
}

void restringir_ao_usuario(const std::filesystem::path& arquivo) {
    std::error_code ec;
#ifndef _WIN32
    // Replaces the whole mode, which drops group and other access. With ec passed, a failure does
    // not throw.
    std::filesystem::permissions(arquivo, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
#else
    (void)arquivo;
#endif
}

// Reads the file over a set of defaults. Bad hosts do not stop the load, but a new store key that
// cannot be written throws ErroConfiguracoes.
Configuracoes carregar_configuracoes(const std::filesystem::path& arquivo) {
    Configuracoes c;
    c.legado_raiz = legado_raiz_padrao();
    c.hosts = hosts_padrao();

    const QString nome = QString::fromStdString(utf8_caminho(arquivo));
    QSettings s(nome, QSettings::IniFormat);

    // Presence decides, not validity. A malformed or empty key is kept and flagged through
    // chave_loja_valida, because putting a new one in its place would lose the key the user has in
    // the file.
    const bool tem_chave = s.contains(QStringLiteral("store/key"));
    if (tem_chave) {
        c.chave_loja = ler(s, "store/key");
        c.chave_loja_valida = fernet::chave_valida(c.chave_loja);
    } else {
        c.chave_loja = fernet::gerar_chave();
        c.chave_loja_valida = true;
        c.chave_loja_gerada = true;
        // Written before the function returns, so a generated key is not handed to the caller
        // unless it is also in the file.
        gravar_chave_nova(arquivo, c.chave_loja);
    }

    // Read without the trimming that ler does, so that blanks at the ends of the key material are
    // kept.
    c.legado_material_1 = texto_de(s.value(QStringLiteral("legacy/key_material_1"))).toStdString();
    c.legado_material_2 = texto_de(s.value(QStringLiteral("legacy/key_material_2"))).toStdString();
    if (auto raiz = ler(s, "legacy/root"); !raiz.empty()) c.legado_raiz = caminho_utf8(raiz);

    c.suporte_email = ler(s, "support/email");
    c.suporte_telefone = ler(s, "support/phone");

    for (const auto& [papel, padrao] : hosts_padrao()) {
        const std::string chave = "hosts/" + papel;
        // An absent entry silently keeps the default, while one that is present but empty or
        // malformed also adds a warning.
        if (!s.contains(QString::fromStdString(chave))) continue;
        std::string valor = ler(s, chave.c_str());
        if (host_valido(valor)) {
            c.hosts[papel] = valor;
        } else {
            c.avisos.push_back("Configuração [hosts] " + papel + " inválida; usando " + padrao);
        }
    }

    c.navegador_chrome = ler(s, "browser/chrome");
    c.navegador_chromedriver = ler(s, "browser/chromedriver");
    // An absent or invalid host leaves the member's initial value in place, without a warning.
    if (auto h = ler(s, "browser/driver_host"); host_valido(h)) c.navegador_host_drivers = h;
    return c;
}

// Before any settings are installed, the first call installs the defaults. The returned pointer
// keeps its snapshot alive and unchanged even if definir_configuracoes replaces it meanwhile, so a
// caller should hold one pointer for values that belong together.
std::shared_ptr<const Configuracoes> configuracoes() {
    std::lock_guard lock(g_mutex);
    if (!g_config) {
        auto padrao = std::make_shared<Configuracoes>();
        padrao->legado_raiz = legado_raiz_padrao();
        padrao->hosts = hosts_padrao();
        g_config = std::move(padrao);
    }
    return g_config;
}

void definir_configuracoes(const Configuracoes& c) {
    // The copy is made before taking the lock, which then covers only the pointer swap.
    auto nova = std::make_shared<const Configuracoes>(c);
    std::lock_guard lock(g_mutex);
    g_config = std::move(nova);
}

}  // namespace arbenta
