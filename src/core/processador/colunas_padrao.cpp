#include "core/processador/colunas_padrao.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace arbenta::processador {

FontesPadrao fontes_padrao(const std::vector<std::string>& nomes, const ColunasDetectadas& det, bool totais) {
    std::vector<bool> tomada(nomes.size(), false);
    auto por_nome = [&](std::string_view nome) -> std::optional<size_t> {
        for (size_t c = 0; c < nomes.size(); ++c) {
            if (!tomada[c] && nomes[c] == nome) return c;
        }
        return std::nullopt;
    };
    auto livre = [&](std::optional<size_t> c) -> std::optional<size_t> {
        if (c && *c < tomada.size() && !tomada[*c]) return c;
        return std::nullopt;
    };
    auto origem = [&](std::initializer_list<std::optional<size_t>> candidatas,
                      std::string_view padrao) -> std::optional<size_t> {
        for (const auto& c : candidatas) {
            if (auto l = livre(c)) {
                tomada[*l] = true;
                return l;
            }
        }
        if (auto c = por_nome(padrao)) {
            tomada[*c] = true;
            return c;
        }
        return std::nullopt;
    };
    static const std::array<std::string_view, 6> fontes = {"Data de Emissao",    "Razao Social Emitente",
                                                            "Valor",              "Chave de Acesso",
                                                            "Numero NF-e",        "Razao Social Destinatario"};
    auto valor_detectado = det.valor;
    if (valor_detectado && !totais) {
        const std::string& n = nomes[*valor_detectado];
        const bool e_fonte = n == "Razao Social Destinatário" ||
                             std::find(fontes.begin(), fontes.end(), n) != fontes.end();
        if (e_fonte) valor_detectado.reset();
    }

    FontesPadrao f;
    f.data = origem({por_nome("Data de Emissao")}, "Data_Emissao");
    f.emitente = origem({por_nome("Razao Social Emitente")}, "Emitente");
    // The extract takes "Valor" before the detected column; the totals rename the detected
    // column first, whatever else the spreadsheet holds.
    f.valor = totais ? origem({valor_detectado, por_nome("Valor")}, "Valor")
                     : origem({por_nome("Valor"), valor_detectado}, "Valor");
    f.chave = totais ? origem({det.chave, por_nome("Chave de Acesso")}, "Chave_Acesso")
                     : origem({por_nome("Chave de Acesso")}, "Chave_Acesso");
    f.numero = origem({por_nome("Numero NF-e")}, "Numero_NFe");
    f.destinatario =
        origem({por_nome("Razao Social Destinatario"), por_nome("Razao Social Destinatário")}, "Destinatario");
    return f;
}

ColunasPadrao padronizar(Tabela& t, const FontesPadrao& f, const ColunasDetectadas& det, bool totais,
                         const std::string& aviso_valor, InteracaoUsuario& ui) {
    if (totais && det.valor && t.coluna(*det.valor).nome != "Valor")
        ui.log("   🔄 Renomeando coluna de valor: '" + t.coluna(*det.valor).nome + "' -> 'Valor'");

    ColunasPadrao p;
    auto dar_nome = [&](const std::optional<size_t>& c, const char* nome, size_t& destino) {
        if (c) {
            t.renomear(*c, nome);
            destino = *c;
        }
    };
    dar_nome(f.data, "Data_Emissao", p.data);
    dar_nome(f.emitente, "Emitente", p.emitente);
    dar_nome(f.valor, "Valor", p.valor);
    dar_nome(f.chave, "Chave_Acesso", p.chave);
    dar_nome(f.numero, "Numero_NFe", p.numero);
    dar_nome(f.destinatario, "Destinatario", p.destinatario);

    if (!f.valor) {
        ui.log(aviso_valor);
        p.valor = t.colunas();
        t.adicionar_constante("Valor", "0", true);
    }
    auto adicionar = [&](const std::optional<size_t>& c, const char* nome, size_t& destino) {
        if (c) return;
        destino = t.colunas();
        t.adicionar_constante(nome, "N/A");
    };
    adicionar(f.data, "Data_Emissao", p.data);
    adicionar(f.emitente, "Emitente", p.emitente);
    adicionar(f.chave, "Chave_Acesso", p.chave);
    adicionar(f.numero, "Numero_NFe", p.numero);
    adicionar(f.destinatario, "Destinatario", p.destinatario);
    return p;
}

}  // namespace arbenta::processador
