#include "core/pdf/documento_pdf.h"

#include "core/arquivo_atomico.h"
#include "core/arquivo_em_gravacao.h"
#include "core/texto.h"
#include "core/caminhos.h"
#include "core/compressao.h"
#include "core/pdf/metricas_fonte.h"
#include "core/tarefas.h"


#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace arbenta::pdf {

namespace {

std::string hex_codigo(unsigned long valor, int digitos) {
    std::array<char, 24> buf{};
    std::snprintf(buf.data(), buf.size(), "%0*lX", digitos, valor);
    return buf.data();
}

// Appends the Latin-1 bytes of a UTF-8 text to `saida`. Throws ErroPdf.
void acrescentar_latin1(std::string_view texto, std::string& saida) {
    std::size_t posicao = 0;  // characters read so far
    for (std::size_t i = 0; i < texto.size();) {
        if (static_cast<unsigned char>(texto[i]) < 0x80) {
            // A run of ASCII goes as it is.
            std::size_t fim = i + 1;
            while (fim < texto.size() && static_cast<unsigned char>(texto[fim]) < 0x80) ++fim;
            saida.append(texto.data() + i, fim - i);
            posicao += fim - i;
            i = fim;
            continue;
        }
        char32_t cp = 0;
        const std::size_t inicio = i;
        ++posicao;
        if (!decodificar_utf8(texto, i, cp)) {
            throw ErroPdf("texto UTF-8 inválido (caractere " + std::to_string(posicao) + ")",
                          "utf8_para_latin1: sequência UTF-8 inválida no byte " + std::to_string(i + 1));
        }
        if (cp > 0xFF) {
            const std::string codigo = "U+" + hex_codigo(cp, 4);
            const std::string caractere(texto.substr(inicio, i - inicio));
            throw ErroPdf("o caractere \"" + caractere + "\" (" + codigo + ") de \"" + cortar_caracteres(texto, 80) +
                              "\" não pode ser escrito com as fontes Latin-1 do PDF",
                          "utf8_para_latin1: " + codigo + " fora do Latin-1 no caractere " + std::to_string(posicao));
        }
        saida.push_back(static_cast<char>(static_cast<unsigned char>(cp)));
    }
}

constexpr double kPontosPorMm = 72.0 / 25.4;
// A4 in landscape, in points.
constexpr double kLarguraPt = 841.89;
constexpr double kAlturaPt = 595.28;
// Space between a cell's border and its left- or right-aligned text.
constexpr double kMargemCelula = 1.000125;

// To the nearest integer, halves away from zero (as llround, without the library call).
std::int64_t arredondar(double v) {
    return v >= 0 ? static_cast<std::int64_t>(v + 0.5) : -static_cast<std::int64_t>(-v + 0.5);
}

// Millimetres from the top-left corner to hundredths of a point from the bottom-left corner.
std::int64_t px(double mm) { return arredondar(mm * kPontosPorMm * 100.0); }
std::int64_t py(double mm) { return arredondar((kAlturaPt - mm * kPontosPorMm) * 100.0); }

// A number of hundredths as PDF text ("12.5", "-0.03", "7"), written at p; returns its end.
// At most 24 bytes.
char* escrever_numero(char* p, std::int64_t centesimos) {
    if (centesimos < 0) {
        *p++ = '-';
        centesimos = -centesimos;
    }
    auto inteiro = static_cast<std::uint64_t>(centesimos / 100);
    const auto fracao = static_cast<unsigned>(centesimos % 100);
    char digitos[20];
    int n = 0;
    do {
        digitos[n++] = static_cast<char>('0' + inteiro % 10);
        inteiro /= 10;
    } while (inteiro);
    while (n) *p++ = digitos[--n];
    if (fracao) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + fracao / 10);
        if (fracao % 10) *p++ = static_cast<char>('0' + fracao % 10);
    }
    return p;
}

void numero(std::string& s, std::int64_t centesimos) {
    char buf[24];
    s.append(buf, escrever_numero(buf, centesimos));
}

void inteiro(std::string& s, std::uint64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// A PDF literal string: the bytes as they are, but parentheses, backslashes and control bytes
// escaped.
void texto_literal(std::string& s, std::string_view latin1) {
    s += '(';
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < latin1.size(); ++i) {
        const auto b = static_cast<unsigned char>(latin1[i]);
        if (b >= 0x20 && b != '(' && b != ')' && b != '\\') continue;
        s.append(latin1.data() + inicio, i - inicio);
        inicio = i + 1;
        s += '\\';
        if (b >= 0x20) {
            s += static_cast<char>(b);
        } else {
            s += static_cast<char>('0' + (b >> 6));
            s += static_cast<char>('0' + ((b >> 3) & 7));
            s += static_cast<char>('0' + (b & 7));
        }
    }
    s.append(latin1.data() + inicio, latin1.size() - inicio);
    s += ')';
}

// A page's content in the zlib format of /FlateDecode.
void comprimir(const std::string& entrada, std::string& saida) {
    if (!comprimir_zlib(entrada, saida))
        throw ErroPdf("falha ao comprimir uma página do PDF", "comprimir: comprimir_zlib");
}

// Where the encoded document goes: memory, or a temporary file beside its target.
class Saida {
public:
    std::uint64_t posicao() const { return posicao_; }

    void escrever(std::string_view bytes) {
        buffer_.append(bytes);
        posicao_ += bytes.size();
        if (arquivo_ && buffer_.size() >= kBloco) descarregar();
    }

    void transmitir(const std::filesystem::path& caminho) {
        try {
            arquivo_ = std::make_unique<ArquivoEmGravacao>(caminho);
        } catch (const ErroArquivo& e) {
            throw ErroPdf(e.what(), e.detalhes());
        }
        descarregar();
    }
    bool transmitindo() const { return arquivo_ != nullptr; }
    const std::filesystem::path& destino() const { return arquivo_->destino(); }

    // The bytes in memory (when not streaming).
    const std::string& bytes() const { return buffer_; }

    void confirmar() {
        descarregar();
        try {
            arquivo_->confirmar();
        } catch (const ErroArquivo& e) {
            arquivo_.reset();
            throw ErroPdf(e.what(), e.detalhes());
        }
        arquivo_.reset();
    }

private:
    static constexpr std::size_t kBloco = std::size_t{1} << 16;

    void descarregar() {
        try {
            arquivo_->escrever(buffer_);
        } catch (const ErroArquivo& e) {
            arquivo_.reset();
            throw ErroPdf(e.what(), e.detalhes());
        }
        buffer_.clear();
    }

    std::string buffer_;
    std::uint64_t posicao_ = 0;
    std::unique_ptr<ArquivoEmGravacao> arquivo_;
};

// A finished page waiting for its compression and its place in the file.
struct PaginaPronta {
    std::string conteudo;
    std::string comprimido;
    unsigned fontes = 0;                // a bit per Estilo used
    std::vector<std::uint32_t> formas;  // the border forms it draws
};

// A cell's border: x, y, width and height in hundredths of a point.
using Retangulo = std::array<std::int64_t, 4>;

// The rectangles as one stroked path.
void escrever_retangulos(std::string& s, const std::vector<Retangulo>& retangulos) {
    s.reserve(s.size() + retangulos.size() * 32 + 2);
    for (const Retangulo& r : retangulos) {
        char buf[4 * 25 + 4];
        char* p = escrever_numero(buf, r[0]);
        for (std::size_t i = 1; i < r.size(); ++i) {
            *p++ = ' ';
            p = escrever_numero(p, r[i]);
        }
        std::memcpy(p, " re\n", 4);
        s.append(buf, static_cast<std::size_t>(p + 4 - buf));
    }
    s += "S\n";
}

// The border sets drawn once and reused: a page of table rows draws the same borders as the
// page before it, so each set that many cells share is a form object of the document, named by
// its contents (the same name whichever thread met it first), drawn by one operator per page.
class Formas {
public:
    struct Forma {
        std::vector<Retangulo> retangulos;
        std::string nome;
        std::string comprimido;  // its content stream
    };

    std::uint32_t indice(const std::vector<Retangulo>& retangulos) {
        const std::uint64_t h = espalhar(retangulos);
        {
            std::lock_guard<std::mutex> l(trava_);
            if (const auto k = achar(h, retangulos)) return *k;
        }
        auto nova = std::make_unique<Forma>();
        nova->retangulos = retangulos;
        std::string conteudo;
        escrever_retangulos(conteudo, retangulos);
        comprimir(conteudo, nova->comprimido);
        std::lock_guard<std::mutex> l(trava_);
        if (const auto k = achar(h, retangulos)) return *k;  // met by another thread meanwhile
        std::size_t iguais = 0;
        for (auto [i, fim] = por_hash_.equal_range(h); i != fim; ++i) ++iguais;
        static const char hex[] = "0123456789ABCDEF";
        nova->nome = "G";
        for (int i = 60; i >= 0; i -= 4) nova->nome += hex[(h >> i) & 0xF];
        if (iguais) nova->nome += "_" + std::to_string(iguais);
        const auto k = static_cast<std::uint32_t>(formas_.size());
        formas_.push_back(std::move(nova));
        por_hash_.emplace(h, k);
        return k;
    }

    const Forma& forma(std::uint32_t k) {
        std::lock_guard<std::mutex> l(trava_);
        return *formas_[k];
    }

private:
    static std::uint64_t espalhar(const std::vector<Retangulo>& v) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ v.size();
        for (const Retangulo& r : v) {
            for (const std::int64_t n : r) {
                h = (h ^ static_cast<std::uint64_t>(n)) * 0xFF51AFD7ED558CCDull;
                h ^= h >> 32;
            }
        }
        return h;
    }

    std::optional<std::uint32_t> achar(std::uint64_t h, const std::vector<Retangulo>& v) const {
        for (auto [i, fim] = por_hash_.equal_range(h); i != fim; ++i) {
            if (formas_[i->second]->retangulos == v) return i->second;
        }
        return std::nullopt;
    }

    std::mutex trava_;
    std::vector<std::unique_ptr<Forma>> formas_;
    std::unordered_multimap<std::uint64_t, std::uint32_t> por_hash_;
};

// Border sets smaller than this are drawn in the page itself.
constexpr std::size_t kMinimoForma = 20;

}  // namespace

std::string utf8_para_latin1(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    acrescentar_latin1(texto, saida);
    return saida;
}

void escrever_arquivo_atomico(const std::filesystem::path& caminho, std::string_view bytes) {
    try {
        arbenta::escrever_arquivo_atomico(caminho, bytes);
    } catch (const ErroArquivo& e) {
        throw ErroPdf(e.what(), e.detalhes());
    }
}

struct DocumentoPdf::Impl {
    Margens margens;
    Rodape rodape;
    int paginas = 0;
    Estilo estilo = Estilo::normal;
    double tamanho_pt = 0.0;  // 0 until a font is chosen
    double x = 0.0;
    double y = 0.0;
    double ultima_altura = 0.0;
    bool pagina_aberta = false;
    bool em_rodape = false;
    bool fechado = false;
    bool gerado = false;
    bool transmitido = false;  // the streamed file was completed and renamed
    bool parte = false;        // its pages are kept for another document's anexar_paginas
    std::vector<PaginaPronta> guardadas;

    // The current page. Its cells' borders and texts are collected apart and drawn together (all
    // borders as one path, all texts in one text object, the font set only when it changes) when
    // a line is drawn or the page ends; `conteudo` holds what is drawn so far.
    std::string conteudo;
    std::vector<Retangulo> bordas;
    std::vector<std::uint32_t> formas_pagina;
    std::string textos;
    std::int64_t texto_x = 0, texto_y = 0;  // where the text object's last line starts
    int fonte_conteudo = -1;                 // the font set in the page's content, -1 before any
    double tamanho_conteudo = 0.0;
    unsigned fontes_pagina = 0;
    std::string latin1;  // the cell text being placed
    std::string compressao;  // where a part compresses its pages, one after the other

    // The encoded document: object offsets by number (0 is the free entry), the pages' objects,
    // the fonts' objects once used.
    Saida saida;
    std::vector<std::uint64_t> deslocamentos{0, 0, 0};  // 1: catalog, 2: page tree
    std::vector<std::uint32_t> objetos_pagina;
    std::array<std::uint32_t, 4> objetos_fonte{};
    std::shared_ptr<Formas> formas = std::make_shared<Formas>();  // shared with the document's parts
    std::vector<std::uint32_t> objetos_forma;                     // by form, 0 until written
    std::unique_ptr<ResultadosEmOrdem> em_ordem;
    std::string objeto;  // text of the object being written

    void exigir_pagina(const char* operacao) const {
        if (fechado) throw ErroPdf("o documento PDF já foi gerado", std::string("DocumentoPdf::") + operacao + ": documento fechado");
        if (!pagina_aberta) throw ErroPdf("o documento PDF não tem página", std::string("DocumentoPdf::") + operacao + ": sem página");
    }

    void exigir_fonte() const {
        if (tamanho_pt <= 0.0) throw ErroPdf("nenhuma fonte definida no PDF", "DocumentoPdf: texto sem definir_fonte");
    }

    double largura_latin1(std::string_view texto) const {
        exigir_fonte();
        const auto& w = larguras_fonte(estilo);
        std::uint64_t soma = 0;
        for (const char c : texto) soma += w[static_cast<unsigned char>(c)];
        return static_cast<double>(soma) * tamanho_pt / 1000.0 / kPontosPorMm;
    }

    void retangulo(double x_mm, double y_mm, double largura, double altura) {
        bordas.push_back({px(x_mm), py(y_mm + altura), px(largura), px(altura)});
    }

    // A text whose baseline starts at (x, y) in hundredths of a point, in the current font.
    void texto(std::int64_t tx, std::int64_t ty, std::string_view latin1_texto) {
        const int f = static_cast<int>(estilo);
        if (f != fonte_conteudo || tamanho_pt != tamanho_conteudo) {
            textos += "/F";
            textos += static_cast<char>('1' + f);
            textos += ' ';
            numero(textos, arredondar(tamanho_pt * 100.0));
            textos += " Tf\n";
            fonte_conteudo = f;
            tamanho_conteudo = tamanho_pt;
            fontes_pagina |= 1u << f;
        }
        char buf[2 * 25 + 4];
        char* p = escrever_numero(buf, tx - texto_x);
        *p++ = ' ';
        p = escrever_numero(p, ty - texto_y);
        std::memcpy(p, " Td\n", 4);
        textos.append(buf, static_cast<std::size_t>(p + 4 - buf));
        texto_x = tx;
        texto_y = ty;
        texto_literal(textos, latin1_texto);
        textos.append(" Tj\n", 4);
    }

    void descarregar() {
        if (bordas.size() >= kMinimoForma) {
            const std::uint32_t k = formas->indice(bordas);
            conteudo += '/';
            conteudo += formas->forma(k).nome;
            conteudo += " Do\n";
            if (std::find(formas_pagina.begin(), formas_pagina.end(), k) == formas_pagina.end()) formas_pagina.push_back(k);
            bordas.clear();
        } else if (!bordas.empty()) {
            escrever_retangulos(conteudo, bordas);
            bordas.clear();
        }
        if (!textos.empty()) {
            conteudo += "BT\n";
            conteudo += textos;
            conteudo += "ET\n";
            textos.clear();
            texto_x = texto_y = 0;
        }
    }

    std::uint32_t novo_objeto() {
        deslocamentos.push_back(0);
        return static_cast<std::uint32_t>(deslocamentos.size() - 1);
    }

    // Writes `objeto` as object n.
    void escrever_objeto(std::uint32_t n) {
        deslocamentos[n] = saida.posicao();
        std::string cabeca;
        inteiro(cabeca, n);
        cabeca += " 0 obj\n";
        saida.escrever(cabeca);
        saida.escrever(objeto);
        saida.escrever("\nendobj\n");
    }

    // A compressed stream as object n; `dicionario` comes before its length.
    void escrever_stream(std::uint32_t n, const char* dicionario, const std::string& comprimido) {
        deslocamentos[n] = saida.posicao();
        objeto.clear();
        inteiro(objeto, n);
        objeto += " 0 obj\n<<";
        objeto += dicionario;
        objeto += "/Length ";
        inteiro(objeto, comprimido.size());
        objeto += "/Filter/FlateDecode>>\nstream\n";
        saida.escrever(objeto);
        saida.escrever(comprimido);
        saida.escrever("\nendstream\nendobj\n");
    }

    // The page's content stream and the page itself, in the order the pages were drawn.
    void gravar_pagina(const PaginaPronta& p) {
        const std::uint32_t conteudo_obj = novo_objeto();
        escrever_stream(conteudo_obj, "", p.comprimido);

        // The border forms it draws, each written once, at its first page.
        for (const std::uint32_t k : p.formas) {
            if (k >= objetos_forma.size()) objetos_forma.resize(k + 1, 0);
            if (objetos_forma[k]) continue;
            objetos_forma[k] = novo_objeto();
            escrever_stream(objetos_forma[k], "/Type/XObject/Subtype/Form/BBox[0 0 841.89 595.28]",
                            formas->forma(k).comprimido);
        }

        const std::uint32_t pagina_obj = novo_objeto();
        objeto = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 841.89 595.28]/Resources<</ProcSet[/PDF/Text]";
        if (p.fontes) {
            objeto += "/Font<<";
            for (std::size_t f = 0; f < objetos_fonte.size(); ++f) {
                if (!(p.fontes & (1u << f))) continue;
                if (!objetos_fonte[f]) objetos_fonte[f] = novo_objeto();
                objeto += "/F";
                objeto += static_cast<char>('1' + f);
                objeto += ' ';
                inteiro(objeto, objetos_fonte[f]);
                objeto += " 0 R";
            }
            objeto += ">>";
        }
        if (!p.formas.empty()) {
            objeto += "/XObject<<";
            for (const std::uint32_t k : p.formas) {
                objeto += '/';
                objeto += formas->forma(k).nome;
                objeto += ' ';
                inteiro(objeto, objetos_forma[k]);
                objeto += " 0 R";
            }
            objeto += ">>";
        }
        objeto += ">>/Contents ";
        inteiro(objeto, conteudo_obj);
        objeto += " 0 R>>";
        escrever_objeto(pagina_obj);
        objetos_pagina.push_back(pagina_obj);
    }

    void fechar_pagina() {
        descarregar();
        auto p = std::make_shared<PaginaPronta>();
        p->conteudo = std::move(conteudo);
        p->fontes = fontes_pagina;
        p->formas = std::move(formas_pagina);
        formas_pagina.clear();
        conteudo.clear();
        pagina_aberta = false;
        if (parte) {
            // A part keeps its pages until they are put into the document: each holds its
            // compressed bytes only, in a buffer of their size (the page's text and the room its
            // compression needed go back at once, the latter to be used by the next page).
            comprimir(p->conteudo, compressao);
            p->comprimido.assign(compressao);
            std::string().swap(p->conteudo);
            guardadas.push_back(std::move(*p));
            return;
        }
        if (!em_ordem) {
            comprimir(p->conteudo, p->comprimido);
            gravar_pagina(*p);
            return;
        }
        em_ordem->enviar(
            [p] {
                comprimir(p->conteudo, p->comprimido);
                std::string().swap(p->conteudo);
            },
            [this, p] { gravar_pagina(*p); });
    }

    void terminar_pagina(DocumentoPdf& dono) {
        if (!pagina_aberta) return;
        if (rodape) {
            const Estilo estilo_antes = estilo;
            const double tamanho_antes = tamanho_pt;
            em_rodape = true;
            try {
                rodape(dono, paginas);
            } catch (...) {
                em_rodape = false;
                throw;
            }
            em_rodape = false;
            estilo = estilo_antes;
            tamanho_pt = tamanho_antes;
        }
        fechar_pagina();
    }

    int linhas_ate_a_quebra(double desde, double altura) const {
        const double limite = kAlturaPt / kPontosPorMm - margens.quebra;
        int n = 0;
        // The same sums as the rows' own positions, so that the count agrees with the breaks.
        for (double y_linha = desde; !(y_linha + altura > limite) && altura > 0; y_linha += altura) ++n;
        return n;
    }

    // Ends the last page and writes the fonts, the page tree, the catalog and the cross-reference.
    void fechar_documento(DocumentoPdf& dono) {
        if (gerado) return;
        if (!fechado) {
            if (!pagina_aberta && paginas == 0) dono.adicionar_pagina();
            terminar_pagina(dono);
            fechado = true;
        }
        if (em_ordem) em_ordem->terminar();
        for (std::size_t f = 0; f < objetos_fonte.size(); ++f) {
            if (!objetos_fonte[f]) continue;
            objeto = "<</Type/Font/Subtype/Type1/BaseFont/";
            objeto += nome_fonte(static_cast<Estilo>(f));
            objeto += "/Encoding/WinAnsiEncoding>>";
            escrever_objeto(objetos_fonte[f]);
        }
        objeto = "<</Type/Pages/Kids[";
        for (std::size_t i = 0; i < objetos_pagina.size(); ++i) {
            if (i) objeto += ' ';
            inteiro(objeto, objetos_pagina[i]);
            objeto += " 0 R";
        }
        objeto += "]/Count ";
        inteiro(objeto, objetos_pagina.size());
        objeto += ">>";
        escrever_objeto(2);
        objeto = "<</Type/Catalog/Pages 2 0 R>>";
        escrever_objeto(1);

        const std::uint64_t inicio_xref = saida.posicao();
        std::string xref = "xref\n0 ";
        inteiro(xref, deslocamentos.size());
        xref += "\n0000000000 65535 f \n";
        char linha[24];
        for (std::size_t n = 1; n < deslocamentos.size(); ++n) {
            std::snprintf(linha, sizeof linha, "%010llu 00000 n \n", static_cast<unsigned long long>(deslocamentos[n]));
            xref += linha;
            if (xref.size() > (std::size_t{1} << 16)) {
                saida.escrever(xref);
                xref.clear();
            }
        }
        xref += "trailer\n<</Size ";
        inteiro(xref, deslocamentos.size());
        xref += "/Root 1 0 R>>\nstartxref\n";
        inteiro(xref, inicio_xref);
        xref += "\n%%EOF\n";
        saida.escrever(xref);
        gerado = true;
    }
};

DocumentoPdf::DocumentoPdf(const Margens& margens) : d_(std::make_unique<Impl>()) {
    d_->margens = margens;
    d_->saida.escrever("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

DocumentoPdf::~DocumentoPdf() {
    if (d_ && d_->em_ordem) {
        try {
            d_->em_ordem->terminar();
        } catch (...) {
            // A document given up: its pages' jobs only have to end.
        }
    }
}

void DocumentoPdf::definir_rodape(Rodape rodape) { d_->rodape = std::move(rodape); }

void DocumentoPdf::transmitir_para(const std::filesystem::path& caminho) {
    if (d_->gerado || d_->transmitido || d_->saida.transmitindo())
        throw ErroPdf("o documento PDF já tem destino", "DocumentoPdf::transmitir_para: documento já gerado ou transmitido");
    d_->saida.transmitir(caminho);
}

void DocumentoPdf::usar_pool(PoolTarefas* pool) {
    if (d_->em_ordem) return;
    // A few pages per worker in flight: enough to keep them busy, little to hold.
    if (pool) d_->em_ordem = std::make_unique<ResultadosEmOrdem>(pool, std::size_t{4} * pool->threads());
}

std::unique_ptr<DocumentoPdf> DocumentoPdf::criar_parte(int paginas_antes) const {
    auto p = std::make_unique<DocumentoPdf>(d_->margens);
    p->d_->rodape = d_->rodape;
    p->d_->formas = d_->formas;
    p->d_->parte = true;
    p->d_->paginas = paginas_antes;
    p->adicionar_pagina();
    p->d_->estilo = d_->estilo;
    p->d_->tamanho_pt = d_->tamanho_pt;
    return p;
}

void DocumentoPdf::anexar_paginas(DocumentoPdf& parte) {
    if (d_->fechado) throw ErroPdf("o documento PDF já foi gerado", "DocumentoPdf::anexar_paginas: documento fechado");
    if (!parte.d_->parte)
        throw ErroPdf("páginas de outro documento PDF", "DocumentoPdf::anexar_paginas: não é uma parte de criar_parte");
    d_->terminar_pagina(*this);
    parte.d_->terminar_pagina(parte);
    parte.d_->fechado = true;
    // This document's pages still being compressed go first.
    if (d_->em_ordem) d_->em_ordem->terminar();
    for (const PaginaPronta& p : parte.d_->guardadas) d_->gravar_pagina(p);
    d_->paginas += static_cast<int>(parte.d_->guardadas.size());
    parte.d_->guardadas.clear();
}

int DocumentoPdf::linhas_que_cabem(double altura) const { return d_->linhas_ate_a_quebra(d_->y, altura); }

int DocumentoPdf::linhas_por_pagina(double altura) const { return d_->linhas_ate_a_quebra(d_->margens.topo, altura); }

void DocumentoPdf::adicionar_pagina() {
    if (d_->fechado) throw ErroPdf("o documento PDF já foi gerado", "DocumentoPdf::adicionar_pagina: documento fechado");
    d_->terminar_pagina(*this);
    Impl& d = *d_;
    d.pagina_aberta = true;
    d.conteudo.clear();
    d.conteudo.reserve(std::size_t{16} << 10);
    numero(d.conteudo, arredondar(d.margens.largura_linha * kPontosPorMm * 100.0));
    d.conteudo += " w\n";
    d.fonte_conteudo = -1;
    d.tamanho_conteudo = 0;
    d.fontes_pagina = 0;
    ++d.paginas;
    d.x = d.margens.esquerda;
    d.y = d.margens.topo;
}

void DocumentoPdf::definir_fonte(Estilo estilo, double tamanho_pt) {
    if (tamanho_pt <= 0.0) throw ErroPdf("tamanho de fonte inválido", "DocumentoPdf::definir_fonte");
    d_->estilo = estilo;
    d_->tamanho_pt = tamanho_pt;
}

void DocumentoPdf::celula(double largura, double altura, std::string_view texto, unsigned bordas,
                          Alinhamento alinhamento, Depois depois) {
    d_->exigir_pagina("celula");
    if (largura == 0.0) largura = largura_pagina() - d_->margens.direita - d_->x;
    if (!d_->em_rodape && d_->y + altura > altura_pagina() - d_->margens.quebra) {
        const double x_antes = d_->x;
        adicionar_pagina();
        d_->x = x_antes;
    }
    Impl& d = *d_;
    // Encode first: a text the fonts cannot show fails the cell before anything is drawn.
    d.latin1.clear();
    acrescentar_latin1(texto, d.latin1);
    if (!d.latin1.empty()) d.exigir_fonte();
    const double x = d.x;
    const double y = d.y;
    if (bordas == borda::todas) {
        d.retangulo(x, y, largura, altura);
    } else if (bordas != borda::nenhuma) {
        const auto lado = [&](unsigned bit, double x1, double y1, double x2, double y2) {
            if (bordas & bit) linha(x1, y1, x2, y2);
        };
        lado(borda::esquerda, x, y, x, y + altura);
        lado(borda::topo, x, y, x + largura, y);
        lado(borda::direita, x + largura, y, x + largura, y + altura);
        lado(borda::base, x, y + altura, x + largura, y + altura);
    }
    if (!d.latin1.empty()) {
        double dx = kMargemCelula;
        if (alinhamento == Alinhamento::direita) {
            dx = largura - kMargemCelula - d.largura_latin1(d.latin1);
        } else if (alinhamento == Alinhamento::centro) {
            dx = (largura - d.largura_latin1(d.latin1)) / 2.0;
        }
        const double tamanho_mm = d.tamanho_pt / kPontosPorMm;
        const double base = y + 0.5 * altura + 0.3 * tamanho_mm;
        d.texto(px(x + dx), py(base), d.latin1);
    }
    d.ultima_altura = altura;
    switch (depois) {
        case Depois::direita: d.x = x + largura; break;
        case Depois::proxima_linha:
            d.x = d.margens.esquerda;
            d.y = y + altura;
            break;
        case Depois::abaixo: d.y = y + altura; break;
    }
}

void DocumentoPdf::nova_linha(std::optional<double> altura) {
    d_->x = d_->margens.esquerda;
    d_->y += altura.value_or(d_->ultima_altura);
}

void DocumentoPdf::linha(double x1, double y1, double x2, double y2) {
    d_->exigir_pagina("linha");
    Impl& d = *d_;
    d.descarregar();
    std::string& c = d.conteudo;
    numero(c, px(x1));
    c += ' ';
    numero(c, py(y1));
    c += " m ";
    numero(c, px(x2));
    c += ' ';
    numero(c, py(y2));
    c += " l S\n";
}

double DocumentoPdf::largura_texto(std::string_view texto) const {
    std::string latin1;
    acrescentar_latin1(texto, latin1);
    return d_->largura_latin1(latin1);
}

double DocumentoPdf::x() const { return d_->x; }
double DocumentoPdf::y() const { return d_->y; }
void DocumentoPdf::definir_x(double x) { d_->x = x; }
void DocumentoPdf::definir_y(double y) {
    d_->x = d_->margens.esquerda;
    d_->y = y;
}
double DocumentoPdf::largura_pagina() const { return kLarguraPt / kPontosPorMm; }
double DocumentoPdf::altura_pagina() const { return kAlturaPt / kPontosPorMm; }
const Margens& DocumentoPdf::margens() const { return d_->margens; }
int DocumentoPdf::pagina() const { return d_->paginas; }

std::string DocumentoPdf::gerar() {
    if (d_->saida.transmitindo() || d_->transmitido)
        throw ErroPdf("o documento PDF é gravado direto no arquivo", "DocumentoPdf::gerar: documento transmitido");
    d_->fechar_documento(*this);
    return d_->saida.bytes();
}

void DocumentoPdf::salvar(const std::filesystem::path& caminho) {
    Impl& d = *d_;
    if (d.transmitido) throw ErroPdf("o documento PDF já foi gravado", "DocumentoPdf::salvar: arquivo transmitido já gravado");
    if (d.saida.transmitindo()) {
        if (caminho != d.saida.destino())
            throw ErroPdf("o documento PDF é gravado em outro arquivo",
                          "DocumentoPdf::salvar: transmitido para \"" + caminho_exibido(d.saida.destino()) + "\"");
        d.fechar_documento(*this);
        d.saida.confirmar();
        d.transmitido = true;
        return;
    }
    // Encoded in memory first: a failure there opens no file.
    d.fechar_documento(*this);
    escrever_arquivo_atomico(caminho, d.saida.bytes());
}

}  // namespace arbenta::pdf
