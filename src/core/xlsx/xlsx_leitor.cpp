/*
 * Turns an XLSX file into cells, delivered sheet by sheet. The whole archive sits in memory while
 * its parts are unpacked in blocks and pushed through Expat, whose callbacks drive small state
 * machines keyed on element depth. The order is fixed: workbook, its relationships, shared
 * strings, then the sheets, because a sheet names its part through a relationship and its cells
 * point into the shared strings by index. One budget is carried across the sheets, so its caps
 * apply to the file as a whole. Problems found in the input are thrown as ErroXlsx, which may come
 * after some cells were already delivered.
 */
#include "core/xlsx/xlsx_leitor.h"

#include "core/caminhos.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>

namespace arbenta::xlsx {

namespace {

// Row numbers in the file run from 1 to this value; the indexes kept in cells are one less.
constexpr int MAX_LINHAS = 1048576;
// Column XFD: 24*676 + 6*26 + 4 = 16384. Indexes kept in cells stop at 16383.
constexpr int MAX_COLUNAS = 16384;
// A relationship part or the workbook's sheet list holds no more than this.
constexpr std::size_t MAX_RELACOES = 100'000;
// Tested before a sheet is added, so exactly this many are still accepted.
constexpr std::size_t MAX_ABAS = 10'000;
constexpr std::size_t MAX_TEXTOS_COMPARTILHADOS = 2'000'000;
// No single tag, attribute or name of a part may be longer (the parser would hold it whole).
constexpr std::size_t MAX_MARCA = std::size_t{8} * 1024 * 1024;
// Elements nest a few levels in every part; the parser keeps one entry per open element.
constexpr int MAX_PROFUNDIDADE_XML = 256;

// "500.000": whole numbers in messages, Brazilian style.
std::string com_pontos(std::size_t n) {
    // Works from the right, so a dot put in never shifts the places still to come: "1048576" gives
    // "1048.576", then "1.048.576". With three digits or fewer the loop does not run.
    std::string s = std::to_string(n);
    for (std::size_t i = s.size(); i > 3; i -= 3) s.insert(i - 3, ".");
    return s;
}

// ---------------------------------------------------------------------------------------------
// The archive, held in memory; its parts are unpacked piece by piece.

class Arquivo {
public:
    // Keeps a reference to limites, which must outlive this object, and owns the bytes that libzip
    // reads from. bytes_ must not change while zip_ is open.
    Arquivo(std::string bytes, const Limites& limites) : bytes_(std::move(bytes)), limites_(limites) {
        zip_error_t erro;
        zip_error_init(&erro);
        // The 0 tells libzip not to free the buffer: it reads straight from bytes_, which stays
        // the owner.
        zip_source_t* fonte = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &erro);
        if (fonte == nullptr) {
            zip_error_fini(&erro);
            throw ErroXlsx("Arquivo não é uma planilha XLSX válida.");
        }
        zip_ = zip_open_from_source(fonte, ZIP_RDONLY, &erro);
        zip_error_fini(&erro);
        if (zip_ == nullptr) {
            // A successful open takes the source over; after a failed one it still belongs to the
            // caller and would leak without this call.
            zip_source_free(fonte);
            throw ErroXlsx("Arquivo não é uma planilha XLSX válida (não é um arquivo ZIP).");
        }
    }
    ~Arquivo() {
        // Closes without writing anything back. The destructor body runs before the members are
        // destroyed, so bytes_ is still there while libzip lets go of it.
        if (zip_ != nullptr) zip_discard(zip_);
    }
    // A copy would close the same zip_ twice, and its zip_ would still read from the bytes_ of the
    // first object.
    Arquivo(const Arquivo&) = delete;
    Arquivo& operator=(const Arquivo&) = delete;

    // Index of an entry by part name (part names are case-insensitive in this format).
    std::optional<zip_uint64_t> localizar(const std::string& nome) const {
        // The exact name is tried first, so it wins when two entries differ only in case.
        zip_int64_t i = zip_name_locate(zip_, nome.c_str(), 0);
        if (i < 0) i = zip_name_locate(zip_, nome.c_str(), ZIP_FL_NOCASE);
        if (i < 0) return std::nullopt;
        return static_cast<zip_uint64_t>(i);
    }

    // Hands the unpacked part to parte piece by piece. False when there is no such part.
    bool ler(const std::string& nome, const std::function<void(const char*, std::size_t)>& parte) {
        const auto indice = localizar(nome);
        if (!indice) return false;
        zip_stat_t st;
        zip_stat_init(&st);
        // The size declared in the archive allows an early refusal before anything is unpacked. It
        // is only a claim and may be absent, so the loop below counts the real bytes as well.
        if (zip_stat_index(zip_, *indice, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0 &&
            st.size > limites_.bytes_entrada)
            throw ErroXlsx("Parte da planilha grande demais: " + nome);
        zip_file_t* f = zip_fopen_index(zip_, *indice, 0);
        if (f == nullptr) throw ErroXlsx("Não foi possível ler a parte da planilha: " + nome);
        // Closes the entry on every way out, including an exception thrown by parte in the middle
        // of the part.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guarda(f, zip_fclose);
        std::size_t lidos_da_parte = 0;
        char bloco[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(f, bloco, sizeof bloco);
            if (n < 0) throw ErroXlsx("Parte da planilha danificada: " + nome);
            if (n == 0) break;
            const auto tamanho = static_cast<std::size_t>(n);
            lidos_da_parte += tamanho;
            // lidos_ is never reset: it adds up the unpacked bytes of the parts read through this
            // object, and a part read twice counts twice. Both totals are checked before the block
            // is handed over, so parte never receives bytes past a cap.
            lidos_ += tamanho;
            if (lidos_da_parte > limites_.bytes_entrada) throw ErroXlsx("Parte da planilha grande demais: " + nome);
            if (lidos_ > limites_.bytes_lidos) throw ErroXlsx("A planilha é grande demais para ser lida.");
            parte(bloco, tamanho);
        }
        return true;
    }

private:
    std::string bytes_;
    const Limites& limites_;
    zip_t* zip_ = nullptr;
    std::size_t lidos_ = 0;
};

// Returns the file's bytes, at most limite of them. The size on disk is only a shortcut: when it
// can't be had, ec takes the error and the loop still enforces the limit, as it does for a file
// that grows while being read.
std::string ler_bytes(const std::filesystem::path& arquivo, std::size_t limite) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw ErroXlsx("Não foi possível abrir o arquivo: " + nome_arquivo_utf8(arquivo));
    std::error_code ec;
    const auto tamanho = std::filesystem::file_size(arquivo, ec);
    if (!ec && tamanho > limite) throw ErroXlsx("Arquivo grande demais para uma planilha: " + nome_arquivo_utf8(arquivo));
    std::string bytes;
    char bloco[64 * 1024];
    // The last block is usually short, which makes read fail while gcount still holds its bytes. A
    // file of 70,000 bytes gives 65,536, then 4,464 with a failed read, then 0, which ends the
    // loop.
    while (in.read(bloco, sizeof bloco) || in.gcount() > 0) {
        bytes.append(bloco, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > limite) throw ErroXlsx("Arquivo grande demais para uma planilha: " + nome_arquivo_utf8(arquivo));
    }
    // Reaching the end of the file also sets the stream's fail state; only bad() tells a real read
    // error from it.
    if (in.bad()) throw ErroXlsx("Não foi possível ler o arquivo: " + nome_arquivo_utf8(arquivo));
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Streaming XML: elements are matched by local name, whatever prefix the writer used. Handlers
// never let an exception cross the parser's C frames: the first one is kept, the parser is
// stopped, and it is thrown again once the parser has returned.

const char* nome_local(const char* nome) {
    // "x:row" gives "row", and a name without a colon comes back as it is. The result points into
    // the string received, so it lives no longer than that string.
    const char* dois_pontos = std::strrchr(nome, ':');
    return dois_pontos != nullptr ? dois_pontos + 1 : nome;
}

bool igual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Expat hands attributes over as name, value, name, value, ending in a null pointer, hence the
// step of 2. Prefixes are ignored, so "id" finds r:id but not sheetId, and the first match wins.
// The value returned belongs to the parser and must be copied to outlast the callback.
const char* atributo(const char** atributos, const char* nome) {
    for (const char** a = atributos; a != nullptr && *a != nullptr; a += 2)
        if (igual(nome_local(a[0]), nome)) return a[1];
    return nullptr;
}

// Base of the part readers. An object serves one part: alimentar is called for each block, then
// terminar once, and the derived class receives abrir, texto and fechar in document order from
// inside those calls.
class AnalisadorXml {
public:
    // The null encoding lets the document state its own. If the parser can't be created the
    // constructor throws and the destructor does not run, so there is nothing to free.
    explicit AnalisadorXml(std::string parte) : parte_(std::move(parte)), p_(XML_ParserCreate(nullptr)) {
        if (p_ == nullptr) throw ErroXlsx("Memória insuficiente para ler a planilha.");
        XML_SetUserData(p_, this);
        XML_SetElementHandler(p_, &AnalisadorXml::ao_abrir, &AnalisadorXml::ao_fechar);
        XML_SetCharacterDataHandler(p_, &AnalisadorXml::ao_texto);
        // A workbook has no document type: any declaration (and the entities it could define)
        // is refused.
        XML_SetStartDoctypeDeclHandler(p_, &AnalisadorXml::ao_doctype);
    }
    virtual ~AnalisadorXml() { XML_ParserFree(p_); }
    // The parser holds the address of this object as its user data, so the object can be neither
    // copied nor moved.
    AnalisadorXml(const AnalisadorXml&) = delete;
    AnalisadorXml& operator=(const AnalisadorXml&) = delete;

    // Feeds one block, of a length that must fit an int; Arquivo::ler sends at most 64 KiB. A
    // block may end anywhere, even inside a tag, since Expat keeps the unfinished rest.
    void alimentar(const char* dados, std::size_t n) {
        fornecidos_ += n;
        verificar(XML_Parse(p_, dados, static_cast<int>(n), XML_FALSE));
        // The byte index is where the parser's current event lies, so the distance to the bytes
        // supplied is the text it still holds unfinished. With 10 MiB supplied and the index at 1
        // MiB, 9 MiB are pending and the part is refused. A negative index means no position is
        // known.
        const XML_Index posicao = XML_GetCurrentByteIndex(p_);
        if (posicao >= 0 && fornecidos_ - static_cast<std::size_t>(posicao) > MAX_MARCA)
            throw ErroXlsx("Marca XML grande demais na parte da planilha: " + parte_);
    }
    // The empty final call makes Expat check that the document is complete; without it a part cut
    // off before its root closes would pass as whole.
    void terminar() { verificar(XML_Parse(p_, nullptr, 0, XML_TRUE)); }

protected:
    // Depth of the element being opened or closed (the root is 1).
    virtual void abrir(int profundidade, const char* nome, const char** atributos) = 0;
    // Receives the same depth that abrir received for this element.
    virtual void fechar(int profundidade, const char* nome) = 0;
    // The text of one element may arrive in several pieces, cut at any byte, so an implementation
    // must append. White space between elements comes through here too.
    virtual void texto(const char* dados, std::size_t n) = 0;
    const std::string& parte() const { return parte_; }

private:
    // The kept exception goes first: stopping the parser also yields an error status, and the
    // generic message would hide the real cause.
    void verificar(XML_Status status) {
        if (erro_) std::rethrow_exception(erro_);
        if (status != XML_STATUS_OK) throw ErroXlsx("XML inválido na parte da planilha: " + parte_);
    }
    // Expat may still deliver a few callbacks after being stopped. The other callbacks therefore
    // return at once when erro_ is set, and only the first exception is kept.
    void falhar(std::exception_ptr e) {
        if (!erro_) erro_ = std::move(e);
        XML_StopParser(p_, XML_FALSE);
    }
    static void ao_abrir(void* dados, const XML_Char* nome, const XML_Char** atributos) {
        auto* a = static_cast<AnalisadorXml*>(dados);
        if (a->erro_) return;
        try {
            // Incremented before the call, so the root is seen as 1 and an element at depth 257 is
            // refused before abrir runs.
            if (++a->profundidade_ > MAX_PROFUNDIDADE_XML) throw ErroXlsx("XML aninhado demais na parte da planilha: " + a->parte_);
            a->abrir(a->profundidade_, nome_local(nome), atributos);
        } catch (...) {
            a->falhar(std::current_exception());
        }
    }
    static void ao_fechar(void* dados, const XML_Char* nome) {
        auto* a = static_cast<AnalisadorXml*>(dados);
        if (a->erro_) return;
        try {
            // The decrement comes after the value is taken, so fechar gets the depth of the
            // element being closed and the counter ends at its parent's.
            a->fechar(a->profundidade_--, nome_local(nome));
        } catch (...) {
            a->falhar(std::current_exception());
        }
    }
    static void ao_texto(void* dados, const XML_Char* s, int n) {
        auto* a = static_cast<AnalisadorXml*>(dados);
        if (a->erro_ || n <= 0) return;
        try {
            a->texto(s, static_cast<std::size_t>(n));
        } catch (...) {
            a->falhar(std::current_exception());
        }
    }
    static void ao_doctype(void* dados, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* a = static_cast<AnalisadorXml*>(dados);
        a->falhar(std::make_exception_ptr(ErroXlsx("Declaração de tipo de documento na parte da planilha: " + a->parte_)));
    }

    std::string parte_;
    XML_Parser p_;
    std::exception_ptr erro_;
    int profundidade_ = 0;
    std::size_t fornecidos_ = 0;
};

// Parses a part of the archive with an analyser. False when there is no such part.
bool analisar_parte(Arquivo& zip, const std::string& nome, AnalisadorXml& analisador) {
    // For an absent part the analyser is never fed nor finished and keeps its initial empty state.
    // Callers rely on this to treat optional parts as empty.
    if (!zip.ler(nome, [&](const char* dados, std::size_t n) { analisador.alimentar(dados, n); })) return false;
    analisador.terminar();
    return true;
}

// Text escaped by the format as _xHHHH_ (control characters and the like) back to UTF-8.
void anexar_utf8(std::string& saida, unsigned cp) {
    // Four hex digits give at most 0xFFFF, so three bytes are enough. 0xE9 becomes C3 A9, and
    // 0x20AC becomes E2 82 AC.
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

// Value of one hex digit in either case, or -1 for any other character.
int valor_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// In "a_x000D_b" the seven characters from the first underscore become one carriage return and
// reading goes on at "b". Output is never scanned again: "_x005F_x000D_" gives an underscore for
// its first seven characters and copies the rest, leaving the literal text "_x000D_". A sequence
// that is incomplete or has a bad digit is copied unchanged.
std::string desescapar(std::string s) {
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
                // Together with the loop's own increment this skips the seven characters, closing
                // underscore included, so that underscore can't open another escape.
                i += 6;
                continue;
            }
        }
        saida += s[i];
    }
    return saida;
}

// Text of a string item (<si> or <is>) as it streams: a plain <t>, or the first <t> of every
// rich run, concatenated. Phonetic runs (<rPh>) are not part of the text. Depths are relative
// to the item's own element.
class TextoDeItem {
public:
    explicit TextoDeItem(std::size_t limite) : limite_(limite) {}

    // Must run at the start of each item, since the object is reused. t_do_trecho_ needs no reset
    // here: opening a run sets it, and it is read only inside a run.
    void comecar() {
        texto_.clear();
        pedaco_.clear();
        capturando_ = false;
        em_trecho_ = false;
    }
    // A direct <t> has relative depth 1 and a run's <t> has 2. An <rPh> matches no case at depth
    // 1, so em_trecho_ stays false and the <t> inside it is not captured.
    void abrir(int relativa, const char* nome) {
        if (relativa == 1 && igual(nome, "t")) {
            capturando_ = true;
        } else if (relativa == 1 && igual(nome, "r")) {
            em_trecho_ = true;
            t_do_trecho_ = false;
        } else if (relativa == 2 && em_trecho_ && !t_do_trecho_ && igual(nome, "t")) {
            capturando_ = true;
            t_do_trecho_ = true;
        }
    }
    // Capture ends only at the depth where it began, so an element nested inside the <t> does not
    // cut its text short.
    void fechar(int relativa) {
        if (capturando_ && ((relativa == 1 && !em_trecho_) || (relativa == 2 && em_trecho_))) {
            capturando_ = false;
            // Unescaped only once the <t> is complete, because an escape may arrive split, as
            // "_x00" and then "0D_". The clear that follows is needed because a moved-from string
            // has no guaranteed content.
            texto_ += desescapar(std::move(pedaco_));
            pedaco_.clear();
        }
        if (relativa == 1) em_trecho_ = false;
    }
    void texto(const char* dados, std::size_t n) {
        if (!capturando_) return;
        // The pending piece counts at its escaped length. Unescaping turns seven bytes into at
        // most three, so the finished text can't exceed the limit.
        if (texto_.size() + pedaco_.size() + n > limite_) throw ErroXlsx("Texto grande demais na planilha.");
        pedaco_.append(dados, n);
    }
    // A reference to the item's own buffer, which the next comecar empties.
    std::string& resultado() { return texto_; }

private:
    std::size_t limite_;
    std::string texto_;
    std::string pedaco_;
    bool capturando_ = false;
    bool em_trecho_ = false;
    bool t_do_trecho_ = false;
};

// ---------------------------------------------------------------------------------------------
// Part names and relationships.

std::string pasta_da_parte(const std::string& parte) {
    // Keeps the final slash so a name can be appended directly: "xl/workbook.xml" gives "xl/", and
    // a part at the root gives an empty folder.
    const auto barra = parte.rfind('/');
    return barra == std::string::npos ? std::string() : parte.substr(0, barra + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty name stands for the package
// itself and gives "_rels/.rels".
std::string rels_da_parte(const std::string& parte) {
    const auto barra = parte.rfind('/');
    if (barra == std::string::npos) return "_rels/" + parte + ".rels";
    return parte.substr(0, barra + 1) + "_rels/" + parte.substr(barra + 1) + ".rels";
}

// Resolves a relationship target against the folder of its source part into a part name of the
// archive. Absolute targets start at the archive's root; ".." never climbs above it.
std::optional<std::string> resolver_alvo(const std::string& pasta_origem, std::string alvo) {
    // Backslashes in a target are taken as separators. From "xl/", the target
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "../a.xml" gives "a.xml", and
    // "../../a.xml" gives nothing.
    for (char& c : alvo)
        if (c == '\\') c = '/';
    std::string caminho = (!alvo.empty() && alvo[0] == '/') ? alvo : pasta_origem + alvo;
    std::vector<std::string> partes;
    std::size_t inicio = 0;
    // The last segment has no slash after it: find returns npos, min turns that into the length,
    // and inicio then steps past the end and stops the loop.
    while (inicio <= caminho.size()) {
        const auto fim = std::min(caminho.find('/', inicio), caminho.size());
        const std::string seg = caminho.substr(inicio, fim - inicio);
        if (seg == "..") {
            if (partes.empty()) return std::nullopt;
            partes.pop_back();
        } else if (!seg.empty() && seg != ".") {
            // Empty segments and "." are dropped, so doubled or leading slashes leave no trace in
            // the name.
            partes.push_back(seg);
        }
        inicio = fim + 1;
    }
    // A path that comes down to the root itself names no part.
    if (partes.empty()) return std::nullopt;
    std::string nome;
    for (const auto& p : partes) {
        if (!nome.empty()) nome += '/';
        nome += p;
    }
    return nome;
}

struct Relacao {
    // Matched against the id a sheet carries in the workbook.
    std::string id;
    // Empty when the file gives no type; such an entry can still be found by its id.
    std::string tipo;
    std::string parte;  // resolved part name
};

class LeitorRelacoes : public AnalisadorXml {
public:
    // pasta_origem is the folder of the part that owns the relationships, not of the .rels part.
    // For "xl/_rels/workbook.xml.rels" it is "xl/", and targets are resolved against that.
    LeitorRelacoes(const std::string& nome, std::string pasta_origem) : AnalisadorXml(nome), pasta_(std::move(pasta_origem)) {}
    std::vector<Relacao> relacoes;

protected:
    void abrir(int profundidade, const char* nome, const char** atributos) override {
        if (profundidade == 1) raiz_ = igual(nome, "Relationships");
        if (profundidade != 2 || !raiz_ || !igual(nome, "Relationship")) return;
        const char* modo = atributo(atributos, "TargetMode");
        // An external target lies outside the archive and so has no part name to resolve.
        if (modo != nullptr && igual(modo, "External")) return;
        const char* id = atributo(atributos, "Id");
        const char* alvo = atributo(atributos, "Target");
        const char* tipo = atributo(atributos, "Type");
        if (id == nullptr || alvo == nullptr) return;
        auto resolvido = resolver_alvo(pasta_, alvo);
        // An unusable target is dropped without an error. If a sheet needs it, percorrer fails
        // later when it finds no relationship for that sheet.
        if (!resolvido) return;
        if (relacoes.size() == MAX_RELACOES) throw ErroXlsx("Relações demais na parte da planilha: " + parte());
        relacoes.push_back({id, tipo != nullptr ? tipo : "", std::move(*resolvido)});
    }
    void fechar(int, const char*) override {}
    void texto(const char*, std::size_t) override {}

private:
    std::string pasta_;
    bool raiz_ = false;
};

// A part without relationships is normal, so an absent .rels part gives an empty list.
std::vector<Relacao> ler_relacoes(Arquivo& zip, const std::string& parte) {
    const std::string nome_rels = rels_da_parte(parte);
    LeitorRelacoes leitor(nome_rels, pasta_da_parte(parte));
    if (!analisar_parte(zip, nome_rels, leitor)) return {};
    // The move is explicit because a member of a local object is not moved implicitly on return;
    // without it the list would be copied.
    return std::move(leitor.relacoes);
}

// Only the end of the type is compared, so the namespace address in front of it may vary between
// writers.
bool tipo_termina_em(const Relacao& r, const char* sufixo) {
    const std::size_t n = std::strlen(sufixo);
    return r.tipo.size() >= n && r.tipo.compare(r.tipo.size() - n, n, sufixo) == 0;
}

// Takes the first matching relationship whose part really is in the archive. The fallback name is
// not checked here; percorrer reports it when the part turns out to be absent.
std::string localizar_workbook(Arquivo& zip) {
    for (const auto& r : ler_relacoes(zip, ""))  // "_rels/.rels"
        if (tipo_termina_em(r, "/officeDocument") && zip.localizar(r.parte)) return r.parte;
    return "xl/workbook.xml";
}

struct Aba {
    std::string nome;
    // Left empty when the attribute is absent. Such a sheet matches no relationship, and percorrer
    // refuses it on reaching it.
    std::optional<std::string> id;
};

// The sheets of the first <sheets> of the workbook, in order.
class LeitorWorkbook : public AnalisadorXml {
public:
    using AnalisadorXml::AnalisadorXml;
    std::vector<Aba> abas;

protected:
    void abrir(int profundidade, const char* nome, const char** atributos) override {
        if (profundidade == 1) raiz_ = igual(nome, "workbook");
        // A second <sheets> leaves em_abas_ false, so its entries are ignored.
        if (profundidade == 2 && raiz_ && igual(nome, "sheets")) em_abas_ = !abas_vistas_;
        if (profundidade != 3 || !em_abas_ || !igual(nome, "sheet")) return;
        if (abas.size() == MAX_ABAS) throw ErroXlsx("Abas demais na planilha.");
        const char* n = atributo(atributos, "name");
        // The local name "id" picks the relationship id (r:id), not the sheetId number.
        const char* id = atributo(atributos, "id");
        abas.push_back({n != nullptr ? n : "", id != nullptr ? std::optional<std::string>(id) : std::nullopt});
    }
    void fechar(int profundidade, const char*) override {
        if (profundidade == 2 && em_abas_) {
            em_abas_ = false;
            abas_vistas_ = true;
        }
    }
    void texto(const char*, std::size_t) override {}

private:
    bool raiz_ = false;
    bool em_abas_ = false;
    bool abas_vistas_ = false;
};

// The shared strings, held for the whole read in blocks of text that never move (no block is
// copied as the text grows), with where each string ends: its block and its end in it.
class TextosCompartilhados {
public:
    std::size_t tamanho() const { return fins_.size(); }
    // Each entry of fins_ packs the block number in the high 32 bits and the end offset in the low
    // 32. With "ab" and "cde" in block 0 the ends are 2 and 5, so index 1 covers 2 to 5. When the
    // previous string lies in another block, this one starts at 0. i must be below tamanho(), as
    // nothing checks it here.
    std::string_view operator[](std::size_t i) const {
        const std::uint64_t bloco = fins_[i] >> 32;
        const std::size_t fim = fins_[i] & 0xFFFFFFFFu;
        const std::size_t inicio = i > 0 && (fins_[i - 1] >> 32) == bloco ? (fins_[i - 1] & 0xFFFFFFFFu) : 0;
        return std::string_view(blocos_[bloco]).substr(inicio, fim - inicio);
    }
    // Both caps are tested before anything changes. Strings must be added in file order, because
    // cells refer to them by position.
    void anexar(const std::string& texto, std::size_t limite_texto) {
        if (fins_.size() == MAX_TEXTOS_COMPARTILHADOS)
            throw ErroXlsx("A planilha passa do limite de " + com_pontos(MAX_TEXTOS_COMPARTILHADOS) + " textos compartilhados.");
        if (total_ + texto.size() > limite_texto)
            throw ErroXlsx("A planilha tem texto compartilhado demais para ser lida.");
        // A block is never grown past its reserved capacity: text that does not fit starts a new
        // block and leaves the tail of the old one unused. Text longer than BLOCO gets a block
        // reserved to its own length.
        if (blocos_.empty() || blocos_.back().size() + texto.size() > blocos_.back().capacity()) {
            blocos_.emplace_back();
            blocos_.back().reserve(std::max(BLOCO, texto.size()));
        }
        blocos_.back() += texto;
        total_ += texto.size();
        // Records the end after the append. An empty string repeats the previous end, or 0 in a
        // new block, and still takes an index of its own.
        fins_.push_back((static_cast<std::uint64_t>(blocos_.size() - 1) << 32) | blocos_.back().size());
    }

private:
    static constexpr std::size_t BLOCO = std::size_t{1} << 20;
    std::vector<std::string> blocos_;
    // An end offset has 32 bits, so a block must stay below 4 GiB or its end would run into the
    // block number.
    std::vector<std::uint64_t> fins_;
    std::size_t total_ = 0;
};

class LeitorTextos : public AnalisadorXml {
public:
    LeitorTextos(const std::string& nome, TextosCompartilhados& destino, const Limites& limites)
        : AnalisadorXml(nome), destino_(destino), limite_(limites.bytes_compartilhados), item_(limites.bytes_celula) {}

protected:
    // An <si> is at depth 2, so subtracting 2 gives the relative depths TextoDeItem expects: its
    // <t> at 3 becomes 1, and a run's <t> at 4 becomes 2.
    void abrir(int profundidade, const char* nome, const char**) override {
        if (profundidade == 1) raiz_ = igual(nome, "sst");
        if (profundidade == 2 && raiz_ && igual(nome, "si")) {
            em_item_ = true;
            item_.comecar();
        } else if (em_item_ && profundidade > 2) {
            item_.abrir(profundidade - 2, nome);
        }
    }
    void fechar(int profundidade, const char*) override {
        if (!em_item_) return;
        if (profundidade == 2) {
            em_item_ = false;
            // Added even when the text is empty: skipping an item would shift the index of those
            // after it and give cells the wrong text.
            destino_.anexar(item_.resultado(), limite_);
        } else {
            item_.fechar(profundidade - 2);
        }
    }
    void texto(const char* dados, std::size_t n) override {
        if (em_item_) item_.texto(dados, n);
    }

private:
    TextosCompartilhados& destino_;
    std::size_t limite_;
    TextoDeItem item_;
    bool raiz_ = false;
    bool em_item_ = false;
};

// ---------------------------------------------------------------------------------------------
// Cells.

bool ler_inteiro(const char* texto, long long& valor) {
    // Accepts plain digits only: no sign, space or decimal point. valor is overwritten even on
    // failure ("12a" leaves 12), so it may be used only when the result is true.
    if (texto == nullptr || *texto == '\0') return false;
    valor = 0;
    for (const char* p = texto; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        valor = valor * 10 + (*p - '0');
        // Stopping above a billion on each digit keeps the multiplication far from overflow,
        // however long the text is.
        if (valor > 1'000'000'000) return false;
    }
    return true;
}

// What a read has kept so far, against its caps.
struct Orcamento {
    // Held by reference, so the limits must outlive the budget. A single budget serves the whole
    // read and is not reset between sheets.
    const Limites& limites;
    std::size_t elementos = 0;
    std::size_t celulas = 0;
    std::size_t bytes_texto = 0;

    // Counts <c> elements whether or not they hold text, which bounds the work done on a file full
    // of blank cells.
    void contar_elemento() {
        if (++elementos > limites.elementos_celula)
            throw ErroXlsx("A planilha passa do limite de " + com_pontos(limites.elementos_celula) + " células.");
    }
    // Counts only cells that will be delivered. A shared string used by ten cells adds its size
    // ten times, since a destination may copy it for each one.
    void contar(std::string_view texto) {
        if (++celulas > limites.celulas)
            throw ErroXlsx("A planilha passa do limite de " + com_pontos(limites.celulas) + " células com texto.");
        bytes_texto += texto.size();
        if (bytes_texto > limites.bytes_texto) throw ErroXlsx("A planilha tem texto demais para ser lida.");
    }
};

// Where the cells of a read go, sheet by sheet.
class DestinoCelulas {
public:
    virtual ~DestinoCelulas() = default;
    // For each sheet the calls are abrir_aba, then celula once per cell with text, then
    // fechar_aba. Cells come in file order, which may be unsorted and may repeat a place. When the
    // read throws, fechar_aba is not called for the sheet in progress.
    virtual void abrir_aba(const std::string& nome) = 0;
    // A cell with text; the text is valid during the call only.
    virtual void celula(int linha, int coluna, std::string_view texto) = 0;
    virtual void fechar_aba() = 0;
};

// The cells of a worksheet or macro sheet (<sheetData> under the root; chart sheets have none).
class LeitorCelulas : public AnalisadorXml {
public:
    LeitorCelulas(const std::string& nome, const TextosCompartilhados& compartilhados, Orcamento& orcamento,
                  DestinoCelulas& destino)
        : AnalisadorXml(nome),
          compartilhados_(compartilhados),
          orcamento_(orcamento),
          destino_(destino),
          item_(orcamento.limites.bytes_celula) {}

protected:
    void abrir(int profundidade, const char* nome, const char** atributos) override {
        // The depth alone says which level is being read: sheetData at 2, row at 3, c at 4, v or
        // is at 5, the inline item's content from 6 on. The flag set at one level opens the next,
        // so the same name elsewhere in the sheet is ignored.
        switch (profundidade) {
            case 2:
                em_dados_ = igual(nome, "sheetData") && !dados_vistos_;
                return;
            case 3:
                if (em_dados_ && igual(nome, "row")) abrir_linha(atributos);
                return;
            case 4:
                if (em_linha_ && igual(nome, "c")) abrir_celula(atributos);
                return;
            case 5:
                if (!em_celula_) return;
                // Only the first <v> and the first <is> of a cell count; a repeated one would
                // otherwise run its text into the first.
                if (igual(nome, "v") && !tem_v_) {
                    tem_v_ = true;
                    em_v_ = true;
                } else if (igual(nome, "is") && !tem_is_) {
                    tem_is_ = true;
                    em_is_ = true;
                    item_.comecar();
                }
                return;
            default:
                // With <is> at depth 5, its child at 6 gets relative depth 1. The root, at depth
                // 1, also lands in this default case, hence the comparison.
                if (em_is_ && profundidade > 5) item_.abrir(profundidade - 5, nome);
        }
    }
    void fechar(int profundidade, const char*) override {
        switch (profundidade) {
            case 2:
                // Only the first <sheetData> is read; a later one finds this flag set.
                if (em_dados_) dados_vistos_ = true;
                em_dados_ = false;
                return;
            case 3:
                em_linha_ = false;
                return;
            case 4:
                if (em_celula_) fechar_celula();
                return;
            case 5:
                // Clearing both flags is right whichever element closed, since elements at the
                // same depth can't overlap.
                em_v_ = false;
                em_is_ = false;
                return;
            default:
                if (em_is_ && profundidade > 5) item_.fechar(profundidade - 5);
        }
    }
    // Text outside <v> and <is>, such as formulas or indentation, finds both flags false and is
    // dropped.
    void texto(const char* dados, std::size_t n) override {
        if (em_v_) {
            if (v_.size() + n > orcamento_.limites.bytes_celula) throw ErroXlsx("Texto grande demais na planilha.");
            v_.append(dados, n);
        } else if (em_is_) {
            item_.texto(dados, n);
        }
    }

private:
    void abrir_linha(const char** atributos) {
        long long r = 0;
        // The file counts rows from 1. r="5" gives index 4, and a following row with no number, or
        // one out of range, gives 5. linha_ starts at -1, so an unnumbered first row is index 0.
        if (ler_inteiro(atributo(atributos, "r"), r) && r >= 1 && r <= MAX_LINHAS)
            linha_ = static_cast<int>(r - 1);
        else
            ++linha_;
        // Only the increment can reach this limit, as a number given in the file was already
        // checked.
        if (linha_ >= MAX_LINHAS) throw ErroXlsx("Planilha com linhas além do limite.");
        em_linha_ = true;
        // A cell without a reference follows the previous cell of its row.
        linha_anterior_ = linha_;
        // One before the first column, so a first cell without a reference falls in column 0.
        coluna_ = -1;
    }
    // A reference overrides the running position, its row included, even when it disagrees with
    // the enclosing <row>. After "C7" (row 6, column 2), a cell without one is placed at row 6,
    // column 3.
    void abrir_celula(const char** atributos) {
        int l = linha_anterior_;
        int col = coluna_ + 1;
        const char* ref = atributo(atributos, "r");
        if (ref != nullptr && *ref != '\0' && !converter_referencia(ref, l, col))
            throw ErroXlsx(std::string("Referência de célula inválida: ") + ref);
        // Catches a column reached by counting on from the previous cell; converter_referencia
        // already refuses one written beyond the limit.
        if (col >= MAX_COLUNAS) throw ErroXlsx("Planilha com colunas além do limite.");
        orcamento_.contar_elemento();
        linha_anterior_ = l;
        coluna_ = col;
        tipo_ = tipo_de(atributo(atributos, "t"));
        em_celula_ = true;
        // Wipes what the previous cell left. item_ may still hold old text, but it is read only
        // when tem_is_ is set, and that happens together with comecar.
        tem_v_ = tem_is_ = em_v_ = em_is_ = false;
        v_.clear();
    }
    void fechar_celula() {
        em_celula_ = false;
        const std::string_view texto = texto_celula();
        // Blank cells are neither delivered nor charged to the text caps; contar_elemento has
        // already counted them.
        if (texto.empty()) return;
        orcamento_.contar(texto);
        destino_.celula(linha_anterior_, coluna_, texto);
    }
    enum class Tipo { Numero, Compartilhado, EmLinha, Booleano, TextoDeFormula };
    static Tipo tipo_de(const char* t) {
        if (t == nullptr) return Tipo::Numero;
        if (igual(t, "s")) return Tipo::Compartilhado;
        if (igual(t, "inlineStr")) return Tipo::EmLinha;
        if (igual(t, "b")) return Tipo::Booleano;
        if (igual(t, "str")) return Tipo::TextoDeFormula;
        return Tipo::Numero;  // "n", "e", "d" and anything else: the value as written
    }
    // The cell's text, valid until the next cell is read.
    std::string_view texto_celula() {
        // An inline cell without <is> falls back to what its <v> held.
        if (tipo_ == Tipo::EmLinha) return tem_is_ ? std::string_view(item_.resultado()) : std::string_view(v_);
        // With no <v> at all the cell is blank. An empty <v> in a shared string cell gets past
        // this line and is refused below, because it holds no index.
        if (!tem_v_) return {};
        if (tipo_ == Tipo::Compartilhado) {
            long long indice = 0;
            // Indexes start at 0: with three shared strings "2" is the last valid one and "3"
            // throws. If the shared strings part is absent the table is empty, and any index fails
            // here.
            if (!ler_inteiro(v_.c_str(), indice) || indice >= static_cast<long long>(compartilhados_.tamanho()))
                throw ErroXlsx("Referência a texto compartilhado inválida na planilha.");
            return compartilhados_[static_cast<std::size_t>(indice)];
        }
        if (tipo_ == Tipo::Booleano) return v_ == "0" ? "FALSE" : (v_ == "1" ? "TRUE" : std::string_view(v_));
        if (tipo_ == Tipo::TextoDeFormula) {
            // The view returned needs storage that outlives this function, hence the member.
            // Shared and inline texts were already unescaped by TextoDeItem.
            convertido_ = desescapar(v_);
            return convertido_;
        }
        return v_;  // numbers, errors, ISO dates: the text as written
    }

    const TextosCompartilhados& compartilhados_;
    Orcamento& orcamento_;
    DestinoCelulas& destino_;
    TextoDeItem item_;
    bool em_dados_ = false;
    bool dados_vistos_ = false;
    bool em_linha_ = false;
    bool em_celula_ = false;
    bool tem_v_ = false;
    bool tem_is_ = false;
    bool em_v_ = false;
    bool em_is_ = false;
    int linha_ = -1;
    int linha_anterior_ = -1;
    int coluna_ = -1;
    Tipo tipo_ = Tipo::Numero;
    std::string v_;
    std::string convertido_;
};

// Reads the sheets in order into the destination.
void percorrer(const std::filesystem::path& arquivo, DestinoCelulas& destino, const Limites& limites,
               std::size_t max_abas) {
    // Keeps a reference to limites for the whole read, as orcamento does below.
    Arquivo zip(ler_bytes(arquivo, limites.bytes_arquivo), limites);

    const std::string parte_workbook = localizar_workbook(zip);
    LeitorWorkbook workbook(parte_workbook);
    if (!analisar_parte(zip, parte_workbook, workbook))
        throw ErroXlsx("Arquivo não é uma planilha XLSX válida (sem pasta de trabalho).");
    const auto relacoes = ler_relacoes(zip, parte_workbook);

    // The usual name beside the workbook serves when no relationship gives one. If several do, the
    // last is used.
    std::string parte_textos = pasta_da_parte(parte_workbook) + "sharedStrings.xml";
    for (const auto& r : relacoes)
        if (tipo_termina_em(r, "/sharedStrings")) parte_textos = r.parte;
    TextosCompartilhados compartilhados;
    LeitorTextos leitor_textos(parte_textos, compartilhados, limites);
    // The result is ignored on purpose of the format: a workbook with no shared strings may lack
    // this part.
    analisar_parte(zip, parte_textos, leitor_textos);

    Orcamento orcamento{limites};
    std::size_t lidas = 0;
    for (const Aba& aba : workbook.abas) {
        // Compared before the increment, so max_abas = 1 reads one sheet and stops. The largest
        // size_t, passed by callers that want the whole workbook, never matches in practice.
        if (lidas++ == max_abas) break;
        const Relacao* relacao = nullptr;
        // There is no break, so the last relationship with the id wins.
        for (const auto& r : relacoes)
            if (aba.id && r.id == *aba.id) relacao = &r;
        // Checked before abrir_aba, so the destination is never told of a sheet whose part can't
        // be found.
        if (relacao == nullptr || !zip.localizar(relacao->parte)) throw ErroXlsx("Aba sem conteúdo na planilha: " + aba.nome);
        destino.abrir_aba(aba.nome);
        LeitorCelulas celulas(relacao->parte, compartilhados, orcamento, destino);
        analisar_parte(zip, relacao->parte, celulas);
        destino.fechar_aba();
    }
}

// Each sheet kept whole and handed over to ao_ler once read; ao_ler may take it.
class DestinoPlanilhas : public DestinoCelulas {
public:
    // Keeps a reference to the callback, which must therefore live until the read ends.
    explicit DestinoPlanilhas(const std::function<void(Planilha&)>& ao_ler) : ao_ler_(ao_ler) {}
    void abrir_aba(const std::string& nome) override {
        // The previous sheet may have been moved out by ao_ler, so a new one is started rather
        // than its lists being reused.
        planilha_ = Planilha{};
        planilha_.nome = nome;
    }
    void celula(int linha, int coluna, std::string_view texto) override {
        // The text has to be copied: it may lie in a buffer that the next cell overwrites.
        planilha_.celulas.push_back({linha, coluna, std::string(texto)});
    }
    void fechar_aba() override { ao_ler_(planilha_); }

private:
    const std::function<void(Planilha&)>& ao_ler_;
    Planilha planilha_;
};

void percorrer(const std::filesystem::path& arquivo, const std::function<void(Planilha&)>& ao_ler,
               const Limites& limites, std::size_t max_abas) {
    // Adapts a whole-sheet callback to the cell-by-cell interface of the other percorrer.
    DestinoPlanilhas destino(ao_ler);
    percorrer(arquivo, destino, limites, max_abas);
}

// Each cell handed over as it is read; nothing kept.
class DestinoFluxo : public DestinoCelulas {
public:
    DestinoFluxo(const std::function<void(const std::string&)>& ao_abrir_aba,
                 const std::function<void(const CelulaLida&)>& ao_ler)
        : ao_abrir_aba_(ao_abrir_aba), ao_ler_(ao_ler) {}
    void abrir_aba(const std::string& nome) override {
        // The sheet callback is optional and may be empty. ao_ler_ is called without such a test,
        // so it must be set.
        if (ao_abrir_aba_) ao_abrir_aba_(nome);
    }
    // Passes the view on without a copy; a receiver that keeps the text must copy it during the
    // call.
    void celula(int linha, int coluna, std::string_view texto) override { ao_ler_(CelulaLida{linha, coluna, texto}); }
    void fechar_aba() override {}

private:
    const std::function<void(const std::string&)>& ao_abrir_aba_;
    const std::function<void(const CelulaLida&)>& ao_ler_;
};

// Changes only the cap on one unpacked part; the other limits keep their defaults. The temporary
// it returns lasts until the caller's full expression ends, which covers the read.
Limites com_entrada(std::size_t limite_entrada) {
    Limites l;
    l.bytes_entrada = limite_entrada;
    return l;
}

// Gives LinhaPlanilha::texto something lasting to refer to when a column has no cell.
const std::string VAZIO;

}  // namespace

// Converts a reference such as "AB12" to indexes from 0: A gives 1, B gives 1*26 + 2 = 28, so
// column 27 and row 11. Lower case is accepted; "$" is not. The outputs are written only on
// success, so a failed call leaves the caller's values alone.
bool converter_referencia(const std::string& referencia, int& linha, int& coluna) {
    std::size_t i = 0;
    long long col = 0;
    // Four letters are enough to refuse a long name: even "AAAA" is 18279, above the column limit,
    // so col can't grow far.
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
        // Tested at each digit, so a long run of digits is refused before lin can overflow.
        if (lin > MAX_LINHAS) return false;
    }
    // Refuses a column without a row ("A") and row zero ("A0").
    if (i == inicio_digitos || lin < 1) return false;
    linha = static_cast<int>(lin - 1);
    coluna = static_cast<int>(col - 1);
    return true;
}

// A binary search, which needs celulas in ascending column order, as como_linhas builds it. A
// column with no cell gives a reference to the shared empty string.
const std::string& LinhaPlanilha::texto(int coluna) const {
    const auto it = std::lower_bound(celulas.begin(), celulas.end(), coluna,
                                     [](const Celula* c, int col) { return c->coluna < col; });
    return it != celulas.end() && (*it)->coluna == coluna ? (*it)->texto : VAZIO;
}

// Sorts indexes instead of cells, so the sheet stays as it is and no text is copied. The rows
// returned point into celulas: they are valid only while this Planilha lives and its list is not
// changed. For (0,1)="x", (0,0)="y", (0,1)="z" the order is 1, 0, 2, and row 0 holds "y" and "z".
std::vector<LinhaPlanilha> Planilha::como_linhas() const {
    std::vector<std::uint32_t> ordem(celulas.size());
    std::iota(ordem.begin(), ordem.end(), 0u);
    std::stable_sort(ordem.begin(), ordem.end(), [this](std::uint32_t a, std::uint32_t b) {
        const Celula& x = celulas[a];
        const Celula& y = celulas[b];
        return x.linha != y.linha ? x.linha < y.linha : x.coluna < y.coluna;
    });
    std::vector<LinhaPlanilha> linhas;
    for (const std::uint32_t i : ordem) {
        const Celula& c = celulas[i];
        // A row appears only if it has a cell; gaps between rows are not filled, so linha must be
        // read rather than the position in the list.
        if (linhas.empty() || linhas.back().linha != c.linha) linhas.push_back({c.linha, {}});
        auto& da_linha = linhas.back().celulas;
        // Equal places keep their file order in the stable sort: the later one wins.
        if (!da_linha.empty() && da_linha.back()->coluna == c.coluna)
            da_linha.back() = &c;
        else
            da_linha.push_back(&c);
    }
    return linhas;
}

// Here the position is the index: unused rows are empty lists, and a row is only as long as its
// last used column requires. When a place repeats, the later cell overwrites the earlier one.
std::vector<std::vector<std::string>> Planilha::como_grade() const {
    // The places the grid would hold, counted before it is built: one per row up to the last
    // used one, plus each used row's length (its last used column + 1).
    std::vector<std::pair<int, int>> pares;  // (row, column), the last column of a row first
    pares.reserve(celulas.size());
    for (const Celula& c : celulas) pares.emplace_back(c.linha, c.coluna);
    std::sort(pares.begin(), pares.end(),
              [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second > b.second; });
    // For cells at (0,2), (0,0) and (3,1) this is 4 rows, plus 3 places for row 0, plus 2 for row
    // 3: 9. The descending column order makes the first pair of a row its longest reach.
    std::size_t lugares = pares.empty() ? 0 : static_cast<std::size_t>(pares.back().first) + 1;
    for (std::size_t i = 0; i < pares.size(); ++i) {
        if (i == 0 || pares[i].first != pares[i - 1].first) lugares += static_cast<std::size_t>(pares[i].second) + 1;
    }
    // The allowance grows with the number of cells, so a dense sheet passes while a nearly empty
    // one is held to about a million places. A lone cell in the last row and column would need
    // 1,048,576 + 16,384 = 1,064,960 against 1,000,004 allowed, and is refused.
    if (lugares > 1'000'000 + 4 * celulas.size())
        throw ErroXlsx("A planilha tem células muito espalhadas para ser lida como grade.");

    std::vector<std::vector<std::string>> grade;
    for (const Celula& c : celulas) {
        // A negative index would turn into an enormous size when cast, so such a cell is left out.
        if (c.linha < 0 || c.coluna < 0) continue;
        const auto l = static_cast<std::size_t>(c.linha);
        const auto col = static_cast<std::size_t>(c.coluna);
        // Only ever grows, so cells may come in any order without losing those already placed.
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
    // Takes each sheet by move, as DestinoPlanilhas starts a new one for the next. The sheets are
    // all held in memory until the return.
    percorrer(arquivo, [&](Planilha& p) { planilhas.push_back(std::move(p)); }, com_entrada(limite_entrada),
              static_cast<std::size_t>(-1));
    return planilhas;
}

// Only one sheet is held at a time. The one passed to ao_ler is replaced when the next begins, so
// a reference to it must not be kept.
void percorrer_planilhas(const std::filesystem::path& arquivo, const std::function<void(const Planilha&)>& ao_ler,
                         std::size_t limite_entrada) {
    percorrer(arquivo, [&](Planilha& p) { ao_ler(p); }, com_entrada(limite_entrada), static_cast<std::size_t>(-1));
}

void percorrer_planilhas(const std::filesystem::path& arquivo, const std::function<void(const Planilha&)>& ao_ler,
                         const Limites& limites) {
    percorrer(arquivo, [&](Planilha& p) { ao_ler(p); }, limites, static_cast<std::size_t>(-1));
}

// The leanest way to read: cells go straight to ao_ler and no sheet is assembled. Those delivered
// before an error stay delivered, so a caller that needs all or nothing must hold them until this
// returns.
void percorrer_celulas(const std::filesystem::path& arquivo, const std::function<void(const std::string& aba)>& ao_abrir_aba,
                       const std::function<void(const CelulaLida&)>& ao_ler, const Limites& limites) {
    DestinoFluxo destino(ao_abrir_aba, ao_ler);
    percorrer(arquivo, destino, limites, static_cast<std::size_t>(-1));
}

Planilha ler_primeira_planilha(const std::filesystem::path& arquivo) { return ler_primeira_planilha(arquivo, Limites{}); }

// Only the first sheet's part is unpacked, but the workbook and the shared strings are still read
// in full and count against the limits.
Planilha ler_primeira_planilha(const std::filesystem::path& arquivo, const Limites& limites) {
    std::optional<Planilha> primeira;
    percorrer(arquivo, [&](Planilha& p) { primeira = std::move(p); }, limites, 1);
    // Reached when the workbook lists no sheet; a first sheet without cells still gives a
    // Planilha, with its name and no cells.
    if (!primeira) throw ErroXlsx("A planilha não tem nenhuma aba.");
    return std::move(*primeira);
}

}  // namespace arbenta::xlsx
