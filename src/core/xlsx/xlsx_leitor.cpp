#include "core/xlsx/xlsx_leitor.h"

#include "core/caminhos.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace arbenta::xlsx {

namespace {

constexpr int MAX_LINHAS = 1048576;
constexpr int MAX_COLUNAS = 16384;

// ---------------------------------------------------------------------------------------------
// The archive, held in memory.

class Arquivo {
public:
    Arquivo(std::string bytes, std::size_t limite) : bytes_(std::move(bytes)), limite_(limite) {
        zip_error_t erro;
        zip_error_init(&erro);
        zip_source_t* fonte = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &erro);
        if (fonte == nullptr) {
            zip_error_fini(&erro);
            throw ErroXlsx("Arquivo não é uma planilha XLSX válida.");
        }
        zip_ = zip_open_from_source(fonte, ZIP_RDONLY, &erro);
        zip_error_fini(&erro);
        if (zip_ == nullptr) {
            zip_source_free(fonte);
            throw ErroXlsx("Arquivo não é uma planilha XLSX válida (não é um arquivo ZIP).");
        }
    }
    ~Arquivo() {
        if (zip_ != nullptr) zip_discard(zip_);
    }
    Arquivo(const Arquivo&) = delete;
    Arquivo& operator=(const Arquivo&) = delete;

    // Index of an entry by part name (part names are case-insensitive in this format).
    std::optional<zip_uint64_t> localizar(const std::string& nome) const {
        zip_int64_t i = zip_name_locate(zip_, nome.c_str(), 0);
        if (i < 0) i = zip_name_locate(zip_, nome.c_str(), ZIP_FL_NOCASE);
        if (i < 0) return std::nullopt;
        return static_cast<zip_uint64_t>(i);
    }

    std::optional<std::string> ler(const std::string& nome) const {
        const auto i = localizar(nome);
        if (!i) return std::nullopt;
        return ler_indice(*i, nome);
    }

private:
    std::string ler_indice(zip_uint64_t indice, const std::string& nome) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_, indice, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0 && st.size > limite_)
            throw ErroXlsx("Parte da planilha grande demais: " + nome);
        zip_file_t* f = zip_fopen_index(zip_, indice, 0);
        if (f == nullptr) throw ErroXlsx("Não foi possível ler a parte da planilha: " + nome);
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guarda(f, zip_fclose);
        std::string dados;
        char bloco[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(f, bloco, sizeof bloco);
            if (n < 0) throw ErroXlsx("Parte da planilha danificada: " + nome);
            if (n == 0) break;
            if (dados.size() + static_cast<std::size_t>(n) > limite_)
                throw ErroXlsx("Parte da planilha grande demais: " + nome);
            dados.append(bloco, static_cast<std::size_t>(n));
        }
        return dados;
    }

    std::string bytes_;
    std::size_t limite_;
    zip_t* zip_ = nullptr;
};

std::string ler_bytes(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw ErroXlsx("Não foi possível abrir o arquivo: " + nome_arquivo_utf8(arquivo));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ErroXlsx("Não foi possível ler o arquivo: " + nome_arquivo_utf8(arquivo));
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// XML helpers: elements are matched by local name, whatever prefix the writer used.

const char* nome_local(const char* nome) {
    const char* dois_pontos = std::strrchr(nome, ':');
    return dois_pontos != nullptr ? dois_pontos + 1 : nome;
}

bool e(const pugi::xml_node& no, const char* nome) {
    return no.type() == pugi::node_element && std::strcmp(nome_local(no.name()), nome) == 0;
}

pugi::xml_node filho(const pugi::xml_node& no, const char* nome) {
    for (pugi::xml_node f : no.children())
        if (e(f, nome)) return f;
    return {};
}

const char* atributo(const pugi::xml_node& no, const char* nome) {
    for (pugi::xml_attribute a : no.attributes())
        if (std::strcmp(nome_local(a.name()), nome) == 0) return a.value();
    return nullptr;
}

pugi::xml_document analisar(const std::string& xml, const std::string& parte) {
    pugi::xml_document doc;
    const auto r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) throw ErroXlsx("XML inválido na parte da planilha: " + parte);
    return doc;
}

// Text escaped by the format as _xHHHH_ (control characters and the like) back to UTF-8.
void anexar_utf8(std::string& saida, unsigned cp) {
    if (cp < 0x80) {
        saida += static_cast<char>(cp);
    } else if (cp < 0x800) {
        saida += static_cast<char>(0xC0 | (cp >> 6));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        saida += static_cast<char>(0xE0 | (cp >> 12));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int valor_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string desescapar(const char* texto) {
    std::string s(texto);
    if (s.find("_x") == std::string::npos) return s;
    std::string saida;
    saida.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            unsigned cp = 0;
            bool ok = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int h = valor_hex(s[i + k]);
                if (h < 0) {
                    ok = false;
                    break;
                }
                cp = cp * 16 + static_cast<unsigned>(h);
            }
            // Surrogate halves are not characters on their own: keep the text as written.
            if (ok && (cp < 0xD800 || cp > 0xDFFF)) {
                anexar_utf8(saida, cp);
                i += 6;
                continue;
            }
        }
        saida += s[i];
    }
    return saida;
}

// The text of a string item (<si> or <is>): a plain <t>, or the <t> of every rich run
// concatenated. Phonetic runs (<rPh>) are not part of the text.
std::string texto_item(const pugi::xml_node& item) {
    std::string texto;
    for (pugi::xml_node f : item.children()) {
        if (e(f, "t")) {
            texto += desescapar(f.text().get());
        } else if (e(f, "r")) {
            const pugi::xml_node t = filho(f, "t");
            if (t) texto += desescapar(t.text().get());
        }
    }
    return texto;
}

// ---------------------------------------------------------------------------------------------
// Part names and relationships.

std::string pasta_da_parte(const std::string& parte) {
    const auto barra = parte.rfind('/');
    return barra == std::string::npos ? std::string() : parte.substr(0, barra + 1);
}

std::string rels_da_parte(const std::string& parte) {
    const auto barra = parte.rfind('/');
    if (barra == std::string::npos) return "_rels/" + parte + ".rels";
    return parte.substr(0, barra + 1) + "_rels/" + parte.substr(barra + 1) + ".rels";
}

// Resolves a relationship target against the folder of its source part into a part name of the
// archive. Absolute targets start at the archive's root; ".." never climbs above it.
std::optional<std::string> resolver_alvo(const std::string& pasta_origem, std::string alvo) {
    for (char& c : alvo)
        if (c == '\\') c = '/';
    std::string caminho = (!alvo.empty() && alvo[0] == '/') ? alvo : pasta_origem + alvo;
    std::vector<std::string> partes;
    std::size_t inicio = 0;
    while (inicio <= caminho.size()) {
        const auto fim = std::min(caminho.find('/', inicio), caminho.size());
        const std::string seg = caminho.substr(inicio, fim - inicio);
        if (seg == "..") {
            if (partes.empty()) return std::nullopt;
            partes.pop_back();
        } else if (!seg.empty() && seg != ".") {
            partes.push_back(seg);
        }
        inicio = fim + 1;
    }
    if (partes.empty()) return std::nullopt;
    std::string nome;
    for (const auto& p : partes) {
        if (!nome.empty()) nome += '/';
        nome += p;
    }
    return nome;
}

struct Relacao {
    std::string id;
    std::string tipo;
    std::string parte;  // resolved part name
};

std::vector<Relacao> ler_relacoes(const Arquivo& zip, const std::string& parte) {
    std::vector<Relacao> relacoes;
    const std::string nome_rels = rels_da_parte(parte);
    const auto xml = zip.ler(nome_rels);
    if (!xml) return relacoes;
    const pugi::xml_document doc = analisar(*xml, nome_rels);
    for (pugi::xml_node r : filho(doc, "Relationships").children()) {
        if (!e(r, "Relationship")) continue;
        const char* modo = atributo(r, "TargetMode");
        if (modo != nullptr && std::strcmp(modo, "External") == 0) continue;
        const char* id = atributo(r, "Id");
        const char* alvo = atributo(r, "Target");
        const char* tipo = atributo(r, "Type");
        if (id == nullptr || alvo == nullptr) continue;
        auto resolvido = resolver_alvo(pasta_da_parte(parte), alvo);
        if (!resolvido) continue;
        relacoes.push_back({id, tipo != nullptr ? tipo : "", *resolvido});
    }
    return relacoes;
}

bool tipo_termina_em(const Relacao& r, const char* sufixo) {
    const std::size_t n = std::strlen(sufixo);
    return r.tipo.size() >= n && r.tipo.compare(r.tipo.size() - n, n, sufixo) == 0;
}

std::string localizar_workbook(const Arquivo& zip) {
    for (const auto& r : ler_relacoes(zip, ""))  // "_rels/.rels"
        if (tipo_termina_em(r, "/officeDocument") && zip.localizar(r.parte)) return r.parte;
    return "xl/workbook.xml";
}

std::vector<std::string> ler_textos_compartilhados(const Arquivo& zip, const std::string& parte) {
    std::vector<std::string> textos;
    const auto xml = zip.ler(parte);
    if (!xml) return textos;
    const pugi::xml_document doc = analisar(*xml, parte);
    for (pugi::xml_node si : filho(doc, "sst").children())
        if (e(si, "si")) textos.push_back(texto_item(si));
    return textos;
}

// ---------------------------------------------------------------------------------------------
// Cells.

bool ler_inteiro(const char* texto, long long& valor) {
    if (texto == nullptr || *texto == '\0') return false;
    valor = 0;
    for (const char* p = texto; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        valor = valor * 10 + (*p - '0');
        if (valor > 1'000'000'000) return false;
    }
    return true;
}

std::string texto_celula(const pugi::xml_node& c, const std::vector<std::string>& compartilhados) {
    const char* tipo = atributo(c, "t");
    const std::string t = tipo != nullptr ? tipo : "n";
    const pugi::xml_node v = filho(c, "v");
    const char* valor = v ? v.text().get() : "";
    if (t == "inlineStr") {
        const pugi::xml_node is = filho(c, "is");
        return is ? texto_item(is) : std::string(valor);
    }
    if (!v) return {};
    if (t == "s") {
        long long indice = 0;
        if (!ler_inteiro(valor, indice) || indice >= static_cast<long long>(compartilhados.size()))
            throw ErroXlsx("Referência a texto compartilhado inválida na planilha.");
        return compartilhados[static_cast<std::size_t>(indice)];
    }
    if (t == "b") return std::strcmp(valor, "0") == 0 ? "FALSE" : (std::strcmp(valor, "1") == 0 ? "TRUE" : valor);
    if (t == "str") return desescapar(valor);
    return valor;  // numbers, errors, ISO dates: the text as written
}

void ler_celulas(const pugi::xml_document& doc, const std::vector<std::string>& compartilhados, Planilha& planilha) {
    // Worksheets and macro sheets keep their cells in sheetData; chart sheets have none.
    const pugi::xml_node dados = filho(doc.document_element(), "sheetData");
    int linha = -1;
    for (pugi::xml_node row : dados.children()) {
        if (!e(row, "row")) continue;
        long long r = 0;
        if (ler_inteiro(atributo(row, "r"), r) && r >= 1 && r <= MAX_LINHAS)
            linha = static_cast<int>(r - 1);
        else
            ++linha;
        if (linha >= MAX_LINHAS) throw ErroXlsx("Planilha com linhas além do limite.");
        // A cell without a reference follows the previous cell of its row.
        int linha_anterior = linha;
        int coluna = -1;
        for (pugi::xml_node c : row.children()) {
            if (!e(c, "c")) continue;
            int l = linha_anterior;
            int col = coluna + 1;
            const char* ref = atributo(c, "r");
            if (ref != nullptr && *ref != '\0' && !converter_referencia(ref, l, col))
                throw ErroXlsx(std::string("Referência de célula inválida: ") + ref);
            if (col >= MAX_COLUNAS) throw ErroXlsx("Planilha com colunas além do limite.");
            linha_anterior = l;
            coluna = col;
            std::string texto = texto_celula(c, compartilhados);
            if (!texto.empty()) planilha.celulas.push_back({l, col, std::move(texto)});
        }
    }
}

void percorrer(const std::filesystem::path& arquivo, const std::function<void(const Planilha&)>& ao_ler,
               std::size_t limite_entrada, std::size_t max_abas);

}  // namespace

bool converter_referencia(const std::string& referencia, int& linha, int& coluna) {
    std::size_t i = 0;
    long long col = 0;
    while (i < referencia.size() && i < 4) {
        char ch = referencia[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') break;
        col = col * 26 + (ch - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > MAX_COLUNAS) return false;
    long long lin = 0;
    const std::size_t inicio_digitos = i;
    for (; i < referencia.size(); ++i) {
        const char ch = referencia[i];
        if (ch < '0' || ch > '9') return false;
        lin = lin * 10 + (ch - '0');
        if (lin > MAX_LINHAS) return false;
    }
    if (i == inicio_digitos || lin < 1) return false;
    linha = static_cast<int>(lin - 1);
    coluna = static_cast<int>(col - 1);
    return true;
}

std::vector<std::vector<std::string>> Planilha::como_grade() const {
    std::vector<std::vector<std::string>> grade;
    for (const Celula& c : celulas) {
        if (c.linha < 0 || c.coluna < 0) continue;
        const auto l = static_cast<std::size_t>(c.linha);
        const auto col = static_cast<std::size_t>(c.coluna);
        if (grade.size() <= l) grade.resize(l + 1);
        if (grade[l].size() <= col) grade[l].resize(col + 1);
        grade[l][col] = c.texto;
    }
    return grade;
}

std::vector<Planilha> ler_planilhas(const std::filesystem::path& arquivo) {
    return ler_planilhas(arquivo, LIMITE_ENTRADA_PADRAO);
}

std::vector<Planilha> ler_planilhas(const std::filesystem::path& arquivo, std::size_t limite_entrada) {
    std::vector<Planilha> planilhas;
    percorrer_planilhas(arquivo, [&](const Planilha& p) { planilhas.push_back(p); }, limite_entrada);
    return planilhas;
}

void percorrer_planilhas(const std::filesystem::path& arquivo, const std::function<void(const Planilha&)>& ao_ler,
                         std::size_t limite_entrada) {
    percorrer(arquivo, ao_ler, limite_entrada, static_cast<std::size_t>(-1));
}

Planilha ler_primeira_planilha(const std::filesystem::path& arquivo) {
    std::optional<Planilha> primeira;
    percorrer(arquivo, [&](const Planilha& p) { primeira = p; }, LIMITE_ENTRADA_PADRAO, 1);
    if (!primeira) throw ErroXlsx("A planilha não tem nenhuma aba.");
    return std::move(*primeira);
}

namespace {

void percorrer(const std::filesystem::path& arquivo, const std::function<void(const Planilha&)>& ao_ler,
               std::size_t limite_entrada, std::size_t max_abas) {
    Arquivo zip(ler_bytes(arquivo), limite_entrada);

    const std::string parte_workbook = localizar_workbook(zip);
    const auto xml_workbook = zip.ler(parte_workbook);
    if (!xml_workbook) throw ErroXlsx("Arquivo não é uma planilha XLSX válida (sem pasta de trabalho).");
    const pugi::xml_document workbook = analisar(*xml_workbook, parte_workbook);
    const auto relacoes = ler_relacoes(zip, parte_workbook);

    std::string parte_textos = pasta_da_parte(parte_workbook) + "sharedStrings.xml";
    for (const auto& r : relacoes)
        if (tipo_termina_em(r, "/sharedStrings")) parte_textos = r.parte;
    const std::vector<std::string> compartilhados = ler_textos_compartilhados(zip, parte_textos);

    const pugi::xml_node sheets = filho(filho(workbook, "workbook"), "sheets");
    std::size_t lidas = 0;
    for (pugi::xml_node sheet : sheets.children()) {
        if (!e(sheet, "sheet")) continue;
        if (lidas++ == max_abas) break;
        Planilha planilha;
        const char* nome = atributo(sheet, "name");
        planilha.nome = nome != nullptr ? nome : "";
        const char* id = atributo(sheet, "id");
        const Relacao* relacao = nullptr;
        for (const auto& r : relacoes)
            if (id != nullptr && r.id == id) relacao = &r;
        if (relacao == nullptr) throw ErroXlsx("Aba sem conteúdo na planilha: " + planilha.nome);
        const auto xml = zip.ler(relacao->parte);
        if (!xml) throw ErroXlsx("Aba sem conteúdo na planilha: " + planilha.nome);
        const pugi::xml_document doc = analisar(*xml, relacao->parte);
        ler_celulas(doc, compartilhados, planilha);
        ao_ler(planilha);
    }
}

}  // namespace

}  // namespace arbenta::xlsx
