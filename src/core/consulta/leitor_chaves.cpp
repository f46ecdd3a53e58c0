#include "core/consulta/leitor_chaves.h"

#include "core/caminhos.h"

#include <fstream>

namespace arbenta::consulta {

namespace {

void registrar_falha(LeituraChaves& leitura, std::string falha, const char* prefixo, const PerfilConsulta& perfil,
                     const RegistroLog& log) {
    leitura.falha = std::move(falha);
    if (perfil.regras.importacao.registra_falhas_leitura && log) log(prefixo + leitura.falha);
}

}  // namespace

xlsx::Limites limites_lista_chaves() {
    xlsx::Limites limites;
    limites.celulas = limites.elementos_celula;
    limites.bytes_texto = std::size_t{512} * 1024 * 1024;
    limites.bytes_compartilhados = std::size_t{128} * 1024 * 1024;
    return limites;
}

LeituraChaves extrair_chaves_texto(const std::filesystem::path& caminho, const PerfilConsulta& perfil,
                                   const RegistroLog& log, const AoAcharChave& ao_achar) {
    constexpr const char* PREFIXO = "❌ Erro ao ler TXT/CSV: ";
    LeituraChaves leitura;
    try {
        std::ifstream in(caminho, std::ios::binary);
        if (!in.is_open()) {
            registrar_falha(leitura, "Não foi possível abrir o arquivo: " + nome_arquivo_utf8(caminho), PREFIXO, perfil, log);
            return leitura;
        }
        // Read block by block, so that a huge file picked by mistake never sits whole in memory.
        VarredorTexto varredor(ao_achar);
        std::string bloco(std::size_t{1} << 20, '\0');
        while (in) {
            in.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
            const auto n = in.gcount();
            if (n > 0) varredor.alimentar(std::string_view(bloco.data(), static_cast<std::size_t>(n)));
        }
        if (in.bad())  // the digits cut off at the failure are not taken as a key
            registrar_falha(leitura, "Não foi possível ler o arquivo até o fim: " + nome_arquivo_utf8(caminho), PREFIXO,
                            perfil, log);
        else
            varredor.terminar();
    } catch (const std::exception& e) {
        registrar_falha(leitura, e.what(), PREFIXO, perfil, log);
    }
    return leitura;
}

LeituraChaves extrair_chaves_excel(const std::filesystem::path& caminho, const PerfilConsulta& perfil,
                                   const RegistroLog& log, const AoAcharChave& ao_achar) {
    LeituraChaves leitura;
    try {
        xlsx::percorrer_celulas(
            caminho,
            [&](const std::string& aba) {
                if (perfil.regras.importacao.registra_abas && log) log("📊 Lendo aba do Excel: " + aba);
            },
            [&](const xlsx::CelulaLida& celula) { chaves_da_celula(celula.texto, perfil.regras.importacao.remove_virgulas, ao_achar); },
            limites_lista_chaves());
    } catch (const std::exception& e) {
        registrar_falha(leitura, e.what(), "❌ Erro ao ler Excel: ", perfil, log);
    }
    return leitura;
}

}  // namespace arbenta::consulta
