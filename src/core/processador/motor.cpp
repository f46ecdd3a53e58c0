#include "core/processador/motor.h"

#include "core/caminhos.h"
#include "core/pdf/relatorio_fiscal.h"
#include "core/planilha_nfe.h"
#include "core/processador/duplicados.h"
#include "core/processador/planilha_csv.h"
#include "core/processador/saidas.h"
#include "core/processador/tabela.h"
#include "core/processador/texto.h"
#include "core/processador/valores.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace arbenta::processador {

namespace {

using Relogio = std::chrono::steady_clock;

// Adds the time of a block to one phase.
class Cronometro {
public:
    explicit Cronometro(double* destino) : destino_(destino), inicio_(Relogio::now()) {}
    ~Cronometro() {
        if (destino_) *destino_ += std::chrono::duration<double>(Relogio::now() - inicio_).count();
    }
    Cronometro(const Cronometro&) = delete;
    Cronometro& operator=(const Cronometro&) = delete;

private:
    double* destino_;
    Relogio::time_point inicio_;
};

double* fase(TemposFases* t, double TemposFases::*membro) { return t ? &(t->*membro) : nullptr; }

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

// The texts seen so far, for the repeated keys: open addressing over one flat table, no node
// per text (a spreadsheet may hold a million keys).
class ConjuntoDeTextos {
public:
    explicit ConjuntoDeTextos(size_t previstos) {
        size_t n = 16;
        while (n < previstos * 2) n *= 2;
        posicoes_.assign(n, VAZIA);
        textos_.reserve(previstos);
    }

    // True when the text was not there yet.
    bool inserir(std::string_view texto) {
        if (textos_.size() * 2 >= posicoes_.size()) crescer();
        const uint64_t h = espalhar(texto);
        for (size_t i = h & (posicoes_.size() - 1);; i = (i + 1) & (posicoes_.size() - 1)) {
            const uint32_t p = posicoes_[i];
            if (p == VAZIA) {
                posicoes_[i] = static_cast<uint32_t>(textos_.size());
                textos_.push_back({texto, h});
                return true;
            }
            if (textos_[p].hash == h && textos_[p].texto == texto) return false;
        }
    }

private:
    static constexpr uint32_t VAZIA = UINT32_MAX;
    struct Entrada {
        std::string_view texto;
        uint64_t hash;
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

    void crescer() {
        std::vector<uint32_t> novas(posicoes_.size() * 2, VAZIA);
        for (uint32_t p = 0; p < textos_.size(); ++p) {
            size_t i = textos_[p].hash & (novas.size() - 1);
            while (novas[i] != VAZIA) i = (i + 1) & (novas.size() - 1);
            novas[i] = p;
        }
        posicoes_ = std::move(novas);
    }

    std::vector<uint32_t> posicoes_;
    std::vector<Entrada> textos_;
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
        t.transformar(col_chave, [](std::string_view v, std::string& saida) {
            for (size_t ini = 0; ini <= v.size();) {
                const size_t ap = std::min(v.find('\'', ini), v.size());
                saida.append(v.substr(ini, ap - ini));
                ini = ap + 1;
            }
        });
    }
    ConjuntoDeTextos vistas(t.linhas());
    return t.filtrar([&](size_t i) {
        const Celula c = t.celula(i, col_chave);
        if (!c || c->empty() || *c == "N/A") return true;
        return vistas.inserir(*c);
    });
}

// The one way the engine asks for a PDF report.
void emitir_pdf(const Tabela& t, const ColunasPadrao& p, const std::string& titulo, const std::string& razao_social,
                const std::string& nome_cnpj, const std::string& nome_comp, const std::filesystem::path& caminho,
                InteracaoUsuario& ui) {
    // The notes are views into the table's texts, which outlive the report.
    std::vector<pdf::NotaRelatorio> notas;
    notas.reserve(t.linhas());
    for (size_t i = 0; i < t.linhas(); ++i) {
        notas.push_back({t.celula(i, p.numero), t.celula(i, p.data), t.celula(i, p.chave), t.celula(i, p.destinatario),
                         t.celula(i, p.emitente), t.celula(i, p.valor)});
    }
    pdf::gerar_relatorio_pdf(notas, titulo, razao_social, nome_cnpj, nome_comp, caminho,
                             [&ui](const std::string& linha) { ui.log(linha); });
}

std::string nome_ou_nenhuma(const std::vector<std::string>& nomes, const std::optional<size_t>& c) {
    return c ? nomes[*c] : std::string("nenhuma");
}

class Processamento {
public:
    Processamento(AbaProcessador& aba, InteracaoUsuario& ui, std::filesystem::path s, TemposFases* tempos)
        : aba_(aba), ui_(ui), s_(std::move(s)), tempos_(tempos) {}

    // Handles one spreadsheet; returns the number of rows read. Throws on a failure; `etapa`
    // then names the step under way.
    size_t processar(const std::filesystem::path& arquivo) {
        const Relogio::time_point inicio = Relogio::now();
        const double outras_antes = outras_fases();
        nome_arq_ = nome_arquivo_utf8(arquivo);
        ui_.log("\n📄 Processando: " + nome_arq_);

        etapa = "leitura da planilha";
        std::shared_ptr<const PlanilhaCsv> planilha;
        {
            Cronometro c(fase(tempos_, &TemposFases::leitura));
            planilha = std::make_shared<const PlanilhaCsv>(ler_csv_latin1(arquivo));
        }
        Tabela notas(planilha);

        etapa = "identificação da empresa";
        nome_cnpj_ = extrair_cnpj_nome_arquivo(nome_arq_).value_or("Geral");
        razao_social_ = aba_.buscar_razao_social(nome_cnpj_);
        nome_comp_ = mes_atual();
        nome_pasta_empresa_ = montar_nome_pasta_empresa(nome_cnpj_, razao_social_);

        etapa = "identificação das colunas";
        const auto& nomes = planilha->nomes();
        det_ = detectar_colunas(nomes);
        ui_.log("   🔍 Colunas identificadas: Valor='" + nome_ou_nenhuma(nomes, det_.valor) + "', Tipo='" +
                nome_ou_nenhuma(nomes, det_.tipo) + "', Situação='" + nome_ou_nenhuma(nomes, det_.situacao) + "'");

        std::optional<size_t> col_uf = notas.indice("UF Dest.");
        if (col_uf) {
            tipo_relatorio_ = "Emitente";
            titulo_relatorio_ = "VENDAS";
        } else if ((col_uf = notas.indice("UF Emit."))) {
            tipo_relatorio_ = "Destinatário";
            titulo_relatorio_ = "COMPRAS";
        }
        if (col_uf) {
            notas.transformar(*col_uf, [](std::string_view v, std::string& saida) {
                const std::string_view a = texto::aparar(v);
                for (size_t k = 0; k < a.size(); ++k) saida += texto::maiuscula(a[k], k ? a[k - 1] : '\0');
            });
            const size_t uf = *col_uf;
            Tabela extrato = notas.filtrar([&](size_t i) {
                const Celula v = notas.celula(i, uf);
                return !v || *v != "BA";
            });
            if (extrato.linhas() > 0) gerar_extrato(std::move(extrato));
        }

        if (aba_.gerar_total() && notas.linhas() > 0) {
            // Without an extract, the totals take the month of the spreadsheet's first dated note.
            if (!periodo_do_extrato_) {
                auto col = notas.indice("Data de Emissao");
                if (!col) col = notas.indice("Data_Emissao");
                if (col) {
                    if (auto mes = mes_da_primeira_data(notas, *col)) nome_comp_ = std::move(*mes);
                }
            }
            gerar_totais(notas);
        }

        if (tempos_) {
            const double total = std::chrono::duration<double>(Relogio::now() - inicio).count();
            tempos_->regras += total - (outras_fases() - outras_antes);
        }
        return planilha->linhas();
    }

    std::string etapa;

private:
    double outras_fases() const {
        return tempos_ ? tempos_->leitura + tempos_->xlsx + tempos_->txt + tempos_->pdf : 0.0;
    }

    void gerar_extrato(Tabela extrato) {
        etapa = "extrato fora do estado";
        const ColunasPadrao p =
            padronizar(extrato, det_, false, "   ⚠️ Coluna 'Valor' não encontrada em " + nome_arq_ + ".", ui_);
        extrato = chaves_unicas(std::move(extrato), p.chave);

        // The period: the month of the first note that has a date.
        if (auto mes = mes_da_primeira_data(extrato, p.data)) nome_comp_ = std::move(*mes);
        periodo_do_extrato_ = true;

        const std::filesystem::path pasta = s_ / PASTA_FORA_DO_ESTADO / caminho_utf8(nome_pasta_empresa_);
        std::filesystem::create_directories(pasta);
        extrato = ordenar_por_data(std::move(extrato));
        const std::string base = tipo_relatorio_ + "_" + nome_cnpj_ + "_Fora_BA_" + nome_comp_;

        {
            Cronometro c(fase(tempos_, &TemposFases::xlsx));
            try {
                gravar_xlsx(extrato, pasta / caminho_utf8(base + ".xlsx"));
                ui_.log("   ✅ Gerado Excel Fora BA: " + base + ".xlsx");
            } catch (const std::exception& e) {
                ui_.log(std::string("   ⚠️ Aviso ao gerar Excel: ") + e.what());
            }
        }

        if (aba_.gerar_txt()) {
            etapa = "relatório TXT";
            Cronometro c(fase(tempos_, &TemposFases::txt));
            double total = 0;
            for (size_t i = 0; i < extrato.linhas(); ++i) total += str_para_float(extrato.celula(i, p.valor));
            const std::string nome_txt = base + ".txt";
            gravar_txt(extrato, {titulo_relatorio_, razao_social_, nome_cnpj_, nome_comp_, formatar_moeda_br(total)},
                       pasta / caminho_utf8(nome_txt));
            ui_.log("   📄 Gerado TXT: " + nome_txt);
        }

        if (aba_.gerar_pdf()) {
            etapa = "relatório PDF";
            Cronometro c(fase(tempos_, &TemposFases::pdf));
            emitir_pdf(extrato, p, titulo_relatorio_ + " FORA DO ESTADO (BA)", razao_social_, nome_cnpj_, nome_comp_,
                       pasta / caminho_utf8(base + ".pdf"), ui_);
        }
    }

    void gerar_totais(const Tabela& notas) {
        etapa = "relatórios totais";
        Tabela t = notas;
        const ColunasPadrao p = padronizar(t, det_, true, "   ⚠️ Criando coluna 'Valor' com valores padrão", ui_);
        t = chaves_unicas(std::move(t), p.chave);

        // One pass puts every row in its set; the four sets are then taken in the table's order.
        enum Classe : uint8_t { VENDA, DEV_COMPRA, DEV_VENDA, CANCELADA };
        std::vector<uint8_t> classe(t.linhas(), VENDA);
        if (!det_.situacao) ui_.log("⚠️ Coluna de Situação não encontrada em " + nome_arq_ + ".");
        if (!det_.tipo) ui_.log("⚠️ Coluna de Tipo de Operação não encontrada em " + nome_arq_ + ".");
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
            const Celula k = t.celula(i, p.chave);
            const bool propria = k && k->size() >= 20 && k->substr(6, 14) == nome_cnpj_;
            classe[i] = propria ? DEV_VENDA : DEV_COMPRA;
        }
        auto conjunto = [&](Classe c) { return t.filtrar([&](size_t i) { return classe[i] == c; }); };
        Tabela vendas = conjunto(VENDA);
        Tabela dev_compras = conjunto(DEV_COMPRA);
        Tabela dev_vendas = conjunto(DEV_VENDA);
        Tabela canceladas = conjunto(CANCELADA);
        if (det_.tipo && dev_vendas.linhas() + dev_compras.linhas() > 0) {
            ui_.log("   📊 Classificação das notas:");
            ui_.log("      - Vendas (Saídas): " + std::to_string(vendas.linhas()) + " notas");
            ui_.log("      - Devoluções de Vendas: " + std::to_string(dev_vendas.linhas()) + " notas");
            ui_.log("      - Devoluções de Compras: " + std::to_string(dev_compras.linhas()) + " notas");
            ui_.log("      - Canceladas: " + std::to_string(canceladas.linhas()) + " notas");
        }

        struct Conjunto {
            Tabela* tabela;
            const char* titulo;
            const char* sufixo;
        };
        const Conjunto conjuntos[] = {
            {&vendas, "VENDAS (SAÍDAS)", "_Vendas_Saidas.pdf"},
            {&dev_compras, "DEVOLUÇÕES DE COMPRAS (ENTRADAS)", "_Devolucoes_Compras.pdf"},
            {&dev_vendas, "DEVOLUÇÕES DE VENDAS (ENTRADAS)", "_Devolucoes_Vendas.pdf"},
            {&canceladas, "NOTAS CANCELADAS", "_Canceladas.pdf"},
        };
        for (const auto& c : conjuntos) *c.tabela = ordenar_por_data(std::move(*c.tabela));

        const std::filesystem::path pasta = s_ / PASTA_TOTAIS / caminho_utf8(nome_pasta_empresa_);
        std::filesystem::create_directories(pasta);
        Cronometro c(fase(tempos_, &TemposFases::pdf));
        for (const auto& cj : conjuntos) {
            if (cj.tabela->linhas() == 0) continue;
            emitir_pdf(*cj.tabela, p, cj.titulo, razao_social_, nome_cnpj_, nome_comp_,
                       pasta / caminho_utf8("SEFAZ_" + nome_cnpj_ + "_" + nome_comp_ + cj.sufixo), ui_);
        }
    }

    AbaProcessador& aba_;
    InteracaoUsuario& ui_;
    std::filesystem::path s_;
    TemposFases* tempos_;
    std::string nome_arq_, nome_cnpj_, razao_social_, nome_comp_, nome_pasta_empresa_;
    std::string tipo_relatorio_, titulo_relatorio_;
    ColunasDetectadas det_;
    bool periodo_do_extrato_ = false;
};

// Which spreadsheets a run handles, after the duplicate removal; empty when the run ends here.
std::vector<std::filesystem::path> escolher_planilhas(const SelecaoProcessador& sel, const ResultadoLimpeza& limpeza,
                                                      AbaProcessador& aba, InteracaoUsuario& ui) {
    if (sel.modo != "arquivo") {
        if (limpeza.mantidos.empty()) ui.log("\n⚠️ Nenhum arquivo para processar.");
        return limpeza.mantidos;
    }
    if (std::filesystem::exists(sel.arquivo)) return {sel.arquivo};
    ui.log("❌ Arquivo original removido por ser duplicado.");
    const auto nome = ler_nome_planilha_nfe(nome_arquivo_utf8(sel.arquivo));
    if (!nome) return {};
    for (const auto& m : limpeza.mantidos) {
        const auto outro = ler_nome_planilha_nfe(nome_arquivo_utf8(m));
        if (outro && outro->chave_grupo() == nome->chave_grupo()) {
            aba.definir_arquivo_selecionado(m);
            ui.log("✅ Usando mais recente: " + nome_arquivo_utf8(m));
            return {m};
        }
    }
    return {};
}

}  // namespace

void logic(AbaProcessador& aba, InteracaoUsuario& ui, TemposFases* tempos) {
    try {
        const SelecaoProcessador sel = aba.ler_selecao();
        const std::string regua(50, '=');
        ui.log(regua);
        ui.log("INICIANDO LIMPEZA DE DUPLICADOS...");
        ui.log(regua);
        const ResultadoLimpeza limpeza = limpar_duplicados(sel.pasta);
        if (limpeza.removidos.empty() && limpeza.nao_movidos.empty())
            ui.log("\n✅ Nenhum duplicado encontrado.");
        if (!limpeza.removidos.empty())
            ui.log("\n✅ " + std::to_string(limpeza.removidos.size()) + " duplicado(s) removido(s).");
        for (const std::string& nome : limpeza.nao_movidos)
            ui.log("⚠️ Não foi possível mover o duplicado " + nome + " para \"" + PASTA_DUPLICADOS +
                   "\"; ele não será processado.");

        const std::vector<std::filesystem::path> planilhas = escolher_planilhas(sel, limpeza, aba, ui);
        if (planilhas.empty()) return;

        std::filesystem::create_directories(sel.pasta / PASTA_FORA_DO_ESTADO);
        if (aba.gerar_total()) std::filesystem::create_directories(sel.pasta / PASTA_TOTAIS);
        size_t arquivos_gerados = 0, notas_totais = 0, erros = 0;

        for (const auto& arquivo : planilhas) {
            Processamento proc(aba, ui, sel.pasta, tempos);
            try {
                notas_totais += proc.processar(arquivo);
                ++arquivos_gerados;
            } catch (const std::exception& e) {
                ++erros;
                ui.log("   ❌ Erro em " + nome_arquivo_utf8(arquivo) + ": " + e.what());
                ui.log("   Detalhes: falha na etapa \"" + proc.etapa + "\" de " + nome_arquivo_utf8(arquivo));
            }
        }

        ui.log("\n✅ Resumo: " + std::to_string(arquivos_gerados) + " empresas processadas, " +
               std::to_string(notas_totais) + " notas fiscais.");
        if (arquivos_gerados > 0) aba.habilitar_resultados();
        ui.mostrar_caixa(TipoCaixa::Info, "Concluído",
                         "Processamento Finalizado!\n\nArquivos Base Gerados: " + std::to_string(arquivos_gerados) +
                             "\nErros Encontrados: " + std::to_string(erros));
    } catch (const std::exception& e) {
        ui.mostrar_caixa(TipoCaixa::Erro, "Erro Fatal", e.what());
    } catch (...) {
        ui.mostrar_caixa(TipoCaixa::Erro, "Erro Fatal", "erro desconhecido");
    }
}

std::string buscar_razao_social_por_cnpj(const ListaEmpresas& lista_empresas, const std::string& cnpj_buscado) {
    const std::string alvo = somente_digitos(cnpj_buscado);
    if (alvo.empty()) return NAO_CADASTRADA;
    for (const Empresa& e : lista_empresas) {
        if (!e.is_object() || !e.contains("cnpj")) continue;
        if (somente_digitos(campo(e, "cnpj")) != alvo) continue;
        if (!e.contains("nome")) return NAO_CADASTRADA;
        return campo(e, "nome");
    }
    return NAO_CADASTRADA;
}

std::optional<std::string> extrair_cnpj_nome_arquivo(std::string_view nome) {
    size_t corrida = 0;
    for (size_t i = 0; i < nome.size(); ++i) {
        corrida = nome[i] >= '0' && nome[i] <= '9' ? corrida + 1 : 0;
        if (corrida == 14) return std::string(nome.substr(i - 13, 14));
    }
    return std::nullopt;
}

std::string montar_nome_pasta_empresa(const std::string& nome_cnpj, const std::string& razao_social) {
    std::string limpo;
    for (char c : razao_social) {
        if (std::string_view("\\/*?:\"<>|").find(c) != std::string_view::npos) continue;
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
        limpo += c;
    }
    std::string_view nome = texto::aparar(limpo);
    if (nome.empty()) nome = "EMPRESA NAO IDENTIFICADA";
    return nome_cnpj + " - " + std::string(nome);
}

ColunasDetectadas detectar_colunas(const std::vector<std::string>& nomes) {
    ColunasDetectadas d;
    auto primeira = [&](auto teste) -> std::optional<size_t> {
        for (size_t c = 0; c < nomes.size(); ++c) {
            if (teste(texto::minusculas(nomes[c]))) return c;
        }
        return std::nullopt;
    };
    auto tem = [](const std::string& s, const char* agulha) { return s.find(agulha) != std::string::npos; };
    d.valor = primeira([&](const std::string& n) {
        return ((tem(n, "valor") || tem(n, "vl")) && !tem(n, "total")) || tem(n, "vltot");
    });
    if (!d.valor)
        d.valor = primeira([&](const std::string& n) { return tem(n, "valor") || tem(n, "vl") || tem(n, "total"); });
    d.tipo = primeira([&](const std::string& n) { return tem(n, "tipo") && tem(n, "opera"); });
    d.situacao = primeira([&](const std::string& n) { return tem(n, "situa") || tem(n, "status"); });
    d.chave = primeira([&](const std::string& n) { return tem(n, "chave") && (tem(n, "acesso") || tem(n, "nfe")); });
    return d;
}

}  // namespace arbenta::processador
