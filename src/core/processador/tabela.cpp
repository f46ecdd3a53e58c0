#include "core/processador/tabela.h"

#include "core/tarefas.h"

#include <algorithm>
#include <bit>

namespace arbenta::processador {

namespace {

// Rows of a table worked on apart, side by side.
constexpr size_t kLinhasPorFaixa = size_t{1} << 15;

// Sorts [inicio, fim) in place: split around a pivot, the two sides sorted side by side, down to
// `niveis` levels; below them, or for a small range, one sort. The order is total (no two
// elements equal), so the result is the one sort's.
template <class T, class Antes>
void ordenar_em_partes(T* inicio, T* fim, const Antes& antes, PoolTarefas* pool, int niveis) {
    const size_t n = static_cast<size_t>(fim - inicio);
    if (!pool || niveis <= 0 || n < 2 * kLinhasPorFaixa) {
        std::sort(inicio, fim, antes);
        return;
    }
    // The median of three as the pivot, kept at the end while the others are split around it.
    T* meio = inicio + n / 2;
    T* ultimo = fim - 1;
    if (antes(*meio, *inicio)) std::swap(*meio, *inicio);
    if (antes(*ultimo, *inicio)) std::swap(*ultimo, *inicio);
    if (antes(*meio, *ultimo)) std::swap(*meio, *ultimo);
    const T pivo = *ultimo;
    T* divisa = std::partition(inicio, ultimo, [&](const T& x) { return antes(x, pivo); });
    std::swap(*divisa, *ultimo);
    GrupoTarefas grupo(pool);
    grupo.enviar([&] { ordenar_em_partes(inicio, divisa, antes, pool, niveis - 1); });
    ordenar_em_partes(divisa + 1, fim, antes, pool, niveis - 1);
    grupo.esperar();
}

}  // namespace

Tabela::Tabela(std::shared_ptr<const PlanilhaCsv> planilha) : planilha_(std::move(planilha)) {
    const auto& nomes = planilha_->nomes();
    colunas_.reserve(nomes.size() + 6);
    for (size_t c = 0; c < nomes.size(); ++c) {
        Coluna col;
        col.nome = nomes[c];
        col.origem = c;
        colunas_.push_back(std::move(col));
    }
    // Row numbers are kept in 32 bits, so this check must come before the narrowing casts below.
    if (planilha_->linhas() > UINT32_MAX) throw ErroLeitura("linhas demais na planilha");
    linhas_.resize(planilha_->linhas());
    for (size_t r = 0; r < linhas_.size(); ++r) linhas_[r] = static_cast<uint32_t>(r);
}

std::optional<size_t> Tabela::indice(std::string_view nome) const {
    for (size_t c = 0; c < colunas_.size(); ++c) {
        if (colunas_[c].nome == nome) return c;
    }
    return std::nullopt;
}

uint64_t Tabela::bytes_texto_previsto() const {
    uint64_t total = planilha_ ? planilha_->bytes_texto() : 0;
    for (const Coluna& c : colunas_) {
        if (c.derivada) total += c.derivada->texto.size();
        // A constant is stored once but counted once per row, as each row shows it: 4 bytes over
        // 1000 rows add 4000.
        if (c.constante) total += uint64_t{c.constante->size()} * linhas_.size();
    }
    return total;
}

void Tabela::adicionar_constante(std::string nome, std::string texto, bool numero) {
    Coluna col;
    col.nome = std::move(nome);
    col.constante = std::make_shared<const std::string>(std::move(texto));
    col.numero = numero;
    colunas_.push_back(std::move(col));
}

void Tabela::transformar(size_t c, const Transformacao& f) {
    auto d = std::make_shared<ColunaDerivada>();
    const size_t total = planilha_ ? planilha_->linhas() : 0;
    // Sized by the spreadsheet's rows, not this table's, because celula looks up by row number. A
    // table filtered to rows 5 and 9 of 10 still gets 10 entries, the other eight staying AUSENTE.
    d->inicio.assign(total, nullptr);
    d->tamanho.assign(total, ColunaDerivada::AUSENTE);
    // Views may point into what the column held so far: it stays alive with the new texts.
    if (colunas_[c].derivada) d->fonte = colunas_[c].derivada;
    if (colunas_[c].constante) d->fonte = colunas_[c].constante;
    std::vector<std::pair<uint32_t, size_t>> proprios;  // rows whose text is in d->texto, and where
    for (size_t i = 0; i < linhas_.size(); ++i) {
        const Celula v = celula(i, c);
        if (!v) continue;
        const uint32_t r = linhas_[i];
        const size_t ini = d->texto.size();
        const std::optional<std::string_view> parte = f(*v, d->texto);
        const size_t n = parte ? parte->size() : d->texto.size() - ini;
        // A length equal to AUSENTE would read back as a missing cell, and a larger one would not
        // fit in 32 bits.
        if (n >= ColunaDerivada::AUSENTE) throw ErroLeitura("célula longa demais na planilha");
        d->tamanho[r] = static_cast<uint32_t>(n);
        if (parte)
            d->inicio[r] = parte->data();
        else
            proprios.emplace_back(r, ini);
    }
    // Appending may move the buffer of d->texto, so its rows get their pointers only now that it
    // has stopped growing; until here only offsets were kept.
    for (const auto& [r, ini] : proprios) d->inicio[r] = d->texto.data() + ini;
    // The column changes only after the loop: celula reads the old texts during it, and an
    // exception from f leaves the column as it was. origem must be cleared, since celula tests it
    // first and would go on showing the spreadsheet's text.
    Coluna& col = colunas_[c];
    col.origem = Coluna::SEM_ORIGEM;
    col.constante.reset();
    col.numero = false;
    col.derivada = std::move(d);
}

std::optional<uint32_t> ler_data_dia_mes_ano(std::string_view s) {
    // Reads at most max digits from i and leaves i after them; false when fewer than min were
    // found. A third day digit, as in "123/5/2024", is left over and then fails the test for "/".
    auto numero = [&](size_t& i, size_t min, size_t max, unsigned& v) {
        const size_t ini = i;
        v = 0;
        while (i < s.size() && i - ini < max && s[i] >= '0' && s[i] <= '9') v = v * 10 + unsigned(s[i++] - '0');
        return i - ini >= min;
    };
    size_t i = 0;
    unsigned d = 0, m = 0, a = 0;
    if (!numero(i, 1, 2, d) || i >= s.size() || s[i++] != '/') return std::nullopt;
    if (!numero(i, 1, 2, m) || i >= s.size() || s[i++] != '/') return std::nullopt;
    if (!numero(i, 4, 4, a) || i != s.size()) return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || a < 1) return std::nullopt;
    static constexpr unsigned dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
    const unsigned max_dia = m == 2 && bissexto ? 29 : dias[m - 1];
    if (d > max_dia) return std::nullopt;
    // Packed so that integer order is date order: "2/5/2024" gives 2024 * 10000 + 5 * 100 + 2 =
    // 20240502.
    return a * 10000 + m * 100 + d;
}

Tabela ordenar_por_data(Tabela tabela, PoolTarefas* pool) {
    const auto col_data = tabela.indice("Data_Emissao");
    if (!col_data || tabela.linhas() == 0) return tabela;
    const auto col_numero = tabela.indice("Numero_NFe");

    // Each row's keys packed into 64 bits: the date (undated rows last) with the missing-number
    // flag, then the number's first nine characters, four bits each, which order like the text
    // (0 past its end, a digit as 2 to 11, any other byte as 1 below '0' or 12 above '9', after
    // which nothing more is packed). Only rows equal on all of it look at the whole number; the
    // position breaks the last ties, so the sort is stable. Twelve bytes a row.
    struct Chave {
        uint32_t alto;
        uint32_t baixo;
        uint32_t posicao;
    };
    constexpr uint64_t sem_data = (uint64_t{1} << 27) - 1;  // after every date (yyyymmdd < 2^27 - 1)
    constexpr size_t caracteres = 9;
    std::vector<Chave> chaves(tabela.linhas());
    executar_em_faixas(pool, chaves.size(), kLinhasPorFaixa, [&](size_t de, size_t ate) {
        for (size_t i = de; i < ate; ++i) {
            tabela.antecipar(i);
            uint64_t data = sem_data;
            if (const Celula d = tabela.celula(i, *col_data)) {
                // The first ten characters: a date is ASCII, so ten bytes say the same.
                if (auto v = ler_data_dia_mes_ano(d->substr(0, 10))) data = *v;
            }
            const Celula n = col_numero ? tabela.celula(i, *col_numero) : Celula(std::string_view());
            uint64_t k = ((data << 1) | (n ? 0u : 1u)) << (4 * caracteres);
            if (n) {
                for (size_t b = 0; b < caracteres && b < n->size(); ++b) {
                    const auto c = static_cast<unsigned char>((*n)[b]);
                    const uint64_t v = c < '0' ? 1 : c > '9' ? 12 : 2 + (c - '0');
                    k |= v << (4 * (caracteres - 1 - b));
                    if (v == 1 || v == 12) break;
                }
            }
            chaves[i] = {static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k), static_cast<uint32_t>(i)};
        }
    });
    const auto numero = [&](uint32_t posicao) {
        return col_numero ? tabela.celula(posicao, *col_numero).value_or(std::string_view()) : std::string_view();
    };
    const auto antes = [&numero](const Chave& a, const Chave& b) {
        if (a.alto != b.alto) return a.alto < b.alto;
        if (a.baixo != b.baixo) return a.baixo < b.baixo;
        if (const int c = numero(a.posicao).compare(numero(b.posicao))) return c < 0;
        return a.posicao < b.posicao;
    };
    ordenar_em_partes(chaves.data(), chaves.data() + chaves.size(), antes, pool, pool ? 2 * std::bit_width(pool->threads()) : 0);
    // Each place's spreadsheet row into its key (no room for a second list of rows), then the rows.
    executar_em_faixas(pool, chaves.size(), kLinhasPorFaixa, [&](size_t de, size_t ate) {
        for (size_t k = de; k < ate; ++k) chaves[k].alto = tabela.linha_origem(chaves[k].posicao);
    });
    tabela.reordenar([&chaves](size_t k) { return chaves[k].alto; });
    return tabela;
}

}  // namespace arbenta::processador
