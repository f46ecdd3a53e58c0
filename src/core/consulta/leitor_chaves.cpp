#include "core/consulta/leitor_chaves.h"

#include "core/caminhos.h"
#include "core/consulta/varredura_chaves.h"
#include "core/xlsx/xlsx_leitor.h"

#include <fstream>

namespace arbenta::consulta {

namespace {

void registrar_falha(ChavesLidas& lidas, std::string falha, const char* prefixo, const PerfilConsulta& perfil,
                     const RegistroLog& log) {
    lidas.falha = std::move(falha);
    if (perfil.regras.importacao.registra_falhas_leitura && log) log(prefixo + lidas.falha);
}

}  // namespace

ChavesLidas extrair_chaves_texto(const std::filesystem::path& caminho, const PerfilConsulta& perfil,
                                 const RegistroLog& log) {
    constexpr const char* PREFIXO = "❌ Erro ao ler TXT/CSV: ";
    ChavesLidas lidas;
    try {
        std::ifstream in(caminho, std::ios::binary);
        if (!in.is_open()) {
            registrar_falha(lidas, "Não foi possível abrir o arquivo: " + nome_arquivo_utf8(caminho), PREFIXO, perfil, log);
            return lidas;
        }
        // Read block by block, so that a huge file picked by mistake never sits whole in memory.
        VarredorTexto varredor(lidas.chaves);
        std::string bloco(std::size_t{1} << 20, '\0');
        while (in) {
            in.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
            const auto n = in.gcount();
            if (n > 0) varredor.alimentar(std::string_view(bloco.data(), static_cast<std::size_t>(n)));
        }
        if (in.bad())  // the digits cut off at the failure are not taken as a key
            registrar_falha(lidas, "Não foi possível ler o arquivo até o fim: " + nome_arquivo_utf8(caminho), PREFIXO,
                            perfil, log);
        else
            varredor.terminar();
    } catch (const std::exception& e) {
        registrar_falha(lidas, e.what(), PREFIXO, perfil, log);
    }
    return lidas;
}

ChavesLidas extrair_chaves_excel(const std::filesystem::path& caminho, const PerfilConsulta& perfil,
                                 const RegistroLog& log) {
    ChavesLidas lidas;
    try {
        xlsx::percorrer_planilhas(caminho, [&](const xlsx::Planilha& planilha) {
            if (perfil.regras.importacao.registra_abas && log) log("📊 Lendo aba do Excel: " + planilha.nome);
            for (const xlsx::Celula& celula : planilha.celulas)
                chaves_da_celula(celula.texto, perfil.regras.importacao.remove_virgulas, lidas.chaves);
        });
    } catch (const std::exception& e) {
        registrar_falha(lidas, e.what(), "❌ Erro ao ler Excel: ", perfil, log);
    }
    return lidas;
}

}  // namespace arbenta::consulta
