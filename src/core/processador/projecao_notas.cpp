/*
 * Decides, row by row, which cells of a spreadsheet are kept and in what form. preparar turns the
 * column names into two lists of columns, each with its treatment; projetar then picks the list
 * for a row, marks the row and sends its cells through escrever. classificar reads the row itself
 * and not the kept cells, so a mark does not depend on what is stored. preparar must run before
 * the first projetar, which only reads the state it leaves.
 */
#include "core/processador/projecao_notas.h"

#include "core/processador/relatorio_fiscal.h"
#include "core/processador/texto.h"
#include "core/texto.h"

#include <algorithm>

namespace arbenta::processador {

namespace {

// The date as far as the totals read it: their sort and their report take its first ten
// characters, their period the text before its first blank, which is no date past ten.
constexpr size_t kCaracteresData = 11;

}  // namespace

ProjecaoNotas::ProjecaoNotas(bool totais, std::string nome_cnpj) : totais_(totais), nome_cnpj_(std::move(nome_cnpj)) {}

// Both lists are emptied and every index is looked up again, so a second call with other names
// leaves nothing of the first.
void ProjecaoNotas::preparar(const std::vector<std::string>& nomes) {
    det_ = detectar_colunas(nomes);
    const auto indice = [&](const char* nome) -> std::optional<size_t> {
        const auto it = std::find(nomes.begin(), nomes.end(), nome);
        if (it == nomes.end()) return std::nullopt;
        return static_cast<size_t>(it - nomes.begin());
    };
    col_uf_ = indice("UF Dest.");
    uf_destino_ = col_uf_.has_value();
    if (!col_uf_) col_uf_ = indice("UF Emit.");
    fontes_extrato_ = fontes_padrao(nomes, det_, false);
    fontes_totais_ = fontes_padrao(nomes, det_, true);

    extrato_.clear();
    for (size_t c = 0; c < nomes.size(); ++c) {
        Trato t = Trato::COPIAR;
        // An index never equals an empty optional, so without a state or key column the cells are
        // simply copied.
        if (c == col_uf_) t = Trato::UF;
        else if (c == fontes_extrato_.chave) t = Trato::SEM_APOSTROFOS;
        extrato_.push_back({c, t});
    }
    totais_guardadas_.clear();
    if (totais_) {
        const FontesPadrao& f = fontes_totais_;
        const std::pair<std::optional<size_t>, Trato> colunas[] = {
            {f.data, Trato::DATA},     {f.numero, Trato::COPIAR},       {f.chave, Trato::SEM_APOSTROFOS},
            {f.destinatario, Trato::NOME}, {f.emitente, Trato::EMITENTE}, {f.valor, Trato::COPIAR},
        };
        for (const auto& [c, t] : colunas) {
            // A source the spreadsheet lacks is left out, and the state treatment wins if a source
            // is the state column itself.
            if (c) totais_guardadas_.push_back({*c, c == col_uf_ ? Trato::UF : t});
        }
        // The sources are listed in the totals' order; sorting makes the cells go out by ascending
        // column, as extrato_ already does. Date in column 5 and number in column 2 go out as 2,
        // 5.
        std::sort(totais_guardadas_.begin(), totais_guardadas_.end(),
                  [](const Guardada& a, const Guardada& b) { return a.coluna < b.coluna; });
    }
}

// The result may view `outro`, so it must be used before `outro` is filled again or ends.
Celula ProjecaoNotas::como_nos_totais(const LinhaLida& linha, const std::optional<size_t>& coluna,
                                      std::string& outro) const {
    if (!coluna) return std::nullopt;
    const Celula v = linha.celula(*coluna);
    if (!v) return v;
    if (coluna == fontes_totais_.chave) return texto::sem_apostrofos(*v, outro);
    if (coluna == col_uf_) return texto::em_maiusculas_aparado(*v, outro);
    return v;
}

// Cancellation is tested first and wins over the type; a missing status cell falls through to the
// type, and no type column means a sale.
ProjecaoNotas::Conjunto ProjecaoNotas::classificar(const LinhaLida& linha) const {
    std::string outro;
    if (det_.situacao) {
        const Celula v = como_nos_totais(linha, det_.situacao, outro);
        if (v && texto::contem_sem_caixa(*v, "cancelad")) return CANCELADA;
    }
    if (!det_.tipo) return VENDA;
    const Celula v = como_nos_totais(linha, det_.tipo, outro);
    if (v && (v->find('1') != std::string_view::npos || texto::contem_sem_caixa(*v, "saída") ||
              texto::contem_sem_caixa(*v, "saida") || texto::contem_sem_caixa(*v, "venda")))
        return VENDA;
    // Without a key column every key reads "N/A": never the company's own.
    const Celula k = como_nos_totais(linha, fontes_totais_.chave, outro);
    // Characters 7 to 20 of an NF-e key are the issuer's CNPJ, counted here after the apostrophes
    // are gone. The size test comes first because substr throws when it starts past the end.
    // "Geral" can never equal 14 characters, so such a run gets DEV_COMPRA here.
    const bool propria = k && k->size() >= 20 && k->substr(6, 14) == nome_cnpj_;
    return propria ? DEV_VENDA : DEV_COMPRA;
}

void ProjecaoNotas::escrever(const LinhaLida& linha, const Guardada& g, bool com_emitente, SaidaLinha& saida) const {
    const Celula v = linha.celula(g.coluna);
    if (!v) return;
    std::string outro;
    switch (g.trato) {
        case Trato::COPIAR:
            saida.celula(g.coluna, *v);
            return;
        case Trato::UF:
            saida.celula(g.coluna, texto::em_maiusculas_aparado(*v, outro));
            return;
        case Trato::SEM_APOSTROFOS:
            saida.celula(g.coluna, texto::sem_apostrofos(*v, outro));
            return;
        case Trato::DATA:
            // The eleventh character lets a text that runs on past ten still be told from a
            // ten-character date.
            saida.celula(g.coluna, prefixo_caracteres(*v, kCaracteresData));
            return;
        case Trato::EMITENTE:
            if (!com_emitente) return;
            [[fallthrough]];
        case Trato::NOME:
            saida.celula(g.coluna, prefixo_caracteres(*v, CARACTERES_NOME));
            return;
    }
}

bool ProjecaoNotas::projetar(const LinhaLida& linha, SaidaLinha& saida) const {
    bool fora = false;
    if (col_uf_) {
        std::string outro;
        const Celula uf = linha.celula(*col_uf_);
        // A row whose state cell is missing counts as out of the state.
        fora = !uf || texto::em_maiusculas_aparado(*uf, outro) != "BA";
    }
    if (!fora && !totais_) return false;
    // A cancelled note out of the state gets 0x80 | 3 = 0x83, from which conjunto reads back 3.
    uint8_t marca = fora ? FORA_DO_ESTADO : 0;
    if (totais_) marca |= classificar(linha);
    saida.marcar(marca);
    if (fora) {
        for (const Guardada& g : extrato_) escrever(linha, g, true, saida);
        return true;
    }
    // The report shows the issuer only where the recipient reads "N/A" or "nan"; without a
    // recipient column every row reads "N/A".
    std::string outro;
    const bool com_emitente =
        !fontes_totais_.destinatario || mostra_emitente(como_nos_totais(linha, fontes_totais_.destinatario, outro));
    for (const Guardada& g : totais_guardadas_) escrever(linha, g, com_emitente, saida);
    return true;
}

}  // namespace arbenta::processador
