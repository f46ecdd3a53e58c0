#include "core/processador/processamento.h"

#include "core/caminhos.h"
#include "core/descricao_falha.h"
#include "core/processador/planilha_csv.h"
#include "core/processador/relatorio_fiscal.h"
#include "core/processador/saidas.h"
#include "core/processador/tabela.h"
#include "core/processador/texto.h"
#include "core/processador/valores.h"
#include "core/tarefas.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace arbenta::processador {

namespace {

using Relogio = std::chrono::steady_clock;

// Adds the time of a block to one phase.
class Cronometro {
public:
    explicit Cronometro(double& destino) : destino_(&destino), inicio_(Relogio::now()) {}
    ~Cronometro() { *destino_ += std::chrono::duration<double>(Relogio::now() - inicio_).count(); }
    Cronometro(const Cronometro&) = delete;
    Cronometro& operator=(const Cronometro&) = delete;

private:
    double* destino_;
    Relogio::time_point inicio_;
};

std::string mes_atual() { return QDate::currentDate().toString("MM-yyyy").toStdString(); }

// The month ("%m-%Y") of the first row whose date, the text up to its first blank, reads as
// day/month/four-digit year.
std::optional<std::string> mes_da_primeira_data(const Tabela& t, size_t col_data) {
    for (size_t i = 0; i < t.linhas(); ++i) {
        const Celula d = t.celula(i, col_data);
        if (!d) continue;
        if (const auto data = ler_data_dia_mes_ano(d->substr(0, d->find(' ')))) {
            const uint32_t mes = (*data / 100) % 100;
            const uint32_t ano = *data / 10000;
            return (mes < 10 ? "0" : "") + std::to_string(mes) + "-" + std::to_string(ano);
        }
    }
    return std::nullopt;
}

// The six standard columns, by their index in a table.
struct ColunasPadrao {
    size_t data = 0, emitente = 0, valor = 0, chave = 0, numero = 0, destinatario = 0;
};

// Gives the standard names (Data_Emissao, Emitente, Valor, Chave_Acesso, Numero_NFe,
// Destinatario) to their source columns, adding what is missing at the end ("Valor" first, as the
// number 0, then the others as "N/A"). When two columns could take one standard name, the first
// source that the table of standard columns lists takes it and the other keeps its own name.
ColunasPadrao padronizar(Tabela& t, const ColunasDetectadas& det, bool totais, const std::string& aviso_valor,
                         InteracaoUsuario& ui) {
    std::vector<bool> tomada(t.colunas(), false);
    auto por_nome = [&](std::string_view nome) -> std::optional<size_t> {
        for (size_t c = 0; c < t.colunas(); ++c) {
            if (!tomada[c] && t.coluna(c).nome == nome) return c;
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
        const std::string& n = t.coluna(*valor_detectado).nome;
        const bool e_fonte = n == "Razao Social Destinatário" ||
                             std::find(fontes.begin(), fontes.end(), n) != fontes.end();
        if (e_fonte) valor_detectado.reset();
    }

    const auto data = origem({por_nome("Data de Emissao")}, "Data_Emissao");
    const auto emitente = origem({por_nome("Razao Social Emitente")}, "Emitente");
    // The extract takes "Valor" before the detected column; the totals rename the detected
    // column first, whatever else the spreadsheet holds.
    const auto valor = totais ? origem({valor_detectado, por_nome("Valor")}, "Valor")
                              : origem({por_nome("Valor"), valor_detectado}, "Valor");
    const auto chave = totais ? origem({det.chave, por_nome("Chave de Acesso")}, "Chave_Acesso")
                              : origem({por_nome("Chave de Acesso")}, "Chave_Acesso");
    const auto numero = origem({por_nome("Numero NF-e")}, "Numero_NFe");
    const auto destinatario =
        origem({por_nome("Razao Social Destinatario"), por_nome("Razao Social Destinatário")}, "Destinatario");

    if (totais && det.valor && t.coluna(*det.valor).nome != "Valor")
        ui.log("   🔄 Renomeando coluna de valor: '" + t.coluna(*det.valor).nome + "' -> 'Valor'");

    ColunasPadrao p;
    auto dar_nome = [&](const std::optional<size_t>& c, const char* nome, size_t& destino) {
        if (c) {
            t.renomear(*c, nome);
            destino = *c;
        }
    };
    dar_nome(data, "Data_Emissao", p.data);
    dar_nome(emitente, "Emitente", p.emitente);
    dar_nome(valor, "Valor", p.valor);
    dar_nome(chave, "Chave_Acesso", p.chave);
    dar_nome(numero, "Numero_NFe", p.numero);
    dar_nome(destinatario, "Destinatario", p.destinatario);

    if (!valor) {
        ui.log(aviso_valor);
        p.valor = t.colunas();
        t.adicionar_constante("Valor", "0", true);
    }
    auto adicionar = [&](const std::optional<size_t>& c, const char* nome, size_t& destino) {
        if (c) return;
        destino = t.colunas();
        t.adicionar_constante(nome, "N/A");
    };
    adicionar(data, "Data_Emissao", p.data);
    adicionar(emitente, "Emitente", p.emitente);
    adicionar(chave, "Chave_Acesso", p.chave);
    adicionar(numero, "Numero_NFe", p.numero);
    adicionar(destinatario, "Destinatario", p.destinatario);
    return p;
}

// The keys seen so far, for the repeated keys: open addressing over one flat table of row
// positions and hash marks; a key's text is read from its row only when the marks agree (a
// spreadsheet may hold a million keys).
class ConjuntoDeChaves {
public:
    ConjuntoDeChaves(const Tabela& t, size_t col) : t_(t), col_(col) {
        size_t n = 16;
        while (n < t.linhas() * 2) n *= 2;
        posicoes_.assign(n, Posicao{});
    }

    // True when the key of row i (present) was not there yet.
    bool inserir(size_t i, std::string_view chave) {
        const uint64_t h = espalhar(chave);
        const auto marca = static_cast<uint32_t>(h >> 32);
        for (size_t k = h & (posicoes_.size() - 1);; k = (k + 1) & (posicoes_.size() - 1)) {
            Posicao& p = posicoes_[k];
            if (p.linha == VAZIA) {
                p = {static_cast<uint32_t>(i), marca};
                return true;
            }
            if (p.marca == marca && *t_.celula(p.linha, col_) == chave) return false;
        }
    }

private:
    static constexpr uint32_t VAZIA = UINT32_MAX;
    struct Posicao {
        uint32_t linha = VAZIA;  // a position in the table
        uint32_t marca = 0;      // the hash's high half
    };

    static uint64_t espalhar(std::string_view s) {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t v;
            std::memcpy(&v, s.data() + i, 8);
            h = (h ^ v) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        uint64_t resto = 0;
        std::memcpy(&resto, s.data() + i, s.size() - i);
        h = (h ^ resto) * 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 29);
    }

    const Tabela& t_;
    size_t col_;
    std::vector<Posicao> posicoes_;
};

// Removes every apostrophe from the keys, then drops every row whose key repeats an earlier
// row's. Rows without a key (missing, empty or "N/A") are never taken for repeats.
Tabela chaves_unicas(Tabela t, size_t col_chave) {
    bool tem_apostrofo = false;
    for (size_t i = 0; i < t.linhas() && !tem_apostrofo; ++i) {
        const Celula c = t.celula(i, col_chave);
        tem_apostrofo = c && c->find('\'') != std::string_view::npos;
    }
    if (tem_apostrofo) {
        t.transformar(col_chave, [](std::string_view v, std::string& saida) -> std::optional<std::string_view> {
            // Apostrophes only at the ends (the spreadsheets' leading one): a part of the text.
            size_t ini = 0, fim = v.size();
            while (ini < fim && v[ini] == '\'') ++ini;
            while (fim > ini && v[fim - 1] == '\'') --fim;
            const std::string_view meio = v.substr(ini, fim - ini);
            if (meio.find('\'') == std::string_view::npos) return meio;
            for (const char ch : meio) {
                if (ch != '\'') saida += ch;
            }
            return std::nullopt;
        });
    }
    ConjuntoDeChaves vistas(t, col_chave);
    return t.filtrar([&](size_t i) {
        const Celula c = t.celula(i, col_chave);
        if (!c || c->empty() || *c == "N/A") return true;
        return vistas.inserir(i, *c);
    });
}

// The notes of a table as the PDF report reads them, straight from the table.
class NotasDaTabela : public FonteNotas {
public:
    NotasDaTabela(const Tabela& t, const ColunasPadrao& p, const std::vector<double>* valores = nullptr)
        : t_(t), p_(p), valores_(valores) {}
    size_t quantidade() const override { return t_.linhas(); }
    NotaRelatorio nota(size_t i) const override {
        t_.antecipar(i);
        return {t_.celula(i, p_.numero), t_.celula(i, p_.data),    t_.celula(i, p_.chave),
                t_.celula(i, p_.destinatario), t_.celula(i, p_.emitente), t_.celula(i, p_.valor)};
    }
    double valor(size_t i) const override { return valores_ ? (*valores_)[i] : str_para_float(t_.celula(i, p_.valor)); }

private:
    const Tabela& t_;
    ColunasPadrao p_;
    const std::vector<double>* valores_;
};

std::string nome_ou_nenhuma(const std::vector<std::string>& nomes, const std::optional<size_t>& c) {
    return c ? nomes[*c] : std::string("nenhuma");
}

// The failure of a step: its text and the step's name. The first one counts.
struct Falha {
    bool houve = false;
    std::string mensagem;
    std::string etapa;

    void guardar(const std::string& nome_etapa, const std::exception_ptr& e) {
        if (houve) return;
        houve = true;
        etapa = nome_etapa;
        mensagem = descrever_falha(e, ERRO_DESCONHECIDO).mensagem;
    }
};

using Segmento = LogOrdenado::Segmento;

class Processamento {
public:
    Processamento(const ContextoExecucao& c, size_t k, const std::filesystem::path& arquivo, const std::string& razao)
        : c_(c), k_(k), arquivo_(arquivo), nome_arq_(nome_arquivo_utf8(arquivo)), razao_social_(razao) {}

    ResultadoPlanilha executar() {
        ResultadoPlanilha r;
        Segmento& inicio = c_.log.abrir(k_);
        try {
            preparar(inicio);
        } catch (...) {
            falha_.guardar(etapa_, std::current_exception());
        }
        inicio.fechar();
        if (!falha_.houve) escrever_saidas();
        r.tempos = tempos_;
        if (falha_.houve) {
            Segmento& erro = c_.log.abrir(k_);
            erro.log("   ❌ Erro em " + nome_arq_ + ": " + falha_.mensagem);
            erro.log("   Detalhes: falha na etapa \"" + falha_.etapa + "\" de " + nome_arq_);
            erro.fechar();
        } else {
            r.sucesso = true;
            r.linhas = planilha_->linhas();
        }
        return r;
    }

private:
    // Reading, columns, the extract made ready, the options: one step after the other.
    void preparar(Segmento& s) {
        const Relogio::time_point inicio = Relogio::now();
        double leitura = 0;
        s.log("\n📄 Processando: " + nome_arq_);

        etapa_ = "leitura da planilha";
        {
            Cronometro c(leitura);
            planilha_ = std::make_shared<const PlanilhaCsv>(ler_csv_latin1(arquivo_));
        }
        notas_ = Tabela(planilha_);

        etapa_ = "identificação da empresa";
        nome_cnpj_ = extrair_cnpj_nome_arquivo(nome_arq_).value_or("Geral");
        nome_comp_ = mes_atual();
        nome_pasta_empresa_ = montar_nome_pasta_empresa(nome_cnpj_, razao_social_);

        etapa_ = "identificação das colunas";
        const auto& nomes = planilha_->nomes();
        det_ = detectar_colunas(nomes);
        s.log("   🔍 Colunas identificadas: Valor='" + nome_ou_nenhuma(nomes, det_.valor) + "', Tipo='" +
              nome_ou_nenhuma(nomes, det_.tipo) + "', Situação='" + nome_ou_nenhuma(nomes, det_.situacao) + "'");

        std::optional<size_t> col_uf = notas_.indice("UF Dest.");
        if (col_uf) {
            tipo_relatorio_ = "Emitente";
            titulo_relatorio_ = "VENDAS";
        } else if ((col_uf = notas_.indice("UF Emit."))) {
            tipo_relatorio_ = "Destinatário";
            titulo_relatorio_ = "COMPRAS";
        }
        if (col_uf) {
            notas_.transformar(*col_uf, [](std::string_view v, std::string& saida) -> std::optional<std::string_view> {
                const std::string_view a = texto::aparar(v);
                size_t k = 0;
                while (k < a.size() && texto::maiuscula(a[k], k ? a[k - 1] : '\0') == a[k]) ++k;
                if (k == a.size()) return a;  // already upper case: a part of the text
                for (k = 0; k < a.size(); ++k) saida += texto::maiuscula(a[k], k ? a[k - 1] : '\0');
                return std::nullopt;
            });
            const size_t uf = *col_uf;
            extrato_ = notas_.filtrar([&](size_t i) {
                const Celula v = notas_.celula(i, uf);
                return !v || *v != "BA";
            });
            tem_extrato_ = extrato_.linhas() > 0;
        }
        if (tem_extrato_) preparar_extrato(s);

        // The options, in the order the steps that use them come.
        etapa_ = tem_extrato_ ? "extrato fora do estado" : "relatórios totais";
        txt_ = tem_extrato_ && c_.aba.gerar_txt();
        pdf_ = tem_extrato_ && c_.aba.gerar_pdf();
        totais_ = c_.aba.gerar_total() && notas_.linhas() > 0;
        if (totais_ && !tem_extrato_) {
            // Without an extract, the totals take the month of the spreadsheet's first dated note.
            auto col = notas_.indice("Data de Emissao");
            if (!col) col = notas_.indice("Data_Emissao");
            if (col) {
                if (auto mes = mes_da_primeira_data(notas_, *col)) nome_comp_ = std::move(*mes);
            }
        }
        tempos_.leitura += leitura;
        tempos_.regras += std::chrono::duration<double>(Relogio::now() - inicio).count() - leitura;
    }

    void preparar_extrato(Segmento& s) {
        etapa_ = "extrato fora do estado";
        p_extrato_ = padronizar(extrato_, det_, false, "   ⚠️ Coluna 'Valor' não encontrada em " + nome_arq_ + ".", s);
        extrato_ = chaves_unicas(std::move(extrato_), p_extrato_.chave);
        // The period: the month of the first note that has a date.
        if (auto mes = mes_da_primeira_data(extrato_, p_extrato_.data)) nome_comp_ = std::move(*mes);
        pasta_extrato_ = c_.pasta / PASTA_FORA_DO_ESTADO / caminho_utf8(nome_pasta_empresa_);
        std::filesystem::create_directories(pasta_extrato_);
        extrato_ = ordenar_por_data(std::move(extrato_));
        base_ = tipo_relatorio_ + "_" + nome_cnpj_ + "_Fora_BA_" + nome_comp_;
        // Each value read once, for the TXT's total and the PDF.
        valores_extrato_.resize(extrato_.linhas());
        for (size_t i = 0; i < extrato_.linhas(); ++i) {
            extrato_.antecipar(i);
            valores_extrato_[i] = str_para_float(extrato_.celula(i, p_extrato_.valor));
        }
    }

    // The outputs, side by side where nothing orders them: the XLSX, the TXT and the totals' rules
    // at once; the extract's PDF and the totals' PDFs only once the TXT is written, since a TXT
    // that fails ends the spreadsheet's handling there.
    void escrever_saidas() {
        Segmento* s_xlsx = tem_extrato_ ? &c_.log.abrir(k_) : nullptr;
        Segmento* s_txt = txt_ ? &c_.log.abrir(k_) : nullptr;
        Segmento* s_pdf = pdf_ ? &c_.log.abrir(k_) : nullptr;
        Segmento* s_totais = totais_ ? &c_.log.abrir(k_) : nullptr;
        // What the parts write to is declared before the groups, which wait for them on the way out.
        double t_xlsx = 0, t_txt = 0, t_regras = 0;
        std::vector<double> t_pdf(1 + conjuntos_.size(), 0.0);
        Falha falha_txt, falha_totais;

        GrupoTarefas grupo_txt(c_.pool);
        GrupoTarefas outras(c_.pool);
        if (s_xlsx) {
            outras.enviar([&] {
                Cronometro c(t_xlsx);
                try {
                    gravar_xlsx(extrato_, pasta_extrato_ / caminho_utf8(base_ + ".xlsx"), c_.pool);
                    s_xlsx->log("   ✅ Gerado Excel Fora BA: " + base_ + ".xlsx");
                } catch (const std::exception& e) {
                    s_xlsx->log(std::string("   ⚠️ Aviso ao gerar Excel: ") + e.what());
                }
                s_xlsx->fechar();
            });
        }
        if (s_txt) {
            grupo_txt.enviar([&] {
                Cronometro c(t_txt);
                try {
                    double total = 0;
                    for (const double v : valores_extrato_) total += v;
                    const std::string nome_txt = base_ + ".txt";
                    gravar_txt(extrato_,
                               {titulo_relatorio_, razao_social_, nome_cnpj_, nome_comp_, formatar_moeda_br(total)},
                               pasta_extrato_ / caminho_utf8(nome_txt));
                    s_txt->log("   📄 Gerado TXT: " + nome_txt);
                    s_txt->fechar();
                } catch (...) {
                    falha_txt.guardar("relatório TXT", std::current_exception());
                }
            });
        }
        if (s_totais) {
            outras.enviar([&] {
                Cronometro c(t_regras);
                try {
                    preparar_totais(*s_totais);
                } catch (...) {
                    falha_totais.guardar("relatórios totais", std::current_exception());
                }
                s_totais->fechar();
            });
        }

        grupo_txt.esperar();
        if (falha_txt.houve) {
            // What follows the TXT is not written: the work under way ends and its lines go.
            outras.esperar();
            if (s_pdf) s_pdf->descartar();
            if (s_totais) s_totais->descartar();
            s_txt->fechar();
            falha_ = falha_txt;
            juntar_tempos(t_xlsx, t_txt, t_regras);
            return;
        }

        GrupoTarefas pdfs(c_.pool);
        if (s_pdf) {
            pdfs.enviar([&] {
                Cronometro c(t_pdf[0]);
                gerar_relatorio_pdf(NotasDaTabela(extrato_, p_extrato_, &valores_extrato_),
                                    titulo_relatorio_ + " FORA DO ESTADO (BA)", razao_social_, nome_cnpj_, nome_comp_,
                                    pasta_extrato_ / caminho_utf8(base_ + ".pdf"),
                                    [s_pdf](const std::string& l) { s_pdf->log(l); }, c_.pool);
                s_pdf->fechar();
            });
        }
        outras.esperar();
        if (s_totais && !falha_totais.houve) {
            try {
                const std::filesystem::path pasta = c_.pasta / PASTA_TOTAIS / caminho_utf8(nome_pasta_empresa_);
                std::filesystem::create_directories(pasta);
                for (size_t i = 0; i < conjuntos_.size(); ++i) {
                    Conjunto& cj = conjuntos_[i];
                    if (cj.tabela.linhas() == 0) continue;
                    Segmento* s = &c_.log.abrir(k_);
                    double* t = &t_pdf[i + 1];
                    const std::filesystem::path destino =
                        pasta / caminho_utf8("SEFAZ_" + nome_cnpj_ + "_" + nome_comp_ + cj.sufixo);
                    pdfs.enviar([this, &cj, s, t, destino] {
                        Cronometro c(*t);
                        gerar_relatorio_pdf(NotasDaTabela(cj.tabela, p_totais_), cj.titulo, razao_social_, nome_cnpj_,
                                            nome_comp_, destino, [s](const std::string& l) { s->log(l); }, c_.pool);
                        s->fechar();
                    });
                }
            } catch (...) {
                falha_totais.guardar("relatórios totais", std::current_exception());
            }
        }
        pdfs.esperar();
        if (falha_totais.houve) falha_ = falha_totais;
        juntar_tempos(t_xlsx, t_txt, t_regras);
        for (const double t : t_pdf) tempos_.pdf += t;
    }

    void juntar_tempos(double xlsx, double txt, double regras) {
        tempos_.xlsx += xlsx;
        tempos_.txt += txt;
        tempos_.regras += regras;
    }

    // The totals' rules: the whole note table under the standard names, repeated keys dropped,
    // every note in its set, each set sorted.
    void preparar_totais(Segmento& s) {
        Tabela t = notas_;
        p_totais_ = padronizar(t, det_, true, "   ⚠️ Criando coluna 'Valor' com valores padrão", s);
        t = chaves_unicas(std::move(t), p_totais_.chave);

        // One pass puts every row in its set; the four sets are then taken in the table's order.
        enum Classe : uint8_t { VENDA, DEV_COMPRA, DEV_VENDA, CANCELADA };
        std::vector<uint8_t> classe(t.linhas(), VENDA);
        if (!det_.situacao) s.log("⚠️ Coluna de Situação não encontrada em " + nome_arq_ + ".");
        if (!det_.tipo) s.log("⚠️ Coluna de Tipo de Operação não encontrada em " + nome_arq_ + ".");
        for (size_t i = 0; i < t.linhas(); ++i) {
            if (det_.situacao) {
                const Celula v = t.celula(i, *det_.situacao);
                if (v && texto::contem_sem_caixa(*v, "cancelad")) {
                    classe[i] = CANCELADA;
                    continue;
                }
            }
            if (!det_.tipo) continue;
            const Celula v = t.celula(i, *det_.tipo);
            const bool venda = v && (v->find('1') != std::string_view::npos || texto::contem_sem_caixa(*v, "saída") ||
                                     texto::contem_sem_caixa(*v, "saida") || texto::contem_sem_caixa(*v, "venda"));
            if (venda) continue;
            const Celula k = t.celula(i, p_totais_.chave);
            const bool propria = k && k->size() >= 20 && k->substr(6, 14) == nome_cnpj_;
            classe[i] = propria ? DEV_VENDA : DEV_COMPRA;
        }
        static constexpr Classe ordem[] = {VENDA, DEV_COMPRA, DEV_VENDA, CANCELADA};
        for (size_t i = 0; i < conjuntos_.size(); ++i)
            conjuntos_[i].tabela = t.filtrar([&](size_t r) { return classe[r] == ordem[i]; });
        const size_t vendas = conjuntos_[0].tabela.linhas(), dev_compras = conjuntos_[1].tabela.linhas(),
                     dev_vendas = conjuntos_[2].tabela.linhas(), canceladas = conjuntos_[3].tabela.linhas();
        if (det_.tipo && dev_vendas + dev_compras > 0) {
            s.log("   📊 Classificação das notas:");
            s.log("      - Vendas (Saídas): " + std::to_string(vendas) + " notas");
            s.log("      - Devoluções de Vendas: " + std::to_string(dev_vendas) + " notas");
            s.log("      - Devoluções de Compras: " + std::to_string(dev_compras) + " notas");
            s.log("      - Canceladas: " + std::to_string(canceladas) + " notas");
        }
        for (Conjunto& cj : conjuntos_) cj.tabela = ordenar_por_data(std::move(cj.tabela));
    }

    struct Conjunto {
        const char* titulo;
        const char* sufixo;
        Tabela tabela;
    };

    const ContextoExecucao& c_;
    size_t k_;
    std::filesystem::path arquivo_;
    std::string nome_arq_;
    std::string razao_social_;
    std::string etapa_;
    Falha falha_;
    TemposFases tempos_;

    std::shared_ptr<const PlanilhaCsv> planilha_;
    Tabela notas_;
    std::string nome_cnpj_, nome_comp_, nome_pasta_empresa_;
    std::string tipo_relatorio_, titulo_relatorio_;
    ColunasDetectadas det_;
    bool tem_extrato_ = false, txt_ = false, pdf_ = false, totais_ = false;

    Tabela extrato_;
    ColunasPadrao p_extrato_;
    std::filesystem::path pasta_extrato_;
    std::string base_;
    std::vector<double> valores_extrato_;

    ColunasPadrao p_totais_;
    std::array<Conjunto, 4> conjuntos_{{
        {"VENDAS (SAÍDAS)", "_Vendas_Saidas.pdf", {}},
        {"DEVOLUÇÕES DE COMPRAS (ENTRADAS)", "_Devolucoes_Compras.pdf", {}},
        {"DEVOLUÇÕES DE VENDAS (ENTRADAS)", "_Devolucoes_Vendas.pdf", {}},
        {"NOTAS CANCELADAS", "_Canceladas.pdf", {}},
    }};
};

}  // namespace

ResultadoPlanilha processar_planilha(const ContextoExecucao& contexto, size_t k, const std::filesystem::path& arquivo,
                                     const std::string& razao_social) {
    ResultadoPlanilha r;
    try {
        r = Processamento(contexto, k, arquivo, razao_social).executar();
    } catch (...) {
        // Only running out of memory gets here; the spreadsheet counts as failed.
        r.sucesso = false;
    }
    contexto.log.terminar(k);
    return r;
}

}  // namespace arbenta::processador
