#include "core/processador/planilha_csv.h"

#include "core/caminhos.h"
#include "core/processador/texto.h"

#include <libdeflate.h>

#include <bit>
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

// The high bit set in exactly the bytes of v that equal c.
constexpr uint64_t bytes_iguais(uint64_t v, unsigned char c) {
    const uint64_t t = v ^ (0x0101010101010101ull * c);
    return ~(((t & BAIXOS) + BAIXOS) | t | BAIXOS);
}

// How many bytes of x have their high bit set (x holds only high bits), without a popcount call.
constexpr size_t somar_bits_altos(uint64_t x) { return static_cast<size_t>(((x >> 7) * 0x0101010101010101ull) >> 56); }

struct Contagem {
    size_t altos = 0;       // bytes above 0x7F (two bytes of UTF-8 each)
    size_t separadores = 0; // ';' and LF: a bound of the cells to expect
};

Contagem contar(std::string_view bytes) {
    Contagem c;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t v;
        std::memcpy(&v, bytes.data() + i, 8);
        c.altos += somar_bits_altos(v & ALTOS);
        c.separadores += somar_bits_altos((bytes_iguais(v, ';') | bytes_iguais(v, '\n')) & ALTOS);
    }
    for (; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        c.altos += b >> 7;
        c.separadores += b == ';' || b == '\n';
    }
    return c;
}

std::string texto_colunas_demais() {
    return "o cabeçalho tem mais de " + std::to_string(MAXIMO_COLUNAS_CSV) +
           " colunas, mais do que uma planilha comporta";
}

// One pass over the file's bytes, writing cell text (Latin-1 to UTF-8) into a buffer sized for it.
class Leitor {
public:
    // `capacidade`: the bytes of text that `saida` holds; nothing is written past them.
    Leitor(char* saida, size_t capacidade) : w_(saida), inicio_(saida), limite_(saida + capacidade) {}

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
    void voltar_para(uint64_t pos) { w_ = inicio_ + pos; }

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
    // their ends, relative to `base`, to `fins`; the other fields are read and dropped. Returns the
    // number of fields and stops after the record's line break. Throws ErroLeitura past `maximo`
    // fields.
    size_t ler_registro(std::vector<uint32_t>& fins, uint64_t base, size_t limite, size_t maximo = SEM_LIMITE) {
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
                const uint64_t rel = escrito() - base;
                if (rel > UINT32_MAX) throw ErroLeitura("linha longa demais no arquivo");
                fins.push_back(static_cast<uint32_t>(rel));
            } else {
                voltar_para(inicio_campo);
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
    // ler_sem_aspas: the buffer was sized by a first reading of the file, and only a file that
    // changed since then can bring more text than it holds.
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

    [[noreturn]] static void transbordou() { throw ErroLeitura(TEXTO_MUDOU); }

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
    char* w_;
    char* inicio_;
    char* limite_;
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

}  // namespace

// Builds a PlanilhaCsv from the file's bytes, given in windows one after the other.
class AnalisadorCsv {
public:
    // `contagem` covers every byte that will be given.
    AnalisadorCsv(size_t tamanho, const Contagem& contagem) : leitor_(nullptr, 0) {
        // Room for every byte decoded: one per byte, two for a byte above 0x7F.
        t_.texto_.reset(new char[tamanho + contagem.altos]);
        t_.fim_.reserve(contagem.separadores + 1);
        leitor_ = Leitor(t_.texto_.get(), tamanho + contagem.altos);
    }

    // Reads the lines that the window holds whole; returns how many of its bytes they took.
    size_t consumir(std::string_view janela, bool ultima) {
        leitor_.janela(janela, ultima);
        size_t consumido = 0;
        while (!leitor_.fim()) {
            if (!ler_linha()) break;
            consumido = leitor_.posicao();
        }
        return consumido;
    }

    PlanilhaCsv terminar() {
        if (!cabecalho_lido_) throw ErroLeitura("o arquivo está vazio (nenhuma coluna para ler)");
        if (!todas_com_separador_final_ && !com_separador_final_.empty()) compactar();
        estreitar();
        t_.tamanho_texto_ = leitor_.escrito();
        return std::move(t_);
    }

private:
    // One line (or one blank line); false when it was cut by the window's end and is undone.
    bool ler_linha() {
        const uint64_t base = leitor_.escrito();
        if (leitor_.pular_linha_em_branco()) return !leitor_.truncado();
        if (!cabecalho_lido_) {
            std::vector<uint32_t> fins;
            leitor_.ler_registro(fins, base, SEM_LIMITE, MAXIMO_COLUNAS_CSV);
            if (leitor_.truncado()) {
                leitor_.voltar_para(base);
                return false;
            }
            std::vector<std::string> brutos;
            uint32_t ini = 0;
            for (uint32_t f : fins) {
                brutos.emplace_back(texto::aparar(std::string_view(t_.texto_.get() + base + ini, f - ini)));
                ini = f;
            }
            t_.nomes_ = nomes_unicos(brutos);
            leitor_.voltar_para(base);
            cabecalho_lido_ = true;
            return true;
        }
        const size_t nc = t_.nomes_.size();
        const size_t celulas_antes = t_.fim_.size();
        const size_t campos = leitor_.ler_registro(t_.fim_, base, nc + 1);
        if (leitor_.truncado()) {
            t_.fim_.resize(celulas_antes);
            leitor_.voltar_para(base);
            return false;
        }
        const bool extra_vazio = campos == nc + 1 && t_.fim_[celulas_antes + nc] == t_.fim_[celulas_antes + nc - 1];
        if (campos > nc && !extra_vazio) {
            t_.fim_.resize(celulas_antes);
            leitor_.voltar_para(base);
            todas_com_separador_final_ = false;
            return true;
        }
        if (extra_vazio) {
            t_.fim_.pop_back();
            com_separador_final_.push_back(t_.inicio_.size());
        } else {
            todas_com_separador_final_ = false;
            const uint32_t ultimo = t_.fim_.size() > celulas_antes ? t_.fim_.back() : 0;
            t_.fim_.resize(celulas_antes + nc, ultimo);
        }
        t_.inicio_.push_back(base);
        return true;
    }

    // The cell ends in two bytes each when every row's text is shorter than 64 KB.
    void estreitar() {
        const size_t nc = t_.nomes_.size();
        if (nc == 0 || t_.fim_.empty()) return;
        for (size_t r = 0; r < t_.inicio_.size(); ++r) {
            if (t_.fim_[(r + 1) * nc - 1] > UINT16_MAX) return;
        }
        t_.fim16_.resize(t_.fim_.size());
        for (size_t i = 0; i < t_.fim_.size(); ++i) t_.fim16_[i] = static_cast<uint16_t>(t_.fim_[i]);
        t_.fim_ = std::vector<uint32_t>();
    }

    // Lines with a field too many are skipped after all: compact the rows in place (their text stays).
    void compactar() {
        const size_t nc = t_.nomes_.size();
        size_t destino = 0;
        size_t k = 0;
        for (size_t r = 0; r < t_.inicio_.size(); ++r) {
            if (k < com_separador_final_.size() && com_separador_final_[k] == r) {
                ++k;
                continue;
            }
            t_.inicio_[destino] = t_.inicio_[r];
            std::memmove(&t_.fim_[destino * nc], &t_.fim_[r * nc], nc * sizeof(uint32_t));
            ++destino;
        }
        t_.inicio_.resize(destino);
        t_.fim_.resize(destino * nc);
    }

    PlanilhaCsv t_;
    Leitor leitor_;
    bool cabecalho_lido_ = false;
    std::vector<size_t> com_separador_final_;  // rows read with one empty field more than the header
    bool todas_com_separador_final_ = true;
};

PlanilhaCsv analisar_csv_latin1(std::string_view bytes) {
    AnalisadorCsv a(bytes.size(), contar(bytes));
    a.consumir(bytes, true);
    return a.terminar();
}

PlanilhaCsv ler_csv_latin1(const std::filesystem::path& arquivo, const std::function<void()>& entre_leituras) {
    // Read in windows, twice: first to size the text buffer, then to fill it. The file is never
    // held whole beside its decoded text.
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw ErroLeitura("não foi possível abrir " + nome_arquivo_utf8(arquivo));
    const auto falha = [&] { return ErroLeitura("não foi possível ler " + nome_arquivo_utf8(arquivo)); };
    constexpr size_t JANELA = size_t{2} << 20;
    in.seekg(0, std::ios::end);
    const std::streamoff previsto = in.tellg();
    if (previsto < 0) throw falha();
    in.seekg(0, std::ios::beg);
    if (static_cast<uintmax_t>(previsto) < JANELA) {
        // A file smaller than a window is read once.
        const auto n = static_cast<size_t>(previsto);
        std::unique_ptr<char[]> bytes(new char[n + 1]);
        in.read(bytes.get(), static_cast<std::streamsize>(n));
        if (in.bad() || static_cast<size_t>(in.gcount()) != n) throw falha();
        return analisar_csv_latin1(std::string_view(bytes.get(), n));
    }
    std::unique_ptr<char[]> janela(new char[JANELA]);
    size_t capacidade = JANELA;

    // The second reading must meet the bytes of the first: as many, and the same (their CRC).
    size_t tamanho = 0;
    uint32_t crc = 0;
    Contagem contagem;
    for (;;) {
        in.read(janela.get(), static_cast<std::streamsize>(capacidade));
        const auto n = static_cast<size_t>(in.gcount());
        crc = libdeflate_crc32(crc, janela.get(), n);
        const Contagem c = contar(std::string_view(janela.get(), n));
        contagem.altos += c.altos;
        contagem.separadores += c.separadores;
        tamanho += n;
        if (!in) break;
    }
    if (in.bad() || !in.eof()) throw falha();
    if (entre_leituras) entre_leituras();
    in.clear();
    in.seekg(0, std::ios::beg);
    if (!in) throw falha();

    AnalisadorCsv a(tamanho, contagem);
    size_t guardado = 0;  // bytes at the window's start that a cut line left from the last read
    size_t lido = 0;
    uint32_t crc_lido = 0;
    for (;;) {
        in.read(janela.get() + guardado, static_cast<std::streamsize>(capacidade - guardado));
        const auto n = static_cast<size_t>(in.gcount());
        if (in.bad()) throw falha();
        lido += n;
        crc_lido = libdeflate_crc32(crc_lido, janela.get() + guardado, n);
        const bool ultima = !in || lido >= tamanho;
        // Cut, grown or rewritten since it was counted: nothing of it is kept.
        if (ultima && (lido != tamanho || crc_lido != crc || (in && in.peek() != std::char_traits<char>::eof())))
            throw ErroLeitura(TEXTO_MUDOU);
        const size_t cheio = guardado + n;
        const size_t usado = a.consumir(std::string_view(janela.get(), cheio), ultima);
        if (ultima) break;
        guardado = cheio - usado;
        if (usado == 0 && guardado == capacidade) {
            // One line longer than the window: double it (each line is read at most twice over).
            std::unique_ptr<char[]> maior(new char[capacidade * 2]);
            std::memcpy(maior.get(), janela.get(), guardado);
            janela = std::move(maior);
            capacidade *= 2;
        } else if (guardado) {
            std::memmove(janela.get(), janela.get() + usado, guardado);
        }
    }
    return a.terminar();
}

}  // namespace arbenta::processador
