/*
 * Produces the sample workbook for the company register and imports a filled one into the list.
 * The template is built in memory by gerar_modelo and then put at the destination in one write. An
 * import reads the first sheet, locates the header, turns the rows below into records and merges
 * them into the list by exact name, then sorts and saves. Everything that raises
 * ErroPlanilhaCadastro happens before the list is touched. CABECALHO drives both directions, so a
 * template that has been filled in can be read back.
 */
#include "core/cadastro/planilha_cadastro.h"

#include "core/cadastro/regras.h"
#include "core/texto.h"
#include "core/caminhos.h"
#include "core/loja.h"
#include "core/xlsx/escritor_xlsx.h"
#include "core/xlsx/xlsx_leitor.h"

#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace arbenta::cadastro {

namespace {

// The order here must match enum Coluna and the columns of EXEMPLO, because the same index is used
// for all of them.
const std::array<const char*, 5> CABECALHO = {"Nome", "CNPJ", "IE", "Usuario", "Senha"};
const std::array<const char*, 5> EXEMPLO = {"Ex. Ltda", "12345678000100", "123", "login", "senha"};


std::string ler_bytes(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw ErroPlanilhaCadastro("Não foi possível ler o modelo gerado.");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ErroPlanilhaCadastro("Não foi possível ler o modelo gerado.");
    return bytes;
}

// The workbook is first written in a fresh temporary folder and then copied over the chosen
// file in one step, so that a failure never leaves half a file where the user asked for one.
std::string gerar_modelo() {
    // The folder and the workbook in it are deleted when pasta goes out of scope, so the bytes
    // have to be read before this function returns.
    QTemporaryDir pasta;
    if (!pasta.isValid()) throw ErroPlanilhaCadastro("Não foi possível criar uma pasta temporária: " + pasta.errorString().toStdString());
    const std::filesystem::path temporario = caminho_utf8(pasta.path().toStdString()) / "modelo.xlsx";
    try {
        // The writer is told the total text size up front, in UTF-8 bytes: 22 for the header plus
        // 35 for the sample row, 57 in all.
        std::uint64_t bytes_texto = 0;
        for (const auto* linha : {&CABECALHO, &EXEMPLO})
            for (const char* texto : *linha) bytes_texto += std::strlen(texto);
        xlsx::EscritorXlsx livro(temporario, NOME_ABA_MODELO, 2, CABECALHO.size(), bytes_texto);
        for (const auto* linha : {&CABECALHO, &EXEMPLO}) {
            livro.nova_linha();
            for (std::uint32_t c = 0; c < linha->size(); ++c) livro.texto(c, (*linha)[c]);
        }
        // The workbook is confirmed, and livro destroyed at the end of this block, before the file
        // is read back.
        livro.confirmar();
    } catch (const ErroArquivo& e) {
        throw ErroPlanilhaCadastro(std::string("Falha ao gerar o modelo: ") + e.what());
    }
    return ler_bytes(temporario);
}

enum Coluna { NOME, CNPJ, IE, USUARIO, SENHA };

struct Cabecalho {
    std::size_t linha = 0;                              // index into the sheet's rows
    // An empty optional means that the header has no such title; column 0 is a valid position.
    std::array<std::optional<int>, 5> colunas;          // column of each of CABECALHO
};

// A cell holding only blanks counts as empty, so a row that merely looks blank is not taken for
// the header.
bool linha_vazia(const xlsx::LinhaPlanilha& linha) {
    for (const xlsx::Celula* c : linha.celulas)
        if (!aparar(c->texto).empty()) return false;
    return true;
}

bool textos_vazios(const std::vector<std::string>& textos) {
    for (const auto& t : textos)
        if (!aparar(t).empty()) return false;
    return true;
}

// Finds the header row and maps each known title to its column. " CNPJ " matches after trimming
// and lower-casing, while unknown titles are passed over. A header with only "Nome" fails with
// "Usuario, Senha" listed, so the user sees every missing column at once.
Cabecalho localizar_cabecalho(const std::vector<xlsx::LinhaPlanilha>& linhas) {
    Cabecalho cab;
    while (cab.linha < linhas.size() && linha_vazia(linhas[cab.linha])) ++cab.linha;
    if (cab.linha == linhas.size()) throw ErroPlanilhaCadastro("A planilha está vazia.");
    for (const xlsx::Celula* c : linhas[cab.linha].celulas) {
        const std::string titulo = minusculas(aparar(c->texto));
        // A column already set is kept, which is how the first of two equal titles wins.
        for (std::size_t k = 0; k < CABECALHO.size(); ++k)
            if (!cab.colunas[k] && titulo == minusculas(CABECALHO[k])) cab.colunas[k] = c->coluna;
    }
    std::string faltando;
    for (const Coluna k : {NOME, USUARIO, SENHA}) {
        if (cab.colunas[k]) continue;
        if (!faltando.empty()) faltando += ", ";
        faltando += CABECALHO[k];
    }
    if (!faltando.empty())
        throw ErroPlanilhaCadastro("A planilha não tem as colunas obrigatórias: " + faltando + ".");
    return cab;
}

// An absent optional column reads as empty text, so records are built the same way with or without
// CNPJ and IE.
std::string valor(const xlsx::LinhaPlanilha& linha, const std::optional<int>& coluna) {
    return coluna ? linha.texto(*coluna) : std::string();
}

}  // namespace

void escrever_modelo(const std::filesystem::path& destino) {
    const std::string bytes = gerar_modelo();
    try {
        loja::gravar_atomico(destino, bytes);
    } catch (const loja::ErroLoja& e) {
        std::string texto = e.what();
        // Capitalises the first letter because the message is shown alone. Only ASCII a to z is
        // changed; an accented letter takes several UTF-8 bytes and is left as it is.
        if (!texto.empty() && texto[0] >= 'a' && texto[0] <= 'z') texto[0] = static_cast<char>(texto[0] - 'a' + 'A');
        throw ErroPlanilhaCadastro(texto);
    }
}

ResultadoImportacao importar_planilha(ListaEmpresas& lista, const std::filesystem::path& arquivo,
                                      const std::function<bool(std::size_t existentes)>& confirmar_atualizacao,
                                      const std::function<bool()>& salvar) {
    xlsx::Planilha planilha;
    try {
        planilha = xlsx::ler_primeira_planilha(arquivo);
    } catch (const xlsx::ErroXlsx& e) {
        throw ErroPlanilhaCadastro(e.what());
    }
    // Rows are read sparsely: a cell far to the right costs one entry, not a row of empty ones.
    const std::vector<xlsx::LinhaPlanilha> linhas = planilha.como_linhas();
    const Cabecalho cab = localizar_cabecalho(linhas);

    ResultadoImportacao r;
    std::vector<Empresa> validas;
    for (std::size_t l = cab.linha + 1; l < linhas.size(); ++l) {
        const CamposEmpresa campos{valor(linhas[l], cab.colunas[NOME]), valor(linhas[l], cab.colunas[CNPJ]),
                                   valor(linhas[l], cab.colunas[IE]), valor(linhas[l], cab.colunas[USUARIO]),
                                   valor(linhas[l], cab.colunas[SENHA])};
        // A rejected row is counted as ignored only if some field has text. Text found solely in
        // columns outside the five does not count.
        if (auto e = montar_empresa(campos)) {
            validas.push_back(std::move(*e));
        } else if (!textos_vazios({campos.nome, campos.cnpj, campos.ie, campos.usuario, campos.senha})) {
            ++r.ignoradas;
        }
    }

    // The first record of each name, as localizar_por_nome finds it, without a scan per row.
    std::unordered_map<std::string, std::size_t> posicao;
    // emplace does not overwrite an existing key, so with duplicate names in the list the lowest
    // index stays.
    for (std::size_t i = 0; i < lista.size(); ++i) posicao.emplace(campo(lista[i], "nome"), i);

    // A set, so that two rows for the same registered company count as one in the question. It is
    // filled before the merge and keeps telling old names from those the import itself adds.
    std::set<std::string> existentes;
    for (const Empresa& e : validas)
        if (posicao.count(campo(e, "nome")) != 0) existentes.insert(campo(e, "nome"));
    // With no registered name among the rows the question is skipped.
    const bool atualizar = existentes.empty() || confirmar_atualizacao(existentes.size());

    for (Empresa& e : validas) {
        // The name is copied first because e is moved from below.
        const std::string nome = campo(e, "nome");
        const auto i = posicao.find(nome);
        if (i == posicao.end()) {
            // The size before push_back is the index the new record will get.
            posicao.emplace(nome, lista.size());
            lista.push_back(std::move(e));
            // Example with A registered, rows A, B, B and the update refused: A is ignored, the
            // first B is added and the second B replaces it, giving 1 added, 1 updated and 1
            // ignored. The refusal covers only names that were in the list beforehand.
            ++r.adicionadas;
        } else if (existentes.count(nome) != 0 && !atualizar) {
            ++r.ignoradas;
        } else {
            lista[i->second] = std::move(e);
            ++r.atualizadas;
        }
    }
    if (r.adicionadas + r.atualizadas == 0) return r;
    // Sorting must wait until the merge is over, since it moves records and would make the indexes
    // in posicao stale.
    ordenar_empresas(lista);
    r.gravou = salvar();
    return r;
}

std::string pergunta_atualizar_importacao(std::size_t existentes) {
    if (existentes == 1) return "1 empresa da planilha já está cadastrada. Deseja atualizá-la?";
    return std::to_string(existentes) + " empresas da planilha já estão cadastradas. Deseja atualizá-las?";
}

std::string resumo_importacao(const ResultadoImportacao& r) {
    return "Empresas adicionadas: " + std::to_string(r.adicionadas) + "\nEmpresas atualizadas: " +
           std::to_string(r.atualizadas) + "\nLinhas ignoradas: " + std::to_string(r.ignoradas);
}

}  // namespace arbenta::cadastro
