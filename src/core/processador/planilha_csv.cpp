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
    Janela(LeitorFonte& fonte, uint64_t total) : fonte_(fonte), total_(total), bytes_(novo_bloco(kJanela)) {}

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
    Bloco bytes_;
    size_t capacidade_ = kJanela;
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

// The rows of one piece of the file, as the projection keeps them.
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
    size_t bytes_texto = 0;
    std::vector<const char*> inicio_linhas;
    std::vector<uint16_t> fins16;
    std::vector<uint32_t> fins32;
    bool largo = false;  // a row of 64 KB or more: its ends in fins32
    std::vector<uint8_t> marcas;
    std::vector<uint64_t> vazias;  // cells (kept row * columns + column) present but empty

    ParteLida(size_t colunas, Projecao* projecao) : nc_(colunas), projecao_(projecao) { fins_linha_.resize(nc_); }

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

    // The positions held in as much memory as they take (they are copied into the table later).
    void encolher() {
        inicio_linhas.shrink_to_fit();
        fins16.shrink_to_fit();
        fins32.shrink_to_fit();
        marcas.shrink_to_fit();
        mantidas_com_separador.shrink_to_fit();
        vazias.shrink_to_fit();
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
            mantidas_com_separador.push_back(static_cast<uint32_t>(inicio_linhas.size() - 1));
        return true;
    }

    // Keeps what the projection takes of the row (the whole row without one); true when kept.
    bool guardar(const char* lido, const uint32_t* fins) {
        const size_t tamanho = fins[nc_ - 1];
        comecar_linha(tamanho + 64);
        if (!projecao_) {
            if (tamanho) std::memcpy(linha_, lido, tamanho);
            tamanho_linha_ = tamanho;
            std::copy(fins, fins + nc_, fins_linha_.begin());
            terminar_linha(0);
            return true;
        }
        SaidaLinha saida(*this);
        const size_t vazias_antes = vazias.size();
        if (!projecao_->projetar(LinhaLida(lido, fins, nc_), saida)) {
            vazias.resize(vazias_antes);
            return false;
        }
        saida.ate(nc_);
        terminar_linha(saida.marca_);
        return true;
    }

    // Room for a row of `n` bytes in the current block, or in a new one.
    void comecar_linha(size_t n) {
        if (livre_ < n) {
            const size_t tamanho = std::max(kBlocoTexto, n);
            blocos.push_back(novo_bloco(tamanho));
            cursor_ = blocos.back().get();
            livre_ = tamanho;
        }
        linha_ = cursor_;
        espaco_ = n;
        tamanho_linha_ = 0;
    }

    // The row's text grows past its room: it moves to a block of its own with more.
    void crescer(size_t n) {
        const size_t novo = std::max(espaco_ * 2, tamanho_linha_ + n);
        Bloco b = novo_bloco(novo);
        std::memcpy(b.get(), linha_, tamanho_linha_);
        linha_ = b.get();
        espaco_ = novo;
        // The block keeps only this row; the current block stays where it was.
        blocos.insert(blocos.end() - (blocos.empty() ? 0 : 1), std::move(b));
        movida_ = true;
    }

    char* escrever(size_t n) {
        if (tamanho_linha_ + n > espaco_) crescer(n);
        return linha_ + tamanho_linha_;
    }

    void terminar_linha(uint8_t marca) {
        const size_t n = tamanho_linha_;
        if (n > UINT16_MAX && !largo) {
            fins32.assign(fins16.begin(), fins16.end());
            fins16 = std::vector<uint16_t>();
            largo = true;
        }
        for (size_t c = 0; c < nc_; ++c) {
            if (largo)
                fins32.push_back(fins_linha_[c]);
            else
                fins16.push_back(static_cast<uint16_t>(fins_linha_[c]));
        }
        inicio_linhas.push_back(linha_);
        if (projecao_) marcas.push_back(marca);
        bytes_texto += n;
        if (movida_) {
            movida_ = false;
        } else {
            cursor_ += n;
            livre_ -= n;
        }
    }

    size_t nc_;
    Projecao* projecao_;
    std::vector<uint32_t> campos_;
    std::vector<uint32_t> fins_linha_;
    char* cursor_ = nullptr;  // the current block's free space
    size_t livre_ = 0;
    char* linha_ = nullptr;   // the row being written
    size_t espaco_ = 0;
    size_t tamanho_linha_ = 0;
    bool movida_ = false;
};

void SaidaLinha::ate(size_t coluna) {
    while (proxima_ < coluna) p_.fins_linha_[proxima_++] = static_cast<uint32_t>(p_.tamanho_linha_);
}

void SaidaLinha::celula(size_t coluna, std::string_view texto) {
    ate(coluna);
    if (texto.empty()) p_.vazias.push_back(p_.inicio_linhas.size() * p_.nc_ + coluna);
    if (!texto.empty()) std::memcpy(p_.escrever(texto.size()), texto.data(), texto.size());
    p_.tamanho_linha_ += texto.size();
    p_.fins_linha_[coluna] = static_cast<uint32_t>(p_.tamanho_linha_);
    proxima_ = coluna + 1;
}

char* SaidaLinha::reservar(size_t coluna, size_t maximo) {
    ate(coluna);
    proxima_ = coluna;
    return p_.escrever(maximo);
}

void SaidaLinha::confirmar(size_t n) {
    if (!n) p_.vazias.push_back(p_.inicio_linhas.size() * p_.nc_ + proxima_);
    p_.tamanho_linha_ += n;
    p_.fins_linha_[proxima_] = static_cast<uint32_t>(p_.tamanho_linha_);
    ++proxima_;
}

namespace {

// The header: the first line that is not blank. Its names, trimmed and made unique, and where the
// line after it starts.
struct Cabecalho {
    std::vector<std::string> nomes;
    uint64_t fim = 0;
};

Cabecalho ler_cabecalho(LeitorFonte& fonte, uint64_t total) {
    Janela j(fonte, total);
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
    Janela j(fonte, total);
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
            p.encolher();
            return;
        }
        base += usado;
        guardado = j.bytes().size() - usado;
    }
}

}  // namespace

// Puts the pieces together into one table.
class Montagem {
public:
    static PlanilhaCsv montar(std::vector<std::string> nomes, std::vector<ParteLida>& partes, bool marcado) {
        PlanilhaCsv t;
        const size_t nc = nomes.size();
        t.nomes_ = std::move(nomes);
        size_t linhas = 0, com_separador = 0;
        bool todas = true, largo = false;
        for (const ParteLida& p : partes) {
            linhas += p.inicio_linhas.size();
            t.lidas_ += p.lidas;
            com_separador += p.com_separador;
            todas = todas && p.todas_com_separador;
            largo = largo || p.largo;
        }
        // Lines with a field too many are skipped after all, unless every data line has it.
        const bool descartar = !todas && com_separador > 0;
        if (descartar) t.lidas_ -= com_separador;

        t.inicio_.reserve(linhas);
        (largo ? t.fim_.reserve(linhas * nc) : t.fim16_.reserve(linhas * nc));
        if (marcado) t.marcas_.reserve(linhas);
        for (ParteLida& p : partes) {
            const size_t primeira = t.inicio_.size();
            if (!descartar && largo == p.largo) {
                for (const uint64_t v : p.vazias) t.vazias_.push_back(primeira * nc + v);
                t.inicio_.insert(t.inicio_.end(), p.inicio_linhas.begin(), p.inicio_linhas.end());
                if (largo)
                    t.fim_.insert(t.fim_.end(), p.fins32.begin(), p.fins32.end());
                else
                    t.fim16_.insert(t.fim16_.end(), p.fins16.begin(), p.fins16.end());
                if (marcado) t.marcas_.insert(t.marcas_.end(), p.marcas.begin(), p.marcas.end());
            }
            size_t k = 0, v = 0;
            for (size_t r = 0; (descartar || largo != p.largo) && r < p.inicio_linhas.size(); ++r) {
                const bool fora = descartar && k < p.mantidas_com_separador.size() && p.mantidas_com_separador[k] == r;
                for (; v < p.vazias.size() && p.vazias[v] / nc == r; ++v) {
                    if (!fora) t.vazias_.push_back(t.inicio_.size() * nc + p.vazias[v] % nc);
                }
                if (fora) {
                    ++k;
                    continue;
                }
                t.inicio_.push_back(p.inicio_linhas[r]);
                const size_t de = r * nc;
                if (largo) {
                    for (size_t c = 0; c < nc; ++c) t.fim_.push_back(p.largo ? p.fins32[de + c] : p.fins16[de + c]);
                } else {
                    t.fim16_.insert(t.fim16_.end(), p.fins16.begin() + static_cast<std::ptrdiff_t>(de),
                                    p.fins16.begin() + static_cast<std::ptrdiff_t>(de + nc));
                }
                if (marcado) t.marcas_.push_back(p.marcas[r]);
            }
            t.tamanho_texto_ += p.bytes_texto;
            for (Bloco& b : p.blocos) t.blocos_.push_back(std::move(b));
            // What was copied goes at once: the pieces never stand twice beside the table.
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
    return Montagem::montar(std::move(cabecalho.nomes), partes, opcoes.projecao != nullptr);
}

}  // namespace

PlanilhaCsv analisar_csv_latin1(std::string_view bytes, const OpcoesLeitura& opcoes) {
    return ler(FonteMemoria(bytes), opcoes);
}

PlanilhaCsv ler_csv_latin1(const std::filesystem::path& arquivo, const OpcoesLeitura& opcoes) {
    return ler(FonteArquivo(arquivo), opcoes);
}

}  // namespace arbenta::processador
