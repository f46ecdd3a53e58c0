#include "core/pdf/documento_pdf.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "core/arquivo_atomico.h"
#include "core/caminhos.h"
#include "core/texto.h"

namespace arbenta::pdf {

ErroPdf::ErroPdf(const std::string& mensagem, std::string detalhes)
    : std::runtime_error(mensagem), detalhes_(std::move(detalhes)) {}

namespace {

std::string hex_codigo(unsigned long valor, int digitos) {
    std::array<char, 24> buf{};
    std::snprintf(buf.data(), buf.size(), "%0*lX", digitos, valor);
    return buf.data();
}

constexpr double kPontosPorMm = 72.0 / 25.4;
// A4 in landscape, in points.
constexpr double kLarguraPt = 841.89;
constexpr double kAlturaPt = 595.28;
// Space between a cell's border and its left- or right-aligned text.
constexpr double kMargemCelula = 1.000125;

struct ErroHaru {
    HPDF_STATUS erro = HPDF_OK;
    HPDF_STATUS detalhe = 0;
};

// libharu calls this on every failure; the failure is kept and reported by the call's check.
void HPDF_STDCALL registrar_erro_haru(HPDF_STATUS erro, HPDF_STATUS detalhe, void* dados) {
    auto* e = static_cast<ErroHaru*>(dados);
    if (e->erro == HPDF_OK) {
        e->erro = erro;
        e->detalhe = detalhe;
    }
}

const char* nome_fonte(Estilo estilo) {
    switch (estilo) {
        case Estilo::negrito: return "Helvetica-Bold";
        case Estilo::italico: return "Helvetica-Oblique";
        case Estilo::negrito_italico: return "Helvetica-BoldOblique";
        case Estilo::normal: break;
    }
    return "Helvetica";
}

}  // namespace

std::string utf8_para_latin1(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    std::size_t posicao = 0;  // characters read so far
    for (std::size_t i = 0; i < texto.size();) {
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
    return saida;
}

std::string_view prefixo_caracteres(std::string_view texto, std::size_t n) {
    std::size_t contados = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) {
            if (contados == n) return texto.substr(0, i);
            ++contados;
        }
    }
    return texto;
}

std::string cortar_caracteres(std::string_view texto, std::size_t n) { return std::string(prefixo_caracteres(texto, n)); }

namespace {

// The core writer's failure as the PDF writer's own.
void gravar_atomico(const std::filesystem::path& caminho, const std::function<void(std::ostream&)>& escrever) {
    try {
        arbenta::escrever_arquivo_atomico(caminho, escrever);
    } catch (const ErroGravacao& e) {
        throw ErroPdf(e.what(), e.detalhes());
    }
}

}  // namespace

void escrever_arquivo_atomico(const std::filesystem::path& caminho, std::string_view bytes) {
    gravar_atomico(caminho, [&](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); });
}

struct DocumentoPdf::Impl {
    Margens margens;
    ErroHaru erro;
    HPDF_Doc doc = nullptr;
    HPDF_Page pagina = nullptr;
    std::array<HPDF_Font, 4> fontes{};
    Rodape rodape;
    int paginas = 0;
    Estilo estilo = Estilo::normal;
    double tamanho_pt = 0.0;  // 0 until a font is chosen
    double x = 0.0;
    double y = 0.0;
    double ultima_altura = 0.0;
    bool em_rodape = false;
    bool fechado = false;
    bool gerado = false;  // conteudo holds the encoded document
    std::string conteudo;

    // What the current page has yet to draw: the cells' borders and texts are collected and drawn
    // together (all borders as one path, all texts in one text object, the font set only when it
    // changes), which keeps the page's content small. Lines and the end of the page draw them.
    struct Retangulo {
        HPDF_REAL x, y, largura, altura;
    };
    struct Texto {
        HPDF_REAL x, y;
        HPDF_Font fonte;
        HPDF_REAL tamanho;
        std::size_t inicio;  // in textos_latin1, NUL-terminated
    };
    std::vector<Retangulo> retangulos;
    std::vector<Texto> textos;
    std::string textos_latin1;
    HPDF_Font fonte_da_pagina = nullptr;
    HPDF_REAL tamanho_da_pagina = 0;

    // Throws when the call failed or libharu reported a failure.
    void verificar(HPDF_STATUS status, const char* operacao) {
        if (status == HPDF_OK && erro.erro == HPDF_OK) return;
        const HPDF_STATUS codigo = erro.erro != HPDF_OK ? erro.erro : status;
        const std::string texto = "erro 0x" + hex_codigo(codigo, 4) + ", detalhe " + std::to_string(erro.detalhe);
        erro = {};
        HPDF_ResetError(doc);
        throw ErroPdf("falha da biblioteca PDF (" + texto + ")", std::string("DocumentoPdf: ") + operacao + ": " + texto);
    }
    template <typename T>
    T verificar_ponteiro(T ptr, const char* operacao) {
        verificar(ptr ? HPDF_OK : HPDF_INVALID_OBJECT, operacao);
        return ptr;
    }

    void exigir_pagina(const char* operacao) const {
        if (fechado) throw ErroPdf("o documento PDF já foi gerado", std::string("DocumentoPdf::") + operacao + ": documento fechado");
        if (!pagina) throw ErroPdf("o documento PDF não tem página", std::string("DocumentoPdf::") + operacao + ": sem página");
    }

    HPDF_Font fonte() {
        if (tamanho_pt <= 0.0) throw ErroPdf("nenhuma fonte definida no PDF", "DocumentoPdf: texto sem definir_fonte");
        auto& f = fontes[static_cast<std::size_t>(estilo)];
        if (!f) f = verificar_ponteiro(HPDF_GetFont(doc, nome_fonte(estilo), "WinAnsiEncoding"), "HPDF_GetFont");
        return f;
    }

    double largura_latin1(const std::string& latin1) {
        const HPDF_TextWidth tw =
            HPDF_Font_TextWidth(fonte(), reinterpret_cast<const HPDF_BYTE*>(latin1.c_str()), static_cast<HPDF_UINT>(latin1.size()));
        verificar(HPDF_OK, "HPDF_Font_TextWidth");
        return static_cast<double>(tw.width) * tamanho_pt / 1000.0 / kPontosPorMm;
    }

    // Millimetres from the top-left corner to libharu's points from the bottom-left corner.
    static HPDF_REAL px(double mm) { return static_cast<HPDF_REAL>(mm * kPontosPorMm); }
    static HPDF_REAL py(double mm) { return static_cast<HPDF_REAL>(kAlturaPt - mm * kPontosPorMm); }

    void descarregar() {
        if (!pagina) return;
        if (!retangulos.empty()) {
            for (const Retangulo& r : retangulos)
                verificar(HPDF_Page_Rectangle(pagina, r.x, r.y, r.largura, r.altura), "HPDF_Page_Rectangle");
            retangulos.clear();
            verificar(HPDF_Page_Stroke(pagina), "HPDF_Page_Stroke");
        }
        if (!textos.empty()) {
            verificar(HPDF_Page_BeginText(pagina), "HPDF_Page_BeginText");
            for (const Texto& t : textos) {
                if (t.fonte != fonte_da_pagina || t.tamanho != tamanho_da_pagina) {
                    verificar(HPDF_Page_SetFontAndSize(pagina, t.fonte, t.tamanho), "HPDF_Page_SetFontAndSize");
                    fonte_da_pagina = t.fonte;
                    tamanho_da_pagina = t.tamanho;
                }
                verificar(HPDF_Page_TextOut(pagina, t.x, t.y, textos_latin1.c_str() + t.inicio), "HPDF_Page_TextOut");
            }
            textos.clear();
            textos_latin1.clear();
            verificar(HPDF_Page_EndText(pagina), "HPDF_Page_EndText");
        }
    }

    // Reads the encoded document out of libharu in pieces.
    template <typename Receber>
    // The document must have been saved to libharu's stream (HPDF_SaveToStream) first.
    void ler_documento(Receber&& receber) {
        const HPDF_UINT32 tamanho = HPDF_GetStreamSize(doc);
        verificar(HPDF_ResetStream(doc), "HPDF_ResetStream");
        std::string bloco(std::min<HPDF_UINT32>(tamanho, 1u << 20), '\0');
        HPDF_UINT32 total = 0;
        while (total < tamanho) {
            HPDF_UINT32 lidos = std::min<HPDF_UINT32>(tamanho - total, static_cast<HPDF_UINT32>(bloco.size()));
            const HPDF_UINT32 pedidos = lidos;
            const HPDF_STATUS status = HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bloco.data()), &lidos);
            // Reading up to the very end may be reported as the end of the stream.
            if (total + lidos == tamanho && (status == HPDF_STREAM_EOF || erro.erro == HPDF_STREAM_EOF)) {
                erro = {};
                HPDF_ResetError(doc);
            } else {
                verificar(status, "HPDF_ReadFromStream");
            }
            if (lidos == 0 || (lidos < pedidos && total + lidos < tamanho))
                throw ErroPdf("documento PDF incompleto na memória", "DocumentoPdf::gerar: leitura parcial");
            receber(bloco.data(), lidos);
            total += lidos;
        }
    }

    void terminar_pagina(DocumentoPdf& dono) {
        if (!pagina) return;
        if (!rodape) {
            descarregar();
            return;
        }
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
        descarregar();
    }
};

DocumentoPdf::DocumentoPdf(const Margens& margens) : d_(std::make_unique<Impl>()) {
    d_->margens = margens;
    d_->doc = HPDF_New(registrar_erro_haru, &d_->erro);
    if (!d_->doc) throw ErroPdf("não foi possível iniciar o documento PDF", "DocumentoPdf: HPDF_New falhou");
    d_->verificar(HPDF_SetCompressionMode(d_->doc, HPDF_COMP_ALL), "HPDF_SetCompressionMode");
}

DocumentoPdf::~DocumentoPdf() {
    if (d_ && d_->doc) HPDF_Free(d_->doc);
}

void DocumentoPdf::definir_rodape(Rodape rodape) { d_->rodape = std::move(rodape); }

void DocumentoPdf::adicionar_pagina() {
    if (d_->fechado) throw ErroPdf("o documento PDF já foi gerado", "DocumentoPdf::adicionar_pagina: documento fechado");
    d_->terminar_pagina(*this);
    HPDF_Page p = d_->verificar_ponteiro(HPDF_AddPage(d_->doc), "HPDF_AddPage");
    d_->verificar(HPDF_Page_SetWidth(p, static_cast<HPDF_REAL>(kLarguraPt)), "HPDF_Page_SetWidth");
    d_->verificar(HPDF_Page_SetHeight(p, static_cast<HPDF_REAL>(kAlturaPt)), "HPDF_Page_SetHeight");
    d_->verificar(HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(d_->margens.largura_linha * kPontosPorMm)),
                  "HPDF_Page_SetLineWidth");
    d_->pagina = p;
    d_->fonte_da_pagina = nullptr;
    d_->tamanho_da_pagina = 0;
    ++d_->paginas;
    d_->x = d_->margens.esquerda;
    d_->y = d_->margens.topo;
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
    // Encode first: a text the fonts cannot show fails the cell before anything is drawn.
    const std::string latin1 = utf8_para_latin1(texto);
    Impl& d = *d_;
    const double x = d.x;
    const double y = d.y;
    if (bordas == borda::todas) {
        d.retangulos.push_back({Impl::px(x), Impl::py(y + altura), Impl::px(largura), Impl::px(altura)});
    } else if (bordas != borda::nenhuma) {
        const auto lado = [&](unsigned bit, double x1, double y1, double x2, double y2) {
            if (bordas & bit) linha(x1, y1, x2, y2);
        };
        lado(borda::esquerda, x, y, x, y + altura);
        lado(borda::topo, x, y, x + largura, y);
        lado(borda::direita, x + largura, y, x + largura, y + altura);
        lado(borda::base, x, y + altura, x + largura, y + altura);
    }
    if (!latin1.empty()) {
        double dx = kMargemCelula;
        if (alinhamento == Alinhamento::direita) {
            dx = largura - kMargemCelula - d.largura_latin1(latin1);
        } else if (alinhamento == Alinhamento::centro) {
            dx = (largura - d.largura_latin1(latin1)) / 2.0;
        }
        const double tamanho_mm = d.tamanho_pt / kPontosPorMm;
        const double base = y + 0.5 * altura + 0.3 * tamanho_mm;
        d.textos.push_back({Impl::px(x + dx), Impl::py(base), d.fonte(), static_cast<HPDF_REAL>(d.tamanho_pt),
                            d.textos_latin1.size()});
        d.textos_latin1 += latin1;
        d.textos_latin1 += '\0';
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
    d_->descarregar();
    HPDF_Page p = d_->pagina;
    d_->verificar(HPDF_Page_MoveTo(p, Impl::px(x1), Impl::py(y1)), "HPDF_Page_MoveTo");
    d_->verificar(HPDF_Page_LineTo(p, Impl::px(x2), Impl::py(y2)), "HPDF_Page_LineTo");
    d_->verificar(HPDF_Page_Stroke(p), "HPDF_Page_Stroke");
}

double DocumentoPdf::largura_texto(std::string_view texto) const { return d_->largura_latin1(utf8_para_latin1(texto)); }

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
    Impl& d = *d_;
    if (!d.gerado) {
        if (!d.fechado) {
            if (!d.pagina) adicionar_pagina();
            d.terminar_pagina(*this);
            d.fechado = true;
        }
        d.verificar(HPDF_SaveToStream(d.doc), "HPDF_SaveToStream");
        std::string bytes;
        d.ler_documento([&](const char* dados, std::size_t n) { bytes.append(dados, n); });
        d.conteudo = std::move(bytes);
        d.gerado = true;
    }
    return d.conteudo;
}

void DocumentoPdf::salvar(const std::filesystem::path& caminho) {
    Impl& d = *d_;
    if (d.gerado) {
        escrever_arquivo_atomico(caminho, d.conteudo);
        return;
    }
    if (!d.fechado) {
        if (!d.pagina) adicionar_pagina();
        d.terminar_pagina(*this);
        d.fechado = true;
    }
    // Encoded in memory first: a failure there opens no file. The bytes then go to the file in
    // pieces, without a second copy of the document.
    d.verificar(HPDF_SaveToStream(d.doc), "HPDF_SaveToStream");
    gravar_atomico(caminho, [&](std::ostream& out) {
        d.ler_documento([&](const char* dados, std::size_t n) { out.write(dados, static_cast<std::streamsize>(n)); });
    });
}

}  // namespace arbenta::pdf
