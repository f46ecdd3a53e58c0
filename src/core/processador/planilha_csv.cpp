#include "core/processador/planilha_csv.h"

#include "core/caminhos.h"
#include "core/processador/texto.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

namespace arbenta::processador {

namespace {

constexpr size_t SEM_LIMITE = static_cast<size_t>(-1);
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

// One pass over the file's bytes, writing cell text (Latin-1 to UTF-8) into a buffer sized for it.
class Leitor {
public:
    Leitor(std::string_view bytes, char* saida) : p_(bytes.data()), n_(bytes.size()), w_(saida), inicio_(saida) {}

    bool fim() const { return i_ >= n_; }
    uint64_t escrito() const { return static_cast<uint64_t>(w_ - inicio_); }
    void voltar_para(uint64_t pos) { w_ = inicio_ + pos; }

    // Skips a line of blanks and tabs only; true when one was skipped.
    bool pular_linha_em_branco() {
        size_t j = i_;
        while (j < n_ && (p_[j] == ' ' || p_[j] == '\t')) ++j;
        if (j < n_ && p_[j] != '\n' && p_[j] != '\r') return false;
        i_ = j;
        pular_quebra();
        return true;
    }

    // Reads the record that starts here: writes the text of its first `limite` fields and appends
    // their ends, relative to `base`, to `fins`; the other fields are read and dropped. Returns the
    // number of fields and stops after the record's line break.
    size_t ler_registro(std::vector<uint32_t>& fins, uint64_t base, size_t limite) {
        size_t campos = 0;
        for (;;) {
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
            pular_quebra();
            return campos;
        }
    }

private:
    void copiar(unsigned char b) {
        if (b < 0x80) {
            *w_++ = static_cast<char>(b);
        } else {
            *w_++ = static_cast<char>(0xC0 | (b >> 6));
            *w_++ = static_cast<char>(0x80 | (b & 0x3F));
        }
    }

    // Until the closing quote (a doubled quote is one quote) or the end of the bytes.
    void ler_entre_aspas() {
        while (i_ < n_) {
            const unsigned char b = static_cast<unsigned char>(p_[i_]);
            if (b == '"') {
                if (i_ + 1 < n_ && p_[i_ + 1] == '"') {
                    *w_++ = '"';
                    i_ += 2;
                    continue;
                }
                ++i_;
                return;
            }
            copiar(b);
            ++i_;
        }
    }

    void ler_sem_aspas() {
        while (i_ < n_) {
            if constexpr (std::endian::native == std::endian::little) {
                // Eight bytes at a time: copy them, then keep those before the first byte that ends
                // the field or needs decoding. The buffer has room for the eight (see analisar).
                while (i_ + 8 <= n_) {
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
            copiar(b);
            ++i_;
        }
    }

    // The high bit of each byte of v that is ';', LF, CR or above 0x7F.
    static uint64_t especiais(uint64_t v) {
        return (bytes_iguais(v, ';') | bytes_iguais(v, '\n') | bytes_iguais(v, '\r') | v) & ALTOS;
    }

    void pular_quebra() {
        if (i_ < n_ && p_[i_] == '\r') ++i_;
        if (i_ < n_ && p_[i_] == '\n') ++i_;
    }

    const char* p_;
    size_t n_;
    size_t i_ = 0;
    char* w_;
    char* inicio_;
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

PlanilhaCsv analisar_csv_latin1(std::string_view bytes) {
    PlanilhaCsv t;
    const Contagem contagem = contar(bytes);
    // Room for every byte decoded, plus the eight that a word-wide copy may write past the text.
    t.texto_.reset(new char[bytes.size() + contagem.altos + 8]);
    t.fim_.reserve(contagem.separadores + 1);
    Leitor leitor(bytes, t.texto_.get());

    while (!leitor.fim() && leitor.pular_linha_em_branco()) {
    }
    if (leitor.fim()) throw ErroLeitura("o arquivo está vazio (nenhuma coluna para ler)");

    std::vector<uint32_t> fins;
    leitor.ler_registro(fins, 0, SEM_LIMITE);
    {
        std::vector<std::string> brutos;
        uint32_t ini = 0;
        for (uint32_t f : fins) {
            brutos.emplace_back(texto::aparar(std::string_view(t.texto_.get() + ini, f - ini)));
            ini = f;
        }
        t.nomes_ = nomes_unicos(brutos);
    }
    leitor.voltar_para(0);
    const size_t nc = t.nomes_.size();

    std::vector<size_t> com_separador_final;  // rows read with one empty field more than the header
    bool todas_com_separador_final = true;
    while (!leitor.fim()) {
        if (leitor.pular_linha_em_branco()) continue;
        const uint64_t base = leitor.escrito();
        const size_t celulas_antes = t.fim_.size();
        const size_t campos = leitor.ler_registro(t.fim_, base, nc + 1);
        const bool extra_vazio = campos == nc + 1 && t.fim_[celulas_antes + nc] == t.fim_[celulas_antes + nc - 1];
        if (campos > nc && !extra_vazio) {
            t.fim_.resize(celulas_antes);
            leitor.voltar_para(base);
            todas_com_separador_final = false;
            continue;
        }
        if (extra_vazio) {
            t.fim_.pop_back();
            com_separador_final.push_back(t.inicio_.size());
        } else {
            todas_com_separador_final = false;
            const uint32_t ultimo = t.fim_.size() > celulas_antes ? t.fim_.back() : 0;
            t.fim_.resize(celulas_antes + nc, ultimo);
        }
        t.inicio_.push_back(base);
    }

    if (!todas_com_separador_final && !com_separador_final.empty()) {
        // Lines with a field too many are skipped: compact the rows in place (their text stays).
        size_t destino = 0;
        size_t k = 0;
        for (size_t r = 0; r < t.inicio_.size(); ++r) {
            if (k < com_separador_final.size() && com_separador_final[k] == r) {
                ++k;
                continue;
            }
            t.inicio_[destino] = t.inicio_[r];
            std::memmove(&t.fim_[destino * nc], &t.fim_[r * nc], nc * sizeof(uint32_t));
            ++destino;
        }
        t.inicio_.resize(destino);
        t.fim_.resize(destino * nc);
    }
    t.tamanho_texto_ = leitor.escrito();
    return t;
}

PlanilhaCsv ler_csv_latin1(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw ErroLeitura("não foi possível abrir " + nome_arquivo_utf8(arquivo));
    in.seekg(0, std::ios::end);
    const std::streamoff tamanho = in.tellg();
    if (tamanho < 0) throw ErroLeitura("não foi possível ler " + nome_arquivo_utf8(arquivo));
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(tamanho), '\0');
    if (!in.read(bytes.data(), tamanho)) throw ErroLeitura("não foi possível ler " + nome_arquivo_utf8(arquivo));
    return analisar_csv_latin1(bytes);
}

}  // namespace arbenta::processador
