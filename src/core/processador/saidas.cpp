#include "core/processador/saidas.h"

#include "core/caminhos.h"
#include "core/processador/texto.h"

#include <xlsxwriter.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace arbenta::processador {

namespace {

// A temporary name beside the target; removed unless it was renamed into place.
class TemporarioAoLado {
public:
    explicit TemporarioAoLado(const std::filesystem::path& destino) : destino_(destino) {
        static std::atomic<unsigned> contador{0};
        const auto agora = std::chrono::steady_clock::now().time_since_epoch().count();
        caminho_ = destino.parent_path() /
                   caminho_utf8("." + nome_arquivo_utf8(destino) + "." + std::to_string(agora) + "_" +
                                std::to_string(contador++) + ".tmp");
    }
    ~TemporarioAoLado() {
        if (!confirmado_) {
            std::error_code ec;
            std::filesystem::remove(caminho_, ec);
        }
    }
    TemporarioAoLado(const TemporarioAoLado&) = delete;
    TemporarioAoLado& operator=(const TemporarioAoLado&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }

    void confirmar() {
        std::error_code ec;
        std::filesystem::rename(caminho_, destino_, ec);
        if (ec)
            throw ErroSaida("não foi possível gravar " + nome_arquivo_utf8(destino_) + " (" + ec.message() + ")");
        confirmado_ = true;
    }

private:
    std::filesystem::path destino_;
    std::filesystem::path caminho_;
    bool confirmado_ = false;
};

void verificar(lxw_error erro, const char* onde) {
    if (erro != LXW_NO_ERROR) throw ErroSaida(std::string(onde) + ": " + lxw_strerror(erro));
}

// The width of each column of the fixed-width table, in characters: its longest entry, the name
// included. Rows are walked in order, each row's cells together.
std::vector<size_t> larguras(const Tabela& t) {
    std::vector<size_t> w(t.colunas());
    for (size_t c = 0; c < t.colunas(); ++c) w[c] = texto::contar_caracteres(t.coluna(c).nome);
    for (size_t i = 0; i < t.linhas(); ++i) {
        for (size_t c = 0; c < t.colunas(); ++c) {
            const Celula v = t.celula(i, c);
            w[c] = std::max(w[c], v ? texto::contar_caracteres(*v) : size_t{3});
        }
    }
    return w;
}

void alinhar_direita(std::string& linha, std::string_view valor, size_t largura) {
    const size_t n = texto::contar_caracteres(valor);
    if (n < largura) linha.append(largura - n, ' ');
    linha.append(valor);
}

}  // namespace

void gravar_xlsx(const Tabela& tabela, const std::filesystem::path& caminho) {
    TemporarioAoLado tmp(caminho);
    const std::string nome = utf8_caminho(tmp.caminho());
    std::string pasta_tmp = utf8_caminho(caminho.parent_path());
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;
    opcoes.tmpdir = pasta_tmp.empty() ? nullptr : pasta_tmp.data();
    opcoes.use_zip64 = LXW_TRUE;
    lxw_workbook* livro = workbook_new_opt(nome.c_str(), &opcoes);
    if (!livro) throw ErroSaida("não foi possível criar o arquivo Excel");
    struct Fechar {
        lxw_workbook* l;
        bool fechado = false;
        ~Fechar() {
            if (!fechado) workbook_close(l);
        }
    } guarda{livro};

    lxw_worksheet* folha = workbook_add_worksheet(livro, "Fora BA");
    if (!folha) throw ErroSaida("não foi possível criar a planilha");
    auto coluna = [](size_t c) {
        if (c > LXW_COL_MAX - 1) throw ErroSaida("colunas demais para o Excel");
        return static_cast<lxw_col_t>(c);
    };
    for (size_t c = 0; c < tabela.colunas(); ++c)
        verificar(worksheet_write_string(folha, 0, coluna(c), tabela.coluna(c).nome.c_str(), nullptr), "cabeçalho");
    std::string celula;
    for (size_t i = 0; i < tabela.linhas(); ++i) {
        if (i + 1 > LXW_ROW_MAX - 1) throw ErroSaida("linhas demais para o Excel");
        const auto linha = static_cast<lxw_row_t>(i + 1);
        for (size_t c = 0; c < tabela.colunas(); ++c) {
            const Celula v = tabela.celula(i, c);
            if (!v || v->empty()) continue;
            if (tabela.coluna(c).numero) {
                verificar(worksheet_write_number(folha, linha, coluna(c), 0.0, nullptr), "linha");
                continue;
            }
            celula.assign(*v);
            verificar(worksheet_write_string(folha, linha, coluna(c), celula.c_str(), nullptr), "linha");
        }
    }
    guarda.fechado = true;
    verificar(workbook_close(livro), "gravação");
    tmp.confirmar();
}

void gravar_txt(const Tabela& tabela, const CabecalhoTxt& cab, const std::filesystem::path& caminho) {
    TemporarioAoLado tmp(caminho);
    std::ofstream out(tmp.caminho(), std::ios::binary | std::ios::trunc);
    if (!out) throw ErroSaida("não foi possível criar " + nome_arquivo_utf8(caminho));

    const std::string regua(100, '=');
    std::string bloco;
    for (const std::string& l : {regua, "RELATÓRIO FISCAL - " + cab.titulo_relatorio + " FORA DO ESTADO (BA)",
                                 "Empresa: " + cab.razao_social, "CNPJ: " + cab.nome_cnpj,
                                 "Período: " + cab.nome_comp, "Total de Notas: " + std::to_string(tabela.linhas()),
                                 "Valor Total: " + cab.total_formatado, regua, std::string()}) {
        bloco += l;
        bloco += "\r\n";
    }
    out.write(bloco.data(), static_cast<std::streamsize>(bloco.size()));

    const std::vector<size_t> w = larguras(tabela);
    std::string linha;
    for (size_t c = 0; c < tabela.colunas(); ++c) {
        if (c) linha += ' ';
        alinhar_direita(linha, tabela.coluna(c).nome, w[c]);
    }
    for (size_t i = 0; i < tabela.linhas(); ++i) {
        linha += "\r\n";
        for (size_t c = 0; c < tabela.colunas(); ++c) {
            if (c) linha += ' ';
            const Celula v = tabela.celula(i, c);
            alinhar_direita(linha, v ? *v : std::string_view("NaN"), w[c]);
        }
        if (linha.size() > (1u << 20)) {
            out.write(linha.data(), static_cast<std::streamsize>(linha.size()));
            linha.clear();
        }
    }
    out.write(linha.data(), static_cast<std::streamsize>(linha.size()));
    out.close();
    if (!out) throw ErroSaida("não foi possível gravar " + nome_arquivo_utf8(caminho));
    tmp.confirmar();
}

}  // namespace arbenta::processador
