#include "core/processador/planilha_csv.h"

#include "core/caminhos.h"
#include "core/processador/texto.h"
#include "core/tarefas.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

namespace arbenta::processador {

namespace {

constexpr size_t SEM_LIMITE = static_cast<size_t>(-1);
constexpr const char* TEXTO_MUDOU = "o arquivo mudou durante a leitura";
constexpr uint64_t ALTOS = 0x8080808080808080ull;
constexpr uint64_t BAIXOS = 0x7F7F7F7F7F7F7F7Full;

// A window of the file's bytes read at a time; a line longer than it doubles it.
constexpr size_t kJanela = size_t{256} << 10;
// The smallest piece read apart from the others.
constexpr size_t kParteMinima = size_t{1} << 20;
// Cell text is kept in blocks of this size (a row larger than a block gets one of its own).
constexpr size_t kBlocoTexto = size_t{64} << 10;

// The high bit set in exactly the bytes of v that equal c.
constexpr uint64_t bytes_iguais(uint64_t v, unsigned char c) {
    const uint64_t t = v ^ (0x0101010101010101ull * c);
    return ~(((t & BAIXOS) + BAIXOS) | t | BAIXOS);
}

std::string texto_colunas_demais() {
    return "o cabeçalho tem mais de " + std::to_string(MAXIMO_COLUNAS_CSV) +
           " colunas, mais do que uma planilha comporta";
}

using Bloco = std::unique_ptr<char, void (*)(void*)>;

Bloco novo_bloco(size_t n) {
    char* p = static_cast<char*>(std::malloc(std::max<size_t>(n, 1)));
    if (!p) throw std::bad_alloc();
    return Bloco(p, &std::free);
}

// One pass over a window of the file's bytes, writing one line's cell text (Latin-1 to UTF-8) at a
// time into a buffer that holds twice the window.
class Leitor {
public:
    // `capacidade`: the bytes of text that `saida` holds; nothing is written past them.
    void saida(char* destino, size_t capacidade) {
        inicio_ = w_ = destino;
        limite_ = destino + capacidade;
    }

    // The next window of the file's bytes; `ultima` when nothing follows it.
    void janela(std::string_view bytes, bool ultima) {
        p_ = bytes.data();
        n_ = bytes.size();
        i_ = 0;
        ultima_ = ultima;
        truncado_ = false;
    }
    size_t posicao() const { return i_; }
    // True when the last line read ran into the end of a window that is not the last one: it
    // must be read again from its start once more bytes are there.
    bool truncado() const { return truncado_; }

    bool fim() const { return i_ >= n_; }
    uint64_t escrito() const { return static_cast<uint64_t>(w_ - inicio_); }
    const char* texto() const { return inicio_; }
    void recomecar() { w_ = inicio_; }

    // Skips a line of blanks and tabs only (NUL bytes, which are dropped, do not count); true
    // when one was skipped.
    bool pular_linha_em_branco() {
        size_t j = i_;
        while (j < n_ && (p_[j] == ' ' || p_[j] == '\t' || p_[j] == '\0')) ++j;
        if (j < n_ && p_[j] != '\n' && p_[j] != '\r') return false;
        if (j >= n_ && !ultima_) {
            truncado_ = true;
            return true;
        }
        i_ = j;
        pular_quebra();
        return true;
    }

    // Reads the record that starts here: writes the text of its first `limite` fields and appends
    // their ends to `fins`; the other fields are read and dropped. Returns the number of fields
    // and stops after the record's line break. Throws ErroLeitura past `maximo` fields.
    size_t ler_registro(std::vector<uint32_t>& fins, size_t limite, size_t maximo = SEM_LIMITE) {
        size_t campos = 0;
        for (;;) {
            if (campos == maximo) throw ErroLeitura(texto_colunas_demais());
            const uint64_t inicio_campo = escrito();
            if (i_ < n_ && p_[i_] == '"') {
                ++i_;
                ler_entre_aspas();
            }
            ler_sem_aspas();
            if (campos < limite) {
                const uint64_t rel = escrito();
                if (rel > UINT32_MAX) throw ErroLeitura("linha longa demais no arquivo");
                fins.push_back(static_cast<uint32_t>(rel));
            } else {
                w_ = inicio_ + inicio_campo;
            }
            ++campos;
            if (i_ < n_ && p_[i_] == ';') {
                ++i_;
                continue;
            }
            if (i_ >= n_ && !ultima_) truncado_ = true;
            pular_quebra();
            return campos;
        }
    }

private:
    // Every byte of text is written through here or through the checked fast path of
    // ler_sem_aspas. The buffer holds two bytes for every byte of a window, and a line never
    // leaves its window: it cannot be overrun.
    void copiar(unsigned char b) {
        if (b < 0x80) {
            if (w_ >= limite_) transbordou();
            *w_++ = static_cast<char>(b);
        } else {
            if (limite_ - w_ < 2) transbordou();
            *w_++ = static_cast<char>(0xC0 | (b >> 6));
            *w_++ = static_cast<char>(0x80 | (b & 0x3F));
        }
    }

    [[noreturn]] static void transbordou() { throw ErroLeitura("linha longa demais no arquivo"); }

    // Until the closing quote (a doubled quote is one quote) or the end of the bytes.
    void ler_entre_aspas() {
        while (i_ < n_) {
            const unsigned char b = static_cast<unsigned char>(p_[i_]);
            if (b == '"') {
                if (i_ + 1 < n_ && p_[i_ + 1] == '"') {
                    copiar('"');
                    i_ += 2;
                    continue;
                }
                ++i_;
                return;
            }
            if (b) copiar(b);
            ++i_;
        }
    }

    void ler_sem_aspas() {
        while (i_ < n_) {
            if constexpr (std::endian::native == std::endian::little) {
                // Eight bytes at a time: copy them, then keep those before the first byte that ends
                // the field or needs decoding. Only while the buffer has room for all eight; its
                // last bytes are written one by one, checked.
                while (i_ + 8 <= n_ && limite_ - w_ >= 8) {
                    uint64_t v;
                    std::memcpy(&v, p_ + i_, 8);
                    std::memcpy(w_, &v, 8);
                    const uint64_t m = especiais(v);
                    if (!m) {
                        w_ += 8;
                        i_ += 8;
                        continue;
                    }
                    const size_t k = static_cast<size_t>(std::countr_zero(m)) / 8;
                    w_ += k;
                    i_ += k;
                    break;
                }
            }
            if (i_ >= n_) return;
            const unsigned char b = static_cast<unsigned char>(p_[i_]);
            if (b == ';' || b == '\n' || b == '\r') return;
            if (b) copiar(b);  // a NUL byte is no text: it is dropped
            ++i_;
        }
    }

    // The high bit of each byte of v that is ';', LF, CR, NUL or above 0x7F.
    static uint64_t especiais(uint64_t v) {
        return (bytes_iguais(v, ';') | bytes_iguais(v, '\n') | bytes_iguais(v, '\r') | bytes_iguais(v, 0) | v) & ALTOS;
    }

    void pular_quebra() {
        if (i_ < n_ && p_[i_] == '\r') ++i_;
        if (i_ < n_ && p_[i_] == '\n') ++i_;
    }

    const char* p_ = nullptr;
    size_t n_ = 0;
    size_t i_ = 0;
    bool ultima_ = true;
    bool truncado_ = false;
    char* w_ = nullptr;
    char* inicio_ = nullptr;
    char* limite_ = nullptr;
};

std::vector<std::string> nomes_unicos(const std::vector<std::string>& nomes) {
    std::unordered_set<std::string> usados;
    std::unordered_map<std::string, size_t> repeticoes;
    std::vector<std::string> r;
    r.reserve(nomes.size());
    for (const auto& nome : nomes) {
        std::string candidato = nome;
        if (usados.count(candidato)) {
            size_t& k = repeticoes[nome];
            do {
                candidato = nome + "." + std::to_string(++k);
            } while (usados.count(candidato));
        }
        usados.insert(candidato);
        r.push_back(std::move(candidato));
    }
    return r;
}

// Where the bytes come from: a file or memory. Each piece reads through a reader of its own.
class LeitorFonte {
public:
    virtual ~LeitorFonte() = default;
    // n bytes from `posicao` on (never past the size the source had when it was opened). Throws
    // ErroLeitura when fewer are there.
    virtual void ler(uint64_t posicao, char* destino, size_t n) = 0;
};

class Fonte {
public:
    virtual ~Fonte() = default;
    virtual uint64_t tamanho() const = 0;
    virtual std::unique_ptr<LeitorFonte> abrir() const = 0;
    // Throws ErroLeitura when the source is no longer what it was when opened.
    virtual void verificar() const {}
};

class FonteMemoria : public Fonte {
public:
    explicit FonteMemoria(std::string_view bytes) : bytes_(bytes) {}
    uint64_t tamanho() const override { return bytes_.size(); }
    std::unique_ptr<LeitorFonte> abrir() const override {
        struct Leitura : LeitorFonte {
            std::string_view b;
            explicit Leitura(std::string_view x) : b(x) {}
            void ler(uint64_t posicao, char* destino, size_t n) override {
                std::memcpy(destino, b.data() + posicao, n);
            }
        };
        return std::make_unique<Leitura>(bytes_);
    }

private:
    std::string_view bytes_;
};

class FonteArquivo : public Fonte {
public:
    explicit FonteArquivo(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {
        std::error_code ec;
        tamanho_ = std::filesystem::file_size(arquivo_, ec);
        if (!ec) tempo_ = std::filesystem::last_write_time(arquivo_, ec);
        if (ec) throw ErroLeitura("não foi possível abrir " + nome_arquivo_utf8(arquivo_));
    }
    uint64_t tamanho() const override { return tamanho_; }

    std::unique_ptr<LeitorFonte> abrir() const override {
        struct Leitura : LeitorFonte {
            std::ifstream in;
            const std::filesystem::path& arquivo;
            uint64_t onde = 0;
            explicit Leitura(const std::filesystem::path& a) : in(a, std::ios::binary), arquivo(a) {
                if (!in) throw ErroLeitura("não foi possível abrir " + nome_arquivo_utf8(arquivo));
            }
            void ler(uint64_t posicao, char* destino, size_t n) override {
                if (posicao != onde) {
                    in.clear();
                    in.seekg(static_cast<std::streamoff>(posicao));
                }
                in.read(destino, static_cast<std::streamsize>(n));
                if (in.bad()) throw ErroLeitura("não foi possível ler " + nome_arquivo_utf8(arquivo));
                // Fewer bytes than the file had when the reading began: it was cut meanwhile.
                if (static_cast<size_t>(in.gcount()) != n) throw ErroLeitura(TEXTO_MUDOU);
                onde = posicao + n;
            }
        };
        return std::make_unique<Leitura>(arquivo_);
    }

    void verificar() const override {
        std::error_code ec;
        const auto tamanho = std::filesystem::file_size(arquivo_, ec);
        const auto tempo = ec ? std::filesystem::file_time_type() : std::filesystem::last_write_time(arquivo_, ec);
        if (ec || tamanho != tamanho_ || tempo != tempo_) throw ErroLeitura(TEXTO_MUDOU);
    }

private:
    std::filesystem::path arquivo_;
    uint64_t tamanho_ = 0;
    std::filesystem::file_time_type tempo_;
};

// A window over the source, refilled from a position with what an unfinished line left.
class Janela {
public:
    // The window starts no larger than what lies from `inicio` to the end (a small file is not
    // given the room of a large one).
    Janela(LeitorFonte& fonte, uint64_t total, uint64_t inicio)
        : fonte_(fonte),
          total_(total),
          capacidade_(static_cast<size_t>(std::min<uint64_t>(kJanela, total - std::min(total, inicio) + 1))),
          bytes_(novo_bloco(capacidade_)) {}

    // Fills the window from `base` on, keeping its last `guardado` bytes (which stood at `base`).
    void encher(uint64_t base, size_t guardado) {
        if (guardado && base_ + cheio_ - guardado != base) throw std::logic_error("janela fora de ordem");
        if (guardado == capacidade_) {
            // One line longer than the window: double it (each line is read at most twice over).
            Bloco maior = novo_bloco(capacidade_ * 2);
            std::memcpy(maior.get(), bytes_.get(), guardado);
            bytes_ = std::move(maior);
            capacidade_ *= 2;
        } else if (guardado) {
            std::memmove(bytes_.get(), bytes_.get() + cheio_ - guardado, guardado);
        }
        base_ = base;
        const size_t pedir = static_cast<size_t>(std::min<uint64_t>(capacidade_ - guardado, total_ - (base + guardado)));
        fonte_.ler(base + guardado, bytes_.get() + guardado, pedir);
        cheio_ = guardado + pedir;
    }

    std::string_view bytes() const { return {bytes_.get(), cheio_}; }
    uint64_t base() const { return base_; }
    bool ultima() const { return base_ + cheio_ >= total_; }
    size_t capacidade() const { return capacidade_; }

private:
    LeitorFonte& fonte_;
    uint64_t total_;
    size_t capacidade_;
    Bloco bytes_;
    uint64_t base_ = 0;
    size_t cheio_ = 0;
};

// The text of one line as decoded: a buffer of twice the window.
class TextoLinha {
public:
    void ajustar(Leitor& leitor, size_t janela) {
        if (janela * 2 + 16 > capacidade_) {
            capacidade_ = janela * 2 + 16;
            bytes_ = novo_bloco(capacidade_);
        }
        leitor.saida(bytes_.get(), capacidade_);
    }

private:
    Bloco bytes_{nullptr, &std::free};
    size_t capacidade_ = 0;
};

}  // namespace

// The rows of one piece of the file, as the projection keeps them: one record per row, one
// after the other in blocks (the layout is PlanilhaCsv's).
class ParteLida {
public:
    // What the reading found about the piece, beyond its rows.
    uint64_t inicio = 0;  // where its first line starts
    uint64_t fim = 0;     // where the first line past the piece's end starts (or the file's end)
    bool lida = false;    // false: given up (a guessed start that led too far)
    size_t lidas = 0;              // data rows that passed the field count
    size_t com_separador = 0;      // of them, with one empty field more than the header
    bool todas_com_separador = true;
    std::vector<uint32_t> mantidas_com_separador;  // kept rows (of this piece) with it

    std::vector<Bloco> blocos;
    std::vector<size_t> usados;  // bytes of records in each block
    size_t linhas = 0;           // records kept
    size_t bytes_texto = 0;

    ParteLida(size_t colunas, Projecao* projecao)
        : nc_(colunas), bytes_mapa_((colunas + 7) / 8), projecao_(projecao) {
        fins_linha_.resize(nc_);
        mapa_.resize(bytes_mapa_);
    }

    // Reads the lines that start before `fim_nominal` and that the window holds whole; true once
    // the piece is done (the next line starts at or past `fim_nominal`, or the file ended). `usado`:
    // the window's bytes that those lines took.
    bool consumir(Leitor& leitor, const Janela& j, uint64_t fim_nominal, size_t& usado) {
        leitor.janela(j.bytes(), j.ultima());
        usado = 0;
        while (!leitor.fim()) {
            const uint64_t aqui = j.base() + leitor.posicao();
            if (aqui >= fim_nominal) {
                fim = aqui;
                return true;
            }
            if (!ler_linha(leitor)) return false;
            usado = leitor.posicao();
        }
        if (j.ultima()) {
            fim = j.base() + j.bytes().size();
            return true;
        }
        return false;
    }

private:
    friend class arbenta::processador::SaidaLinha;

    // One line (or one blank line); false when it was cut by the window's end.
    bool ler_linha(Leitor& leitor) {
        leitor.recomecar();
        if (leitor.pular_linha_em_branco()) return !leitor.truncado();
        campos_.clear();
        const size_t campos = leitor.ler_registro(campos_, nc_ + 1);
        if (leitor.truncado()) return false;
        const bool extra_vazio = campos == nc_ + 1 && campos_[nc_] == campos_[nc_ - 1];
        if (campos > nc_ && !extra_vazio) {
            todas_com_separador = false;
            return true;
        }
        if (extra_vazio) {
            campos_.pop_back();
            ++com_separador;
        } else {
            todas_com_separador = false;
            campos_.resize(nc_, campos_.empty() ? 0 : campos_.back());
        }
        ++lidas;
        if (guardar(leitor.texto(), campos_.data()) && extra_vazio)
            mantidas_com_separador.push_back(static_cast<uint32_t>(linhas - 1));
        return true;
    }

    // Keeps what the projection takes of the row (the whole row without one); true when kept.
    bool guardar(const char* lido, const uint32_t* fins) {
        if (!projecao_) {
            // Every cell as read: a missing one is empty.
            gravar(lido, fins, nc_, nullptr, 0);
            return true;
        }
        texto_linha_.clear();
        std::fill(mapa_.begin(), mapa_.end(), 0);
        presentes_ = 0;
        com_vazia_ = false;
        SaidaLinha saida(*this);
        if (!projecao_->projetar(LinhaLida(lido, fins, nc_), saida)) return false;
        // Few cells kept, or a present cell that is empty (which only the map can tell from a
        // missing one): only the kept cells' ends, after the map of the columns they are.
        const size_t largura = PlanilhaCsv::largura_fins(formato_fins(texto_linha_.size()));
        const bool esparso = com_vazia_ || 4 + bytes_mapa_ + presentes_ * largura < 2 + nc_ * largura;
        if (esparso) {
            size_t k = 0;
            for (size_t c = 0; c < nc_; ++c) {
                if ((mapa_[c >> 3] >> (c & 7)) & 1) fins_esparsos_[k++] = fins_linha_[c];
            }
            gravar(texto_linha_.data(), fins_esparsos_.data(), presentes_, mapa_.data(), saida.marca_);
        } else {
            uint32_t ate = 0;
            for (size_t c = 0; c < nc_; ++c) {
                if ((mapa_[c >> 3] >> (c & 7)) & 1) ate = fins_linha_[c];
                fins_linha_[c] = ate;
            }
            gravar(texto_linha_.data(), fins_linha_.data(), nc_, nullptr, saida.marca_);
        }
        return true;
    }

    // One record: the mark, the format, [the count of cells and the map of their columns], their
    // ends, their text.
    void gravar(const char* texto, const uint32_t* fins, size_t k, const unsigned char* mapa, uint8_t marca) {
        const size_t n = k ? fins[k - 1] : 0;
        const unsigned char formato = formato_fins(n);
        const size_t w = PlanilhaCsv::largura_fins(formato);
        const size_t cabeca = mapa ? 4 + bytes_mapa_ : 2;
        const size_t tamanho = cabeca + k * w + n;
        if (blocos.empty() || kTamanhoBloco(blocos.size() - 1) - usados.back() < tamanho) {
            const size_t t = std::max(kBlocoTexto, tamanho);
            blocos.push_back(novo_bloco(t));
            usados.push_back(0);
            capacidades_.push_back(t);
        }
        char* r = blocos.back().get() + usados.back();
        r[0] = static_cast<char>(marca);
        r[1] = static_cast<char>(formato | (mapa ? PlanilhaCsv::ESPARSO : 0));
        char* e = r + 2;
        if (mapa) {
            const auto kk = static_cast<uint16_t>(k);
            std::memcpy(r + 2, &kk, 2);
            std::memcpy(r + 4, mapa, bytes_mapa_);
            e = r + cabeca;
        }
        for (size_t i = 0; i < k; ++i) {
            if (w == 4) {
                std::memcpy(e + 4 * i, &fins[i], 4);
            } else if (w == 2) {
                const auto f = static_cast<uint16_t>(fins[i]);
                std::memcpy(e + 2 * i, &f, 2);
            } else {
                e[i] = static_cast<char>(static_cast<unsigned char>(fins[i]));
            }
        }
        if (n) std::memcpy(e + k * w, texto, n);
        usados.back() += tamanho;
        ++linhas;
        bytes_texto += n;
    }

    size_t kTamanhoBloco(size_t b) const { return capacidades_[b]; }

    // The width of a record's cell ends, from the bytes of its text: the narrowest that holds them.
    static unsigned char formato_fins(size_t bytes_texto) {
        return bytes_texto > UINT16_MAX ? PlanilhaCsv::LARGO : bytes_texto <= UINT8_MAX ? PlanilhaCsv::CURTO : 0;
    }

    size_t nc_;
    size_t bytes_mapa_;
    Projecao* projecao_;
    std::vector<uint32_t> campos_;
    std::vector<size_t> capacidades_;
    // The row a projection writes: its text, the end of each column's cell, which are present.
    std::string texto_linha_;
    std::vector<uint32_t> fins_linha_;
    std::vector<uint32_t> fins_esparsos_ = std::vector<uint32_t>(nc_ ? nc_ : 1);
    std::vector<unsigned char> mapa_;
    size_t presentes_ = 0;
    bool com_vazia_ = false;
};

void SaidaLinha::ate(size_t coluna) { proxima_ = coluna; }

void SaidaLinha::celula(size_t coluna, std::string_view texto) {
    std::string& t = p_.texto_linha_;
    t.append(texto);
    p_.fins_linha_[coluna] = static_cast<uint32_t>(t.size());
    p_.mapa_[coluna >> 3] |= static_cast<unsigned char>(1u << (coluna & 7));
    ++p_.presentes_;
    if (texto.empty()) p_.com_vazia_ = true;
    proxima_ = coluna + 1;
}

char* SaidaLinha::reservar(size_t coluna, size_t maximo) {
    proxima_ = coluna;
    std::string& t = p_.texto_linha_;
    reservado_ = t.size();
    t.resize(t.size() + maximo);
    return t.data() + reservado_;
}

void SaidaLinha::confirmar(size_t n) {
    std::string& t = p_.texto_linha_;
    t.resize(reservado_ + n);
    const size_t coluna = proxima_;
    p_.fins_linha_[coluna] = static_cast<uint32_t>(t.size());
    p_.mapa_[coluna >> 3] |= static_cast<unsigned char>(1u << (coluna & 7));
    ++p_.presentes_;
    if (!n) p_.com_vazia_ = true;
    proxima_ = coluna + 1;
}

namespace {

// The header: the first line that is not blank. Its names, trimmed and made unique, and where the
// line after it starts.
struct Cabecalho {
    std::vector<std::string> nomes;
    uint64_t fim = 0;
};

Cabecalho ler_cabecalho(LeitorFonte& fonte, uint64_t total) {
    Janela j(fonte, total, 0);
    Leitor leitor;
    TextoLinha texto;
    std::vector<uint32_t> fins;
    uint64_t base = 0;
    size_t guardado = 0;
    for (;;) {
        j.encher(base, guardado);
        texto.ajustar(leitor, j.capacidade());
        leitor.janela(j.bytes(), j.ultima());
        size_t usado = 0;
        while (!leitor.fim()) {
            leitor.recomecar();
            if (leitor.pular_linha_em_branco()) {
                if (leitor.truncado()) break;
                usado = leitor.posicao();
                continue;
            }
            fins.clear();
            leitor.ler_registro(fins, SEM_LIMITE, MAXIMO_COLUNAS_CSV);
            if (leitor.truncado()) break;
            Cabecalho c;
            std::vector<std::string> brutos;
            uint32_t ini = 0;
            for (uint32_t f : fins) {
                brutos.emplace_back(texto::aparar(std::string_view(leitor.texto() + ini, f - ini)));
                ini = f;
            }
            c.nomes = nomes_unicos(brutos);
            c.fim = j.base() + leitor.posicao();
            return c;
        }
        if (j.ultima()) throw ErroLeitura("o arquivo está vazio (nenhuma coluna para ler)");
        base += usado;
        guardado = j.bytes().size() - usado;
    }
}

// Where the first line at or after `limite` starts: just after a line break (CR LF counting as
// one); the file's end when none does. Nothing when it lies past `desistir` (a piece whose start
// cannot be guessed).
std::optional<uint64_t> achar_inicio_de_linha(LeitorFonte& fonte, uint64_t total, uint64_t limite, uint64_t desistir) {
    constexpr size_t kPasso = size_t{64} << 10;
    std::unique_ptr<char[]> buf(new char[kPasso + 1]);
    uint64_t pos = limite - 1;  // the byte before the limit says whether a line starts there
    for (;;) {
        if (pos >= total) return total;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kPasso + 1, total - pos));
        fonte.ler(pos, buf.get(), n);
        for (size_t i = 1; i < n; ++i) {
            const char antes = buf[i - 1];
            if ((antes == '\n' || antes == '\r') && !(antes == '\r' && buf[i] == '\n')) return pos + i;
        }
        // Nothing follows the last byte: no line starts before the end.
        if (pos + n >= total) return total;
        pos += n - 1;
        if (pos > desistir) return std::nullopt;
    }
}

// Reads one piece: its lines from `inicio` while they start before `fim_nominal`. With `desistir`,
// a guessed start: the piece is given up (lida false) once a line runs past it.
void ler_parte(ParteLida& p, LeitorFonte& fonte, uint64_t total, uint64_t inicio, uint64_t fim_nominal,
               std::optional<uint64_t> desistir) {
    p.inicio = inicio;
    if (inicio >= total || inicio >= fim_nominal) {
        p.fim = inicio;
        p.lida = true;
        return;
    }
    Janela j(fonte, total, inicio);
    Leitor leitor;
    TextoLinha texto;
    uint64_t base = inicio;
    size_t guardado = 0;
    for (;;) {
        if (desistir && base + guardado > *desistir) return;
        j.encher(base, guardado);
        texto.ajustar(leitor, j.capacidade());
        size_t usado = 0;
        if (p.consumir(leitor, j, fim_nominal, usado)) {
            p.lida = true;
            return;
        }
        base += usado;
        guardado = j.bytes().size() - usado;
    }
}

}  // namespace

// Puts the pieces together into one table: their blocks of records, and where each record is.
class Montagem {
public:
    static PlanilhaCsv montar(std::vector<std::string> nomes, std::vector<ParteLida>& partes, PoolTarefas* pool) {
        PlanilhaCsv t;
        t.nomes_ = std::move(nomes);
        t.bytes_mapa_ = (t.nomes_.size() + 7) / 8;
        size_t com_separador = 0;
        bool todas = true;
        for (const ParteLida& p : partes) {
            t.lidas_ += p.lidas;
            com_separador += p.com_separador;
            todas = todas && p.todas_com_separador;
        }
        // Lines with a field too many are skipped after all, unless every data line has it.
        const bool descartar = !todas && com_separador > 0;
        if (descartar) t.lidas_ -= com_separador;

        std::vector<size_t> primeira(partes.size() + 1, 0);
        for (size_t k = 0; k < partes.size(); ++k) {
            const ParteLida& p = partes[k];
            primeira[k + 1] = primeira[k] + p.linhas - (descartar ? p.mantidas_com_separador.size() : 0);
        }
        t.inicio_.resize(primeira.back());
        executar_em_faixas(pool, partes.size(), 1, [&](size_t de, size_t ate) {
            for (size_t k = de; k < ate; ++k) {
                const ParteLida& p = partes[k];
                size_t destino = primeira[k], local = 0, pular = 0;
                for (size_t b = 0; b < p.blocos.size(); ++b) {
                    const char* r = p.blocos[b].get();
                    const char* fim = r + p.usados[b];
                    for (; r < fim; r += t.tamanho_registro(r), ++local) {
                        if (descartar && pular < p.mantidas_com_separador.size() && p.mantidas_com_separador[pular] == local) {
                            ++pular;
                            continue;
                        }
                        t.inicio_[destino++] = r;
                    }
                }
            }
        });
        for (ParteLida& p : partes) {
            t.tamanho_texto_ += p.bytes_texto;
            for (Bloco& b : p.blocos) t.blocos_.push_back(std::move(b));
            p = ParteLida(0, nullptr);
        }
        return t;
    }
};

PlanilhaCsv::PlanilhaCsv() = default;
PlanilhaCsv::~PlanilhaCsv() = default;
PlanilhaCsv::PlanilhaCsv(PlanilhaCsv&&) noexcept = default;
PlanilhaCsv& PlanilhaCsv::operator=(PlanilhaCsv&&) noexcept = default;

namespace {

PlanilhaCsv ler(const Fonte& fonte, const OpcoesLeitura& opcoes) {
    const uint64_t total = fonte.tamanho();
    Cabecalho cabecalho;
    {
        auto leitor = fonte.abrir();
        cabecalho = ler_cabecalho(*leitor, total);
    }
    if (opcoes.projecao) opcoes.projecao->preparar(cabecalho.nomes);
    if (opcoes.durante_leitura) opcoes.durante_leitura();
    const size_t nc = cabecalho.nomes.size();

    // The pieces: of about equal size after the header, the first starting where the header
    // ends, each other at the first line that starts in it (a guess: a quoted field may hold line
    // breaks), all read side by side; then, in order, a piece whose guess was wrong is read again
    // from where the piece before it really ended.
    const uint64_t dados = total - cabecalho.fim;
    const unsigned threads = opcoes.pool ? opcoes.pool->threads() : 1;
    uint64_t tamanho_parte = opcoes.tamanho_parte;
    if (!tamanho_parte) tamanho_parte = threads > 1 ? std::max<uint64_t>(kParteMinima, dados / (4 * threads) + 1) : dados + 1;
    const size_t n_partes = static_cast<size_t>(std::max<uint64_t>(1, (dados + tamanho_parte - 1) / tamanho_parte));
    auto limite = [&](size_t k) { return k >= n_partes ? total : cabecalho.fim + k * tamanho_parte; };

    std::vector<ParteLida> partes;
    partes.reserve(n_partes);
    for (size_t k = 0; k < n_partes; ++k) partes.emplace_back(nc, opcoes.projecao);
    {
        GrupoTarefas grupo(n_partes > 1 ? opcoes.pool : nullptr);
        for (size_t k = 0; k < n_partes; ++k) {
            grupo.enviar([&, k] {
                auto leitor = fonte.abrir();
                if (k == 0) {
                    ler_parte(partes[0], *leitor, total, cabecalho.fim, limite(1), std::nullopt);
                    return;
                }
                const uint64_t desistir = limite(k + 1) + tamanho_parte;
                const auto inicio = achar_inicio_de_linha(*leitor, total, limite(k), desistir);
                if (inicio) ler_parte(partes[k], *leitor, total, *inicio, limite(k + 1), desistir);
            });
        }
        grupo.esperar();
    }
    uint64_t onde = cabecalho.fim;  // where the pieces before have really ended
    std::unique_ptr<LeitorFonte> leitor_ordem;
    for (size_t k = 0; k < n_partes; ++k) {
        ParteLida& p = partes[k];
        if (p.lida && p.inicio == onde) {
            onde = p.fim;
            continue;
        }
        p = ParteLida(nc, opcoes.projecao);
        if (!leitor_ordem) leitor_ordem = fonte.abrir();
        ler_parte(p, *leitor_ordem, total, onde, std::max(onde, limite(k + 1)), std::nullopt);
        onde = p.fim;
    }
    fonte.verificar();
    return Montagem::montar(std::move(cabecalho.nomes), partes, opcoes.pool);
}

}  // namespace

PlanilhaCsv analisar_csv_latin1(std::string_view bytes, const OpcoesLeitura& opcoes) {
    return ler(FonteMemoria(bytes), opcoes);
}

PlanilhaCsv ler_csv_latin1(const std::filesystem::path& arquivo, const OpcoesLeitura& opcoes) {
    return ler(FonteArquivo(arquivo), opcoes);
}

}  // namespace arbenta::processador
