/*
 * Resolves the folder that receives a company's batch reports, searching the disk before creating
 * anything for that company. obter_pasta_relatorio drives the work: it checks the CNPJ, derives
 * the competence from the batch, makes the shared base folders, scans them for the company and
 * falls back to a new folder. The name built for a new folder starts with the same digits the scan
 * looks for, so the next run finds it again. Nothing is kept between calls; the disk is the only
 * memory. Failures to create a folder leave as ErroRelatorio.
 */
#include "core/consulta/pasta_relatorio.h"

#include "core/caminhos.h"
#include "core/consulta/competencias_lote.h"
#include "core/texto.h"
#include "core/tipo_caminho.h"

#include <system_error>

namespace arbenta::consulta {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view PROIBIDOS_WINDOWS = "<>:\"/\\|?*";
// Characters of a trimmed folder name that the MDF-e rule reads digits from.
constexpr std::size_t CARACTERES_COM_CNPJ = 20;

// An unset error code means that the system call succeeded but the path is something other than a
// folder, hence the fixed reason.
[[noreturn]] void falhar_pasta(const std::string& acao, const fs::path& pasta, const std::error_code& erro) {
    throw ErroRelatorio("Não foi possível " + acao + " a pasta " + caminho_exibido(pasta) + ": " +
                        (erro ? erro.message() : std::string("não é uma pasta")));
}

// Creates the folder with its missing parents; it must then be a folder (a link to one counts).
void criar_pastas(const fs::path& pasta) {
    std::error_code erro;
    fs::create_directories(pasta, erro);
    // is_directory overwrites the code from create_directories, so that code is tested first.
    if (erro || !fs::is_directory(pasta, erro)) falhar_pasta("criar", pasta, erro);
}

bool pasta_de_verdade(const fs::directory_entry& entrada) { return pasta_real(entrada.path()); }

// Only the first text is folded to upper case; the second must already be in upper case.
bool maiuscula_ascii_igual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, in any case, alone or before an extension (Windows also
// ignores blanks between the device name and the point).
bool nome_de_dispositivo(std::string_view nome) {
    // Without a point, find gives npos and the whole name is the base; "con .txt" gives "con " and
    // then "con".
    std::string_view base = nome.substr(0, nome.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view d : {"CON", "PRN", "AUX", "NUL"})
        if (maiuscula_ascii_igual(base, d)) return true;
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
        return maiuscula_ascii_igual(base.substr(0, 3), "COM") || maiuscula_ascii_igual(base.substr(0, 3), "LPT");
    return false;
}

// The digits among the first n characters of the text.
std::string digitos_iniciais(std::string_view texto, std::size_t n) {
    std::string digitos;
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texto.size() && caracteres < n; ++i) {
        const char c = texto[i];
        // UTF-8 continuation bytes are not counted, so an accented letter is one character of the
        // limit, not two.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++caracteres;
        if (eh_digito(c)) digitos += c;
    }
    return digitos;
}

// The CNPJ must not be empty, as every name starts with the empty text. With 12345678000199, the
// tolerant rule also accepts "12.345.678.0001-99 - X": its first 18 characters hold the 14 digits.
bool nome_da_empresa(std::string_view nome, const std::string& cnpj, bool tolerante) {
    if (!tolerante) return nome.starts_with(cnpj);
    const std::string aparado = aparar(nome);
    return aparado.starts_with(cnpj) || digitos_iniciais(aparado, CARACTERES_COM_CNPJ).starts_with(cnpj);
}

// The first real folder of the base folder that belongs to the company, in listing order.
std::optional<fs::path> procurar_pasta_empresa(const fs::path& base, const std::string& cnpj,
                                               const PerfilConsulta& perfil, const SaidaRelatorio& saida) {
    const bool tolerante = perfil.regras.relatorios.busca_pasta_tolerante;
    std::error_code erro;
    fs::directory_iterator it(base, erro);
    // A failed increment sets the code and ends the loop, so the code tells a broken listing from
    // one that simply ran out.
    for (; !erro && it != fs::directory_iterator(); it.increment(erro)) {
        if (pasta_de_verdade(*it) && nome_da_empresa(nome_arquivo_utf8(it->path()), cnpj, tolerante))
            return it->path();
    }
    if (!erro) return std::nullopt;
    if (!perfil.regras.relatorios.ignora_falha_listagem) falhar_pasta("listar", base, erro);
    saida.registrar("⚠️ Erro ao procurar pasta do CNPJ: " + erro.message());
    return std::nullopt;
}

}  // namespace

fs::path obter_pasta_raiz(const Configuracoes& configuracoes) {
    const fs::path raiz = configuracoes.legado_raiz;
    criar_pastas(raiz);
    return raiz;
}

// For example, " ACME: Filial / Sul. " becomes "ACME Filial Sul": the colon and slash go, the two
// blanks left around the slash merge, and the final dot is dropped.
std::string limpar_nome_windows(std::string_view nome) {
    const std::string aparado = aparar(nome);
    std::string sem_proibidos;
    sem_proibidos.reserve(aparado.size());
    for (std::size_t i = 0; i < aparado.size();) {
        const std::size_t inicio = i;
        char32_t cp = 0;
        // A successful decode moves i past the character, so inicio to i spans its bytes.
        if (!decodificar_utf8(aparado, i, cp)) {
            ++i;  // a stray byte cannot name a folder either
            continue;
        }
        // The range test comes before the cast: cut to one byte, U+013A would look like a colon.
        if (cp < 0x80 && PROIBIDOS_WINDOWS.find(static_cast<char>(cp)) != std::string_view::npos) continue;
        // Tabs and line breaks are white space and become blanks below; other controls go.
        if ((cp < 0x20 || cp == 0x7F) && !e_branco(cp)) continue;
        sem_proibidos.append(aparado, inicio, i - inicio);
    }
    // Blanks are joined only after the removals, since a removed character can leave two side by
    // side.
    std::string limpo = aparar(juntar_brancos(sem_proibidos));
    while (!limpo.empty() && (limpo.back() == '.' || limpo.back() == ' ')) limpo.pop_back();
    if (nome_de_dispositivo(limpo)) return {};
    return limpo;
}

std::string nome_empresa(const std::optional<Empresa>& empresa) { return empresa ? campo(*empresa, "nome") : std::string(); }

std::string cnpj_empresa(const std::optional<Empresa>& empresa) {
    return empresa ? somente_digitos(campo(*empresa, "cnpj")) : std::string();
}

std::string nome_pasta_empresa(const std::string& cnpj, std::string_view nome) {
    const std::string limpo = limpar_nome_windows(nome);
    return limpo.empty() ? cnpj : cnpj + " - " + limpo;
}

fs::path obter_pasta_relatorio(const PerfilConsulta& perfil, const std::vector<ItemLote>& lote,
                               const std::optional<Empresa>& empresa, const Configuracoes& configuracoes,
                               const SaidaRelatorio& saida) {
    const std::string nome = nome_empresa(empresa);
    const std::string cnpj = cnpj_empresa(empresa);
    // This also protects the search below, where empty digits would match the first real folder.
    if (cnpj.empty()) throw ErroRelatorio(std::string(perfil.erro_sem_cnpj));
    const DadosCompetencia competencia = obter_competencia_por_chave(obter_chave_base_relatorio(lote, perfil), perfil);

    // The accented name goes through caminho_utf8 because a plain narrow string is read in the
    // system's code page on Windows.
    const fs::path base = obter_pasta_raiz(configuracoes) / "Downloads" / caminho_utf8("Destinatário") / competencia.ano /
                          competencia.mes / std::string(perfil.pasta_consultas);
    criar_pastas(base);
    const auto registrar = [&](const std::string& linha) {
        if (perfil.regras.relatorios.registra_busca_pasta) saida.registrar(linha);
    };
    registrar("📁 Pasta base da competência: " + caminho_exibido(base));
    registrar("🔎 Procurando pasta que começa com o CNPJ: " + cnpj);

    if (auto achada = procurar_pasta_empresa(base, cnpj, perfil, saida)) {
        registrar("✅ Pasta correspondente encontrada: " + caminho_exibido(*achada));
        return *achada;
    }

    const fs::path pasta = base / caminho_utf8(nome_pasta_empresa(cnpj, nome));
    std::error_code erro;
    // A folder already there is no error, so after a listing failure that was passed over, an
    // existing folder of this exact name is reused.
    fs::create_directory(pasta, erro);
    // Only a real folder: a file or a link of that name is not the company's folder.
    if (erro || !pasta_real(pasta)) falhar_pasta("criar", pasta, erro);
    registrar("⚠️ Pasta do CNPJ não encontrada.");
    registrar("📁 Pasta criada automaticamente: " + caminho_exibido(pasta));
    return pasta;
}

}  // namespace arbenta::consulta
