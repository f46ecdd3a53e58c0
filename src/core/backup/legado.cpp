#include "core/backup/legado.h"

#include "core/caminhos.h"
#include "core/config.h"
#include "core/configuracoes.h"
#include "core/fernet.h"
#include "core/loja.h"
#include "core/tempo_arquivo.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <iostream>

namespace arbenta::backup {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Text starting like this is handled as an encrypted token. No JSON text can start with "g", so
// the two forms never collide.
const std::string PREFIXO_TOKEN = "gAAAAA";
const std::string BOM = "\xEF\xBB\xBF";

// compare stops at the end of texto, so a text shorter than the prefix just compares unequal.
bool comeca_com(const std::string& texto, const std::string& prefixo) {
    return texto.compare(0, prefixo.size(), prefixo) == 0;
}

// The bytes as UTF-8 text without a leading byte-order mark, or nothing when they are not UTF-8.
std::optional<QString> como_utf8(const std::string& bytes) {
    const std::string sem_bom = comeca_com(bytes, BOM) ? bytes.substr(BOM.size()) : bytes;
    // Stateless makes a sequence cut off at the end an error at once, instead of holding it back
    // for a next call, so hasError covers the whole input after this one decode.
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decodificador.decode(QByteArray::fromStdString(sem_bom));
    if (decodificador.hasError()) return std::nullopt;
    return texto;
}

// What the reader found in the old file.
struct ConteudoLegado {
    std::string bytes;
    // Set by the prefix alone, so it stays true when no key opens the token.
    bool token = false;
    std::optional<ordered_json> valor;
};

std::optional<ordered_json> abrir_com_chaves(const std::string& token, const std::vector<std::string>& chaves) {
    for (const auto& chave : chaves) {
        // A key that does not fit shows up as an exception, so a failure only moves on; the first
        // key that opens the token wins.
        try {
            return loja::abrir_token(token, chave);
        } catch (const std::exception&) {
            // the next key
        }
    }
    return std::nullopt;
}

ConteudoLegado ler_conteudo_legado(const fs::path& arquivo, const std::string& chave_loja,
                                   const std::vector<std::string>& materiais) {
    ConteudoLegado c;
    std::error_code ec;
    if (!fs::exists(arquivo, ec)) return c;
    c.bytes = loja::ler_bytes(arquivo);
    const std::string texto = decodificar_texto_legado(c.bytes);
    if (texto.empty()) return c;

    if (comeca_com(texto, PREFIXO_TOKEN)) {
        c.token = true;
        std::vector<std::string> chaves{chave_loja};
        for (const auto& m : materiais) {
            // An empty material would otherwise be padded into a key of 32 underscores and tried
            // like a real one.
            if (!m.empty()) chaves.push_back(chave_de_material(m));
        }
        // A token that no key opens ends here without a value and is never parsed as JSON.
        c.valor = abrir_com_chaves(texto, chaves);
        return c;
    }
    try {
        c.valor = loja::analisar_json(texto);
    } catch (const loja::ErroLoja& e) {
        std::cout << "Erro ao converter JSON antigo: " << e.what() << std::endl;
    }
    return c;
}

// Keeps the old file in pasta_backups, never in clear text: a token as it is, a plain file as a
// token of its bytes under the store key. The copy keeps the old file's modification time.
void guardar_copia_legado(const fs::path& arquivo, const ConteudoLegado& c, const ParametrosMigracao& p) {
    fs::create_directories(p.pasta_backups);
    const fs::path destino = p.pasta_backups / ("empresas_" + loja::carimbo_agora() + ".json");
    if (c.token) {
        loja::copiar_arquivo(arquivo, destino, true);
        return;
    }
    std::error_code ec;
    const fs::file_time_type tempo = tempo_modificacao(arquivo, ec);
    if (ec) throw fs::filesystem_error("não foi possível ler a data do arquivo", arquivo, ec);
    loja::gravar_copia(destino, fernet::criptografar(p.chave_loja, c.bytes), tempo);
}

fs::path arquivo_legado(const ParametrosMigracao& p) { return p.pasta_legado / "empresas.json"; }

}  // namespace

ParametrosMigracao parametros_da_instalacao() {
    const auto c = configuracoes();
    return {config::CAMINHO_LEGADO_CONFIG(), config::FILE_EMPRESAS(), config::BACKUP_DIR(),
            c->chave_loja,                   c->legado_material_1,    c->legado_material_2};
}

std::string chave_de_material(const std::string& material) {
    // Both steps count bytes, not characters: a material of 3 bytes gets 29 underscores, one of 40
    // loses its last 8, and one of 32 stays as it is.
    std::string bytes = material.substr(0, 32);
    bytes.resize(32, '_');
    return fernet::chave_de_bytes(bytes);
}

std::string decodificar_texto_legado(const std::string& bytes) {
    if (auto texto = como_utf8(bytes)) {
        const QString aparado = texto->trimmed();
        if (!aparado.isEmpty()) return aparado.toStdString();
    }
    // Latin-1 has a character for every byte, so this reading cannot fail: a lone E9, which is
    // invalid UTF-8, becomes "é".
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).trimmed().toStdString();
}

std::optional<ordered_json> ler_arquivo_empresas_legado(const fs::path& arquivo, const std::string& chave_loja,
                                                        const std::vector<std::string>& materiais) {
    return ler_conteudo_legado(arquivo, chave_loja, materiais).valor;
}

std::optional<ListaEmpresas> lista_do_valor_legado(ordered_json valor) {
    // Records are moved, never copied.
    if (valor.is_array()) {
        // With no list, migrar_dados_legado stops before it writes, so an empty old file makes
        // neither a copy nor a store.
        if (valor.empty()) return std::nullopt;
        return loja::mover_para_lista(std::move(valor));
    }
    if (!valor.is_object() || valor.empty()) return std::nullopt;
    // ordered_json keeps the file's order, which decides between several arrays.
    // {"v":1,"empresas":[a,b]} passes over the number and gives a and b; {"nome":"X"} has no array
    // and becomes one record below.
    for (auto& membro : valor) {
        if (membro.is_array()) return loja::mover_para_lista(std::move(membro));
    }
    ListaEmpresas unico;
    unico.push_back(std::move(valor));
    return unico;
}

bool migrar_dados_legado(const ParametrosMigracao& p) {
    std::error_code ec;
    if (!fs::is_directory(p.pasta_legado, ec)) return false;
    const fs::path arquivo = arquivo_legado(p);
    ConteudoLegado c = ler_conteudo_legado(arquivo, p.chave_loja, {p.material_1, p.material_2});
    if (!c.valor) return false;
    // Only the value is moved out of c; its bytes and token flag are still needed for the copy
    // below.
    const auto lista = lista_do_valor_legado(std::move(*c.valor));
    if (!lista) return false;

    // If this throws, the store has not been touched yet.
    guardar_copia_legado(arquivo, c, p);
    try {
        loja::gravar_empresas(p.arquivo_loja, p.chave_loja, *lista, p.pasta_backups);
    } catch (const std::exception& e) {
        std::cout << "Erro ao criptografar empresas: " << e.what() << std::endl;
        // Passed on so that executar_migracao shows the error box instead of the partial one. The
        // copy made above stays.
        throw;
    }
    return true;
}

// Only feeds the wording of the question, so it is stricter than the import: it tries no keys, has
// no Latin-1 fallback and looks only at the member "empresas". A 0 therefore does not mean that
// there is nothing to import; {"lista":[a,b]} counts as 0 but still yields two records.
int contar_empresas_legado(const fs::path& arquivo) {
    try {
        const auto texto = como_utf8(loja::ler_bytes(arquivo));
        if (!texto) return 0;
        const std::string utf8 = texto->toStdString();
        if (comeca_com(utf8, PREFIXO_TOKEN)) return 0;
        const ordered_json valor = loja::analisar_json(utf8);
        if (valor.is_array()) return static_cast<int>(valor.size());
        if (valor.is_object() && valor.contains("empresas")) {
            const auto& membro = valor["empresas"];
            if (membro.is_array() || membro.is_object()) return static_cast<int>(membro.size());
        }
    } catch (const std::exception&) {
        // counted as none
    }
    return 0;
}

std::string texto_pergunta_migracao(const fs::path& pasta_legado, int quantidade) {
    std::string texto = "Foi encontrada uma instalação anterior do sistema em:\n" + caminho_exibido(pasta_legado) + "\n\n";
    if (quantidade > 0) {
        texto += "Foram encontradas " + std::to_string(quantidade) + " empresa(s) para migrar.\n\n";
    } else {
        texto += "Deseja importar os dados para o novo sistema?\n\n";
    }
    texto += "Os dados originais serão preservados com backup.\nClique em SIM para importar os dados automaticamente.";
    return texto;
}

std::optional<PerguntaMigracao> verificar_dados_legado(const ParametrosMigracao& p) {
    const std::string linha(60, '=');
    std::cout << "\n" << linha << "\nVERIFICANDO DADOS LEGADO\n" << linha << std::endl;

    std::error_code ec;
    if (fs::exists(p.arquivo_loja, ec) && fs::file_size(p.arquivo_loja, ec) > 0 && !ec) return std::nullopt;
    if (!fs::is_directory(p.pasta_legado, ec)) {
        std::cout << "ℹ Pasta legado não encontrada: " << caminho_exibido(p.pasta_legado) << std::endl;
        return std::nullopt;
    }
    const fs::path arquivo = arquivo_legado(p);
    if (!fs::exists(arquivo, ec)) {
        std::cout << "ℹ Nenhum arquivo de dados encontrado na pasta legado" << std::endl;
        return std::nullopt;
    }
    return PerguntaMigracao{"Dados Antigos Encontrados",
                            texto_pergunta_migracao(p.pasta_legado, contar_empresas_legado(arquivo))};
}

CaixaResultado executar_migracao(const ParametrosMigracao& p) {
    try {
        if (migrar_dados_legado(p)) {
            return {TipoCaixa::Info, "Migração Concluída",
                    "Dados importados e criptografados com sucesso!\n\nO aplicativo está pronto para o uso."};
        }
        // False means that no usable list was found, and nothing has been written in that case.
        return {TipoCaixa::Aviso, "Migração Parcial", "Não foi possível extrair dados válidos dos JSON antigos."};
    } catch (const std::exception& e) {
        std::cerr << "Erro na migração: " << e.what() << std::endl;
        return {TipoCaixa::Erro, "Erro na Migração", std::string("Ocorreu um erro crítico na leitura:\n") + e.what()};
    }
}

void verificar_e_migrar_dados_legado(const ParametrosMigracao& p, JanelaMigracao& janela) {
    const auto pergunta = verificar_dados_legado(p);
    if (!pergunta) return;
    if (!janela.perguntar_sim_nao(pergunta->titulo, pergunta->texto)) {
        std::cout << "ℹ Usuário optou por não migrar os dados" << std::endl;
        return;
    }
    janela.abrir_progresso();
    // Exceptions come back as a result, so the progress window is closed after a failed import
    // too, before the box appears.
    const CaixaResultado resultado = executar_migracao(p);
    janela.fechar_progresso();
    janela.mostrar_caixa(resultado.tipo, resultado.titulo, resultado.texto);
}

}  // namespace arbenta::backup
