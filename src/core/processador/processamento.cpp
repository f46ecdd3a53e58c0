#include "core/processador/processamento.h"

#include "core/caminhos.h"
#include "core/descricao_falha.h"
#include "core/processador/chaves_unicas.h"
#include "core/processador/colunas_padrao.h"
#include "core/processador/planilha_csv.h"
#include "core/processador/projecao_notas.h"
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
    double valor(size_t i) const override {
        if (valores_) return (*valores_)[i];
        t_.antecipar(i);
        return str_para_float(t_.celula(i, p_.valor));
    }
    const std::vector<double>* valores() const override { return valores_; }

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
            r.linhas = planilha_->linhas_lidas();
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
        nome_cnpj_ = extrair_cnpj_nome_arquivo(nome_arq_).value_or("Geral");
        // The totals option is read before the rows: what the reading keeps depends on it.
        const bool com_totais = c_.aba.gerar_total();
        ProjecaoNotas projecao(com_totais, nome_cnpj_);
        {
            Cronometro c(leitura);
            OpcoesLeitura opcoes;
            opcoes.projecao = &projecao;
            opcoes.pool = c_.pool;
            planilha_ = std::make_shared<const PlanilhaCsv>(ler_csv_latin1(arquivo_, opcoes));
        }
        notas_ = Tabela(planilha_);

        etapa_ = "identificação da empresa";
        nome_comp_ = mes_atual();
        nome_pasta_empresa_ = montar_nome_pasta_empresa(nome_cnpj_, razao_social_);

        etapa_ = "identificação das colunas";
        const auto& nomes = planilha_->nomes();
        det_ = projecao.detectadas();
        fontes_extrato_ = projecao.fontes_extrato();
        fontes_totais_ = projecao.fontes_totais();
        s.log("   🔍 Colunas identificadas: Valor='" + nome_ou_nenhuma(nomes, det_.valor) + "', Tipo='" +
              nome_ou_nenhuma(nomes, det_.tipo) + "', Situação='" + nome_ou_nenhuma(nomes, det_.situacao) + "'");

        if (projecao.coluna_uf()) {
            tipo_relatorio_ = projecao.uf_destino() ? "Emitente" : "Destinatário";
            titulo_relatorio_ = projecao.uf_destino() ? "VENDAS" : "COMPRAS";
            // The state was trimmed and upper-cased as the rows were read, and each row marked.
            extrato_ = notas_.filtrar([&](size_t i) { return (notas_.marca(i) & ProjecaoNotas::FORA_DO_ESTADO) != 0; });
            tem_extrato_ = extrato_.linhas() > 0;
        }
        if (tem_extrato_) preparar_extrato(s);

        // The options, in the order the steps that use them come.
        etapa_ = tem_extrato_ ? "extrato fora do estado" : "relatórios totais";
        txt_ = tem_extrato_ && c_.aba.gerar_txt();
        pdf_ = tem_extrato_ && c_.aba.gerar_pdf();
        totais_ = com_totais && planilha_->linhas_lidas() > 0;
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
        p_extrato_ = padronizar(extrato_, fontes_extrato_, det_, false,
                                "   ⚠️ Coluna 'Valor' não encontrada em " + nome_arq_ + ".", s);
        extrato_ = chaves_unicas(std::move(extrato_), p_extrato_.chave, c_.pool);
        // The period: the month of the first note that has a date.
        if (auto mes = mes_da_primeira_data(extrato_, p_extrato_.data)) nome_comp_ = std::move(*mes);
        pasta_extrato_ = c_.pasta / PASTA_FORA_DO_ESTADO / caminho_utf8(nome_pasta_empresa_);
        std::filesystem::create_directories(pasta_extrato_);
        extrato_ = ordenar_por_data(std::move(extrato_), c_.pool);
        base_ = tipo_relatorio_ + "_" + nome_cnpj_ + "_Fora_BA_" + nome_comp_;
        // Each value read once, for the TXT's total and the PDF.
        valores_extrato_.resize(extrato_.linhas());
        executar_em_faixas(c_.pool, extrato_.linhas(), size_t{1} << 14, [this](size_t de, size_t ate) {
            for (size_t i = de; i < ate; ++i) {
                extrato_.antecipar(i);
                valores_extrato_[i] = str_para_float(extrato_.celula(i, p_extrato_.valor));
            }
        });
    }

    // The outputs, side by side where nothing orders them: the XLSX, the TXT and the totals' rules
    // at once; the extract's PDF and the totals' PDFs only once the TXT is written, since a TXT
    // that fails ends the spreadsheet's handling there (the totals' PDFs also once their rules are).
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
        GrupoTarefas grupo_xlsx(c_.pool);
        GrupoTarefas regras(c_.pool);
        if (s_xlsx) {
            grupo_xlsx.enviar([&] {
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
                               pasta_extrato_ / caminho_utf8(nome_txt), c_.pool);
                    s_txt->log("   📄 Gerado TXT: " + nome_txt);
                    s_txt->fechar();
                } catch (...) {
                    falha_txt.guardar("relatório TXT", std::current_exception());
                }
            });
        }
        if (s_totais) {
            regras.enviar([&] {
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
            grupo_xlsx.esperar();
            regras.esperar();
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
        // The totals' reports as soon as their rules are done, beside the extract's outputs.
        regras.esperar();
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
        grupo_xlsx.esperar();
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
        // The last use of the whole note table: its rows go to the totals.
        Tabela t = std::move(notas_);
        p_totais_ = padronizar(t, fontes_totais_, det_, true, "   ⚠️ Criando coluna 'Valor' com valores padrão", s);
        t = chaves_unicas(std::move(t), p_totais_.chave, c_.pool);

        // Every row was put in its set as it was read; the four sets are taken in the table's order.
        if (!det_.situacao) s.log("⚠️ Coluna de Situação não encontrada em " + nome_arq_ + ".");
        if (!det_.tipo) s.log("⚠️ Coluna de Tipo de Operação não encontrada em " + nome_arq_ + ".");
        static constexpr ProjecaoNotas::Conjunto ordem[] = {ProjecaoNotas::VENDA, ProjecaoNotas::DEV_COMPRA,
                                                            ProjecaoNotas::DEV_VENDA, ProjecaoNotas::CANCELADA};
        {
            std::vector<uint8_t> conjunto(t.linhas());
            executar_em_faixas(c_.pool, t.linhas(), size_t{1} << 15, [&](size_t de, size_t ate) {
                for (size_t r = de; r < ate; ++r) conjunto[r] = ProjecaoNotas::conjunto(t.marca(r));
            });
            for (size_t i = 0; i < conjuntos_.size(); ++i)
                conjuntos_[i].tabela = t.filtrar([&](size_t r) { return conjunto[r] == ordem[i]; });
        }
        // The sets hold every row now: the whole table goes before they are sorted.
        t = Tabela();
        const size_t vendas = conjuntos_[0].tabela.linhas(), dev_compras = conjuntos_[1].tabela.linhas(),
                     dev_vendas = conjuntos_[2].tabela.linhas(), canceladas = conjuntos_[3].tabela.linhas();
        if (det_.tipo && dev_vendas + dev_compras > 0) {
            s.log("   📊 Classificação das notas:");
            s.log("      - Vendas (Saídas): " + std::to_string(vendas) + " notas");
            s.log("      - Devoluções de Vendas: " + std::to_string(dev_vendas) + " notas");
            s.log("      - Devoluções de Compras: " + std::to_string(dev_compras) + " notas");
            s.log("      - Canceladas: " + std::to_string(canceladas) + " notas");
        }
        for (Conjunto& cj : conjuntos_) cj.tabela = ordenar_por_data(std::move(cj.tabela), c_.pool);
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
    FontesPadrao fontes_extrato_, fontes_totais_;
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
