#include "core/loja.h"

#include "core/caminhos.h"
#include "core/fernet.h"
#include "core/tempo_local.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace arbenta::loja {

namespace fs = std::filesystem;

std::string ler_bytes(const fs::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(arquivo));
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(arquivo));
    return ss.str();
}

bool abre_como_lista(const std::string& bytes, const std::string& chave) {
    try {
        return abrir_token(bytes, chave).is_array();
    } catch (const std::exception&) {
        return false;
    }
}

std::string serializar(const ListaEmpresas& lista) {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (const auto& e : lista) arr.push_back(e);
    return arr.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json analisar_json(const std::string& texto) {
    try {
        return nlohmann::ordered_json::parse(texto);
    } catch (const nlohmann::ordered_json::parse_error& e) {
        // what() quotes the input, which may hold a password: give the position only.
        throw ErroLoja("JSON inválido na posição " + std::to_string(e.byte));
    }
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

ListaEmpresas carregar_empresas(const fs::path& arquivo, const std::string& chave) {
    std::error_code ec;
    if (!fs::exists(arquivo, ec)) return {};
    try {
        const auto valor = abrir_token(ler_bytes(arquivo), chave);
        if (!valor.is_array()) return {};
        ListaEmpresas lista(valor.begin(), valor.end());
        std::cout << "✓ Empresas carregadas com segurança: " << lista.size() << std::endl;
        return lista;
    } catch (const std::exception& e) {
        std::cout << "Erro ao carregar empresas criptografadas: " << e.what() << std::endl;
        return {};
    }
}

void gravar_atomico(const fs::path& arquivo, const std::string& bytes) {
    QSaveFile f(QString::fromStdString(utf8_caminho(arquivo)));
    if (!f.open(QIODevice::WriteOnly)) {
        throw ErroLoja("não foi possível abrir " + nome_arquivo_utf8(arquivo) + ": " + f.errorString().toStdString());
    }
    if (f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        const std::string erro = f.errorString().toStdString();
        f.cancelWriting();
        throw ErroLoja("falha ao gravar " + nome_arquivo_utf8(arquivo) + ": " + erro);
    }
    if (!f.commit()) {
        throw ErroLoja("falha ao gravar " + nome_arquivo_utf8(arquivo) + ": " + f.errorString().toStdString());
    }
}

void gravar_empresas(const fs::path& arquivo, const std::string& chave, const ListaEmpresas& lista,
                     const fs::path& pasta_backups) {
    const std::string token = fernet::criptografar(chave, serializar(lista));

    // A store that does not open under the key is kept once, outside the rotation, before the
    // first write replaces it.
    // (Only a regular file: file_size of anything else fails and answers -1, not 0.)
    std::error_code ec;
    if (fs::is_regular_file(arquivo, ec) && fs::file_size(arquivo, ec) > 0 && !ec) {
        const std::string atual = ler_bytes(arquivo);
        if (!abre_como_lista(atual, chave)) {
            fs::create_directories(pasta_backups, ec);
            const fs::path copia = pasta_backups / ("empresas_ilegivel_" + carimbo_agora() + ".enc");
            if (!fs::exists(copia, ec)) gravar_atomico(copia, atual);
        }
    }
    gravar_atomico(arquivo, token);
}

void copiar_arquivo(const fs::path& origem, const fs::path& destino, bool manter_tempo) {
    std::error_code ec;
    const auto tempo = manter_tempo ? fs::last_write_time(origem, ec) : fs::file_time_type::clock::now();
    if (ec) throw ErroLoja("não foi possível ler " + nome_arquivo_utf8(origem) + ": " + ec.message());
    fs::copy_file(origem, destino, fs::copy_options::overwrite_existing, ec);
    if (ec) throw ErroLoja("não foi possível copiar " + nome_arquivo_utf8(origem) + ": " + ec.message());
    fs::last_write_time(destino, tempo, ec);
    if (ec) throw ErroLoja("não foi possível ajustar a data de " + nome_arquivo_utf8(destino) + ": " + ec.message());
}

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
            if (nome.size() >= 21 && nome.rfind("empresas_backup_", 0) == 0 &&
                nome.compare(nome.size() - 5, 5, ".json") == 0) {
                nomes.push_back(nome);
            }
        }
        std::sort(nomes.begin(), nomes.end());
        if (nomes.size() > 10) {
            for (size_t i = 0; i + 10 < nomes.size(); ++i) fs::remove(pasta_backups / caminho_utf8(nomes[i]));
        }
        return destino;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace arbenta::loja
