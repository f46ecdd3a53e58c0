#include "core/processador/tabela.h"

#include "core/tarefas.h"

#include <algorithm>

namespace arbenta::processador {

namespace {

// Rows of a table worked on apart, side by side.
constexpr size_t kLinhasPorFaixa = size_t{1} << 15;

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
        if (n >= ColunaDerivada::AUSENTE) throw ErroLeitura("célula longa demais na planilha");
        d->tamanho[r] = static_cast<uint32_t>(n);
        if (parte)
            d->inicio[r] = parte->data();
        else
            proprios.emplace_back(r, ini);
    }
    for (const auto& [r, ini] : proprios) d->inicio[r] = d->texto.data() + ini;
    Coluna& col = colunas_[c];
    col.origem = Coluna::SEM_ORIGEM;
    col.constante.reset();
    col.numero = false;
    col.derivada = std::move(d);
}

void Tabela::reordenar(const std::vector<uint32_t>& posicoes) {
    std::vector<uint32_t> novas(posicoes.size());
    for (size_t k = 0; k < posicoes.size(); ++k) novas[k] = linhas_[posicoes[k]];
    linhas_ = std::move(novas);
}

std::optional<uint32_t> ler_data_dia_mes_ano(std::string_view s) {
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
    return a * 10000 + m * 100 + d;
}

Tabela ordenar_por_data(Tabela tabela, PoolTarefas* pool) {
    const auto col_data = tabela.indice("Data_Emissao");
    if (!col_data || tabela.linhas() == 0) return tabela;
    const auto col_numero = tabela.indice("Numero_NFe");

    // Each row's keys packed into two integers: the date (undated rows last) with the missing-number
    // flag, then the number's first eight bytes, big-endian and zero-padded, which order like the
    // text. Only rows equal on both look at the whole number; the position breaks the last ties, so
    // the sort is stable.
    struct Chave {
        uint32_t data_e_falta;
        uint32_t posicao;
        uint64_t prefixo;
    };
    constexpr uint32_t sem_data = uint32_t{1} << 30;  // after every date (yyyymmdd < 2^27)
    std::vector<Chave> chaves(tabela.linhas());
    executar_em_faixas(pool, chaves.size(), kLinhasPorFaixa, [&](size_t de, size_t ate) {
        for (size_t i = de; i < ate; ++i) {
            tabela.antecipar(i);
            Chave& k = chaves[i];
            k.posicao = static_cast<uint32_t>(i);
            uint32_t data = sem_data;
            if (const Celula d = tabela.celula(i, *col_data)) {
                // The first ten characters: a date is ASCII, so ten bytes say the same.
                if (auto v = ler_data_dia_mes_ano(d->substr(0, 10))) data = *v;
            }
            const Celula n = col_numero ? tabela.celula(i, *col_numero) : Celula(std::string_view());
            k.data_e_falta = (data << 1) | (n ? 0u : 1u);
            k.prefixo = 0;
            if (n) {
                for (size_t b = 0; b < 8; ++b) {
                    const uint64_t byte = b < n->size() ? static_cast<unsigned char>((*n)[b]) : 0u;
                    k.prefixo |= byte << (56 - 8 * b);
                }
            }
        }
    });
    const auto numero = [&](uint32_t posicao) {
        return col_numero ? tabela.celula(posicao, *col_numero).value_or(std::string_view()) : std::string_view();
    };
    const auto antes = [&numero](const Chave& a, const Chave& b) {
        if (a.data_e_falta != b.data_e_falta) return a.data_e_falta < b.data_e_falta;
        if (a.prefixo != b.prefixo) return a.prefixo < b.prefixo;
        if (const int c = numero(a.posicao).compare(numero(b.posicao))) return c < 0;
        return a.posicao < b.posicao;
    };
    // Parts sorted side by side, then merged two by two, the merges of a round side by side.
    const size_t partes = pool && chaves.size() >= 2 * kLinhasPorFaixa
                              ? std::min<size_t>(pool->threads(), chaves.size() / kLinhasPorFaixa)
                              : 1;
    std::vector<size_t> limites(partes + 1);
    for (size_t k = 0; k <= partes; ++k) limites[k] = chaves.size() * k / partes;
    executar_em_faixas(partes > 1 ? pool : nullptr, partes, 1, [&](size_t de, size_t ate) {
        for (size_t k = de; k < ate; ++k)
            std::sort(chaves.begin() + static_cast<std::ptrdiff_t>(limites[k]),
                      chaves.begin() + static_cast<std::ptrdiff_t>(limites[k + 1]), antes);
    });
    if (partes > 1) {
        std::vector<Chave> outra(chaves.size());
        while (limites.size() > 2) {
            std::vector<size_t> juntos;
            for (size_t k = 0; k + 1 < limites.size(); k += 2) juntos.push_back(limites[k]);
            juntos.push_back(limites.back());
            const size_t pares = (limites.size() - 1 + 1) / 2;
            executar_em_faixas(pool, pares, 1, [&](size_t de, size_t ate) {
                for (size_t p = de; p < ate; ++p) {
                    const auto inicio = chaves.begin() + static_cast<std::ptrdiff_t>(limites[2 * p]);
                    const auto meio = chaves.begin() + static_cast<std::ptrdiff_t>(limites[std::min(2 * p + 1, limites.size() - 1)]);
                    const auto fim = chaves.begin() + static_cast<std::ptrdiff_t>(limites[std::min(2 * p + 2, limites.size() - 1)]);
                    std::merge(inicio, meio, meio, fim, outra.begin() + (inicio - chaves.begin()), antes);
                }
            });
            chaves.swap(outra);
            limites = std::move(juntos);
        }
    }
    std::vector<uint32_t> posicoes(chaves.size());
    for (size_t i = 0; i < chaves.size(); ++i) posicoes[i] = chaves[i].posicao;
    tabela.reordenar(posicoes);
    return tabela;
}

}  // namespace arbenta::processador
