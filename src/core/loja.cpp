#include "core/loja.h"

#include "core/arquivo_atomico.h"
#include "core/caminhos.h"
#include "core/fernet.h"
#include "core/json_limitado.h"
#include "core/tarefas.h"
#include "core/tempo_arquivo.h"
#include "core/tempo_local.h"


#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

namespace arbenta::loja {

namespace fs = std::filesystem;

std::string ler_bytes(const fs::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(arquivo));
    // Straight into a buffer of the file's size (a store of many companies is megabytes); a file
    // that grows meanwhile is read to its end all the same.
    std::string bytes;
    f.seekg(0, std::ios::end);
    const std::streamoff tamanho = f.tellg();
    f.seekg(0, std::ios::beg);
    if (tamanho > 0) {
        bytes.resize(static_cast<std::size_t>(tamanho));
        f.read(bytes.data(), tamanho);
        bytes.resize(static_cast<std::size_t>(f.gcount()));
    }
    if (f.bad()) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(arquivo));
    f.clear();
    std::ostringstream resto;
    resto << f.rdbuf();
    if (f.bad()) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(arquivo));
    bytes += resto.str();
    return bytes;
}

// Turns each way of not opening (wrong key, damaged token, bad JSON, excess nesting) into false,
// so gravar_empresas can use it as a plain test before overwriting.
bool abre_como_lista(const std::string& bytes, const std::string& chave) {
    try {
        return abrir_token(bytes, chave).is_array();
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// True when a value nests arrays and objects deeper than limite (the value itself is level 1).
// Walks with its own stack: a deep value cannot overflow the call stack.
bool aninhado_demais(const nlohmann::ordered_json& valor, int limite) {
    std::vector<std::pair<const nlohmann::ordered_json*, int>> pendentes{{&valor, 1}};
    while (!pendentes.empty()) {
        // Copied out, not bound by reference, because pop_back destroys the entry and the
        // emplace_back below may move the vector's storage.
        const auto [v, nivel] = pendentes.back();
        pendentes.pop_back();
        if (!v->is_structured()) continue;
        if (nivel > limite) return true;
        for (const auto& filho : *v) {
            // Scalars add no level, so they are never queued; an empty array or object does count
            // as one.
            if (filho.is_structured()) pendentes.emplace_back(&filho, nivel + 1);
        }
    }
    return false;
}

// The text stands alone in analisar_json and follows "o registro N da lista é um" in serializar,
// so it has to read well in both places.
std::string texto_aninhado_demais() {
    return "JSON aninhado demais (mais de " + std::to_string(PROFUNDIDADE_MAXIMA_JSON) + " níveis)";
}

// What one pass over the bytes finds, counting brackets outside strings: whether arrays and
// objects nest deeper than the limit (the pass then stops) and, when the text is one array, where
// it may be cut between its elements. For JSON text that is exactly its structure; for broken
// text it may say more or less, and the parse then finds the fault.
struct Estrutura {
    bool fundo_demais = false;
    bool lista = false;                // blanks, '[', the elements, ']', blanks
    std::size_t abre = 0, fecha = 0;   // the list's brackets
    std::vector<std::size_t> cortes;   // commas between its elements, about `parte` bytes apart
};

bool branco_json(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

Estrutura examinar(std::string_view texto, int limite, std::size_t parte) {
    Estrutura e;
    std::size_t i = 0;
    while (i < texto.size() && branco_json(texto[i])) ++i;
    e.lista = i < texto.size() && texto[i] == '[';
    e.abre = i;
    int nivel = 0;
    bool em_texto = false;
    bool fechada = false;  // the list's closing bracket is behind
    std::size_t ultimo_corte = i;
    for (; i < texto.size(); ++i) {
        const char c = texto[i];
        if (em_texto) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                em_texto = false;
            continue;
        }
        if (fechada && !branco_json(c)) e.lista = false;
        if (c == '"') {
            em_texto = true;
        } else if (c == '[' || c == '{') {
            if (++nivel > limite) {
                e.fundo_demais = true;
                return e;
            }
        } else if (c == ']' || c == '}') {
            if (--nivel == 0 && !fechada) {
                fechada = true;
                e.fecha = i;
            }
        } else if (c == ',' && nivel == 1 && i - ultimo_corte >= parte) {
            e.cortes.push_back(i);
            ultimo_corte = i;
        }
    }
    e.lista = e.lista && fechada && !em_texto;
    return e;
}

// A large list parsed in pieces of whole elements side by side, each piece in brackets of its
// own; nothing when a piece does not parse (the whole text then tells its fault).
std::optional<nlohmann::ordered_json> analisar_em_partes(std::string_view texto, const Estrutura& e, PoolTarefas* pool) {
    using json = nlohmann::ordered_json;
    std::vector<std::size_t> limites{e.abre};
    limites.insert(limites.end(), e.cortes.begin(), e.cortes.end());
    limites.push_back(e.fecha);
    std::vector<json> partes(limites.size() - 1);
    std::vector<char> falhou(partes.size(), 0);
    {
        std::unique_ptr<PoolTarefas> proprio;
        if (!pool) {
            proprio = std::make_unique<PoolTarefas>(
                static_cast<unsigned>(std::min<std::size_t>(partes.size(), PoolTarefas::threads_padrao())));
            pool = proprio.get();
        }
        GrupoTarefas grupo(pool);
        for (std::size_t k = 0; k < partes.size(); ++k) {
            grupo.enviar([&, k] {
                std::string peca = "[";
                peca.append(texto.substr(limites[k] + 1, limites[k + 1] - limites[k] - 1));
                peca += ']';
                try {
                    partes[k] = analisar_json_limitado(peca, LimitesJson{PROFUNDIDADE_MAXIMA_JSON});
                } catch (const ErroJsonLimitado&) {
                    falhou[k] = 1;
                }
            });
        }
        grupo.esperar();
    }
    if (std::find(falhou.begin(), falhou.end(), 1) != falhou.end()) return std::nullopt;
    json lista = json::array();
    std::size_t total = 0;
    for (const json& p : partes) total += p.size();
    lista.get_ref<json::array_t&>().reserve(total);
    for (json& p : partes) {
        for (json& elemento : p) lista.push_back(std::move(elemento));
    }
    return lista;
}

// Below this a list is parsed in one piece.
constexpr std::size_t kParteJson = std::size_t{256} << 10;

}  // namespace

std::string serializar(const ListaEmpresas& lista) {
    if (lista.empty()) return "[]";
    // Each record is written on its own and indented one level, as the array's dump would: the
    // list is never copied into one JSON value.
    std::string texto = "[\n";
    for (std::size_t i = 0; i < lista.size(); ++i) {
        // The list itself takes level 1, which leaves 31 of the 32 levels to a record. A record
        // with 32 nested containers would make 33 with the list, and analisar_json would refuse
        // the saved text.
        if (aninhado_demais(lista[i], PROFUNDIDADE_MAXIMA_JSON - 1)) {
            throw ErroLoja("o registro " + std::to_string(i + 1) + " da lista é um " + texto_aninhado_demais());
        }
        // With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default handler
        // would throw and one bad field would block the whole save.
        const std::string registro = lista[i].dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        texto += "    ";
        for (const char c : registro) {
            texto += c;
            // Strings are escaped in JSON text: every line break is one of the layout's.
            if (c == '\n') texto += "    ";
        }
        texto += i + 1 < lista.size() ? ",\n" : "\n";
    }
    texto += ']';
    return texto;
}

nlohmann::ordered_json analisar_json(const std::string& texto, PoolTarefas* pool) {
    // One pass over the text finds where a large list may be cut between its records, for its
    // pieces to be parsed side by side; anything else (a text nested too deep, broken, or small)
    // is parsed whole, and the parse says what fails first.
    const std::size_t parte = std::max(kParteJson, texto.size() / (2 * std::size_t{PoolTarefas::threads_padrao()}) + 1);
    const Estrutura estrutura = examinar(texto, PROFUNDIDADE_MAXIMA_JSON, parte);
    if (!estrutura.fundo_demais && estrutura.lista && !estrutura.cortes.empty()) {
        if (auto lista = analisar_em_partes(texto, estrutura, pool)) return std::move(*lista);
    }
    try {
        return analisar_json_limitado(texto, LimitesJson{PROFUNDIDADE_MAXIMA_JSON});
    } catch (const ErroJsonLimitado& e) {
        throw ErroLoja(e.what());
    }
}

// The argument must be an array. An object would be accepted too, with its member values taken as
// records, which is why ler_loja tests is_array first.
ListaEmpresas mover_para_lista(nlohmann::ordered_json&& array) {
    ListaEmpresas lista;
    lista.reserve(array.size());
    for (auto& e : array) lista.push_back(std::move(e));
    return lista;
}

nlohmann::ordered_json abrir_token(const std::string& bytes_token, const std::string& chave) {
    return analisar_json(fernet::descriptografar(chave, bytes_token));
}

bool arquivo_e_loja_valida(const fs::path& arquivo, const std::string& chave) {
    try {
        return abre_como_lista(ler_bytes(arquivo), chave);
    } catch (const std::exception&) {
        return false;
    }
}

CargaLoja ler_loja(const fs::path& arquivo, const std::string& chave) {
    CargaLoja carga;
    std::error_code ec;
    if (!fs::exists(arquivo, ec)) return carga;
    // An empty file counts as missing (a previous installation is offered): no warning.
    const bool vazio = fs::is_regular_file(arquivo, ec) && fs::file_size(arquivo, ec) == 0 && !ec;
    try {
        // The token's bytes go once decrypted, the text once parsed: a store of many companies
        // never stands three times in memory.
        nlohmann::ordered_json valor;
        {
            // One set of workers for the decryption and the parse of a large store.
            std::unique_ptr<PoolTarefas> pool;
            std::error_code ec_tamanho;
            if (fs::file_size(arquivo, ec_tamanho) > (std::uintmax_t{4} << 20) && !ec_tamanho)
                pool = std::make_unique<PoolTarefas>(PoolTarefas::threads_padrao());
            const std::string texto = fernet::descriptografar(chave, ler_bytes(arquivo), pool.get());
            valor = analisar_json(texto, pool.get());
        }
        if (!valor.is_array()) {
            carga.ilegivel = true;
            carga.motivo = valor.is_object() ? "o conteúdo é um objeto JSON, não uma lista de empresas"
                                             : "o conteúdo não é uma lista de empresas";
            return carga;
        }
        carga.lista = mover_para_lista(std::move(valor));
        std::cout << "✓ Empresas carregadas com segurança: " << carga.lista.size() << std::endl;
    } catch (const fernet::ErroFernet& e) {
        std::cout << "Erro ao carregar empresas criptografadas: " << e.what() << std::endl;
        carga.ilegivel = !vazio;
        carga.motivo = std::string("o arquivo não abre com a chave do cadastro ([store] key em Config/arbenta.ini): ") +
                       e.what();
    } catch (const std::exception& e) {
        std::cout << "Erro ao carregar empresas criptografadas: " << e.what() << std::endl;
        carga.ilegivel = !vazio;
        carga.motivo = e.what();
    }
    if (carga.ilegivel) carga.lista.clear();
    return carga;
}

ListaEmpresas carregar_empresas(const fs::path& arquivo, const std::string& chave) {
    return ler_loja(arquivo, chave).lista;
}

std::string texto_aviso_loja_ilegivel(const fs::path& arquivo, const fs::path& pasta_backups, const std::string& motivo) {
    return "O arquivo de empresas não pôde ser lido:\n" + caminho_exibido(arquivo) + "\n\nMotivo: " + motivo +
           ".\n\nO cadastro foi aberto vazio e o arquivo não foi alterado. Ao salvar o cadastro, uma cópia do "
           "arquivo ilegível será guardada em:\n" +
           caminho_exibido(pasta_backups) + "\ncom o nome \"empresas_ilegivel_<data>_<hora>.enc\".";
}

namespace {

// One-step write, on the disk before it takes the name. Throws ErroLoja with the writer's text,
// which names the file and says why.
void gravar_no_disco(const fs::path& arquivo, const std::string& bytes, OpcoesGravacao opcoes) {
    opcoes.sincronizar = true;
    try {
        escrever_arquivo_atomico(arquivo, bytes, opcoes);
    } catch (const ErroGravacao& e) {
        throw ErroLoja(e.what());
    }
}

}  // namespace

void gravar_atomico(const fs::path& arquivo, const std::string& bytes) {
    OpcoesGravacao opcoes;
    opcoes.permissoes_do_destino = true;
    gravar_no_disco(arquivo, bytes, opcoes);
}

void gravar_empresas(const fs::path& arquivo, const std::string& chave, const ListaEmpresas& lista,
                     const fs::path& pasta_backups) {
    // Encrypted before the disk is touched: a record nested too deep throws here, with the store
    // and the backup folder unchanged.
    const std::string token = fernet::criptografar(chave, serializar(lista));

    // A store that does not open under the key is kept once, outside the rotation, before the
    // first write replaces it.
    // (Only a regular file: file_size of anything else fails and answers -1, not 0.)
    std::error_code ec;
    if (fs::is_regular_file(arquivo, ec) && fs::file_size(arquivo, ec) > 0 && !ec) {
        // The same bytes are tested and copied, so the copy holds exactly what failed to open.
        const std::string atual = ler_bytes(arquivo);
        if (!abre_como_lista(atual, chave)) {
            fs::create_directories(pasta_backups, ec);
            const fs::path copia = pasta_backups / ("empresas_ilegivel_" + carimbo_agora() + ".enc");
            // If this write throws, the store is not replaced, because that comes last.
            if (!fs::exists(copia, ec)) gravar_atomico(copia, atual);
        }
    }
    gravar_atomico(arquivo, token);
}

void gravar_copia(const fs::path& arquivo, const std::string& bytes, fs::file_time_type tempo) {
    OpcoesGravacao opcoes;
    opcoes.tempo = tempo;
    gravar_no_disco(arquivo, bytes, opcoes);
}

void copiar_arquivo(const fs::path& origem, const fs::path& destino, bool manter_tempo) {
    std::error_code ec;
    OpcoesGravacao opcoes;
    opcoes.tempo = manter_tempo ? tempo_modificacao(origem, ec) : fs::file_time_type::clock::now();
    opcoes.sincronizar = true;
    if (ec) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(origem) + ": " + ec.message());
    std::ifstream entrada(origem, std::ios::binary);
    if (!entrada) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(origem));
    try {
        escrever_arquivo_atomico(destino, [&](std::ostream& saida) {
            char bloco[64 * 1024];
            while (entrada.read(bloco, sizeof bloco) || entrada.gcount() > 0) saida.write(bloco, entrada.gcount());
            if (entrada.bad()) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(origem));
        }, opcoes);
    } catch (const ErroGravacao& e) {
        throw ErroLoja("não foi possível copiar " + nome_arquivo_utf8(origem) + ": " + e.what());
    }
}

// Fixed-width fields from year down to second make the order of names the order of time, which the
// backup rotation relies on.
std::string carimbo_agora() { return formatar_hora_local("%Y%m%d_%H%M%S"); }

std::optional<fs::path> criar_backup_automatico(const fs::path& arquivo_loja, const fs::path& pasta_backups) {
    std::error_code ec;
    if (!fs::exists(arquivo_loja, ec)) return std::nullopt;
    try {
        fs::create_directories(pasta_backups);
        const fs::path destino = pasta_backups / ("empresas_backup_" + carimbo_agora() + ".json");
        copiar_arquivo(arquivo_loja, destino, true);

        std::vector<std::string> nomes;
        for (const auto& entrada : fs::directory_iterator(pasta_backups)) {
            const std::string nome = nome_arquivo_utf8(entrada.path());
            // 21 is the 16 characters of the prefix plus the 5 of ".json"; tested first, it keeps
            // the subtraction below from wrapping on short names. Copies named
            // "empresas_ilegivel_" do not match and so outlive the rotation.
            if (nome.size() >= 21 && nome.rfind("empresas_backup_", 0) == 0 &&
                nome.compare(nome.size() - 5, 5, ".json") == 0) {
                nomes.push_back(nome);
            }
        }
        std::sort(nomes.begin(), nomes.end());
        if (nomes.size() > 10) {
            // The new copy is already among the names. With 12 names, i takes 0 and 1, and the two
            // oldest are removed.
            for (size_t i = 0; i + 10 < nomes.size(); ++i) fs::remove(pasta_backups / caminho_utf8(nomes[i]));
        }
        return destino;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace arbenta::loja
