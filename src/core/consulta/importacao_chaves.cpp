#include "core/consulta/importacao_chaves.h"

#include "core/caminhos.h"
#include "core/config.h"
#include "core/consulta/conjunto_chaves.h"
#include "core/consulta/leitor_chaves.h"
#include "core/consulta/modelo_texto.h"
#include "core/texto.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace arbenta::consulta {

namespace {

constexpr std::string_view MARCA_BAHIA = "{b}";

// The report's lines: a line that counts Bahia keys only when some were set aside.
std::vector<std::string> linhas_relatorio(std::string_view modelo, const ResultadoImportacao& r,
                                          std::string_view arquivo, std::string_view erro) {
    const std::string n = std::to_string(r.importadas);
    const std::string b = std::to_string(r.bahia);
    const std::string d = std::to_string(r.duplicadas);
    std::vector<std::string> linhas;
    for (const std::string& linha : dividir_linhas(modelo)) {
        // Tested on the template line before filling, while the marker is still there; with no
        // Bahia keys the whole line goes, not just its number.
        if (r.bahia == 0 && linha.find(MARCA_BAHIA) != std::string::npos) continue;
        linhas.push_back(preencher_modelo(linha, {{"{arquivo}", arquivo}, {"{n}", n}, {"{b}", b}, {"{d}", d}, {"{erro}", erro}}));
    }
    return linhas;
}

std::string juntar_linhas(const std::vector<std::string>& linhas) {
    std::string texto;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (i) texto += '\n';
        texto += linhas[i];
    }
    return texto;
}

void importar(const std::filesystem::path& caminho, const PerfilConsulta& perfil, ResultadoImportacao& r) {
    const LeitorArquivo leitor = escolher_leitor(caminho, perfil);
    if (leitor == LeitorArquivo::Recusado) {
        r.caixa = {TipoCaixa::Aviso, "Formato não suportado", "Use arquivos .xlsx, .xlsm, .csv ou .txt."};
        return;
    }
    const RegistroLog log = [&r](const std::string& linha) { r.linhas_log.push_back(linha); };
    // The keys are taken as the reader meets them: Bahia keys set aside, each other key kept at
    // its first occurrence. A reader's key is always 44 digits, already clean.
    ConjuntoChaves tomadas;
    {
        // Sized at once for as many keys as a file of this size may hold (a workbook packs a key
        // into about 8 bytes, a text into 45), up to a million: a list of that size never waits
        // for its index to grow, and an index larger than its keys costs no memory.
        std::error_code erro;
        const auto tamanho = std::filesystem::file_size(caminho, erro);
        if (!erro) {
            const auto previstas = static_cast<std::size_t>(
                std::min<std::uintmax_t>(tamanho / (leitor == LeitorArquivo::Excel ? 8 : TAMANHO_CHAVE + 1), 1'000'000));
            tomadas.reservar(previstas);
        }
    }
    std::size_t lidas = 0;
    const AoAcharChave ao_achar = [&](std::string_view chave) {
        ++lidas;
        if (perfil.regras.importacao.ignora_bahia && chave.substr(0, UF_BAHIA.size()) == UF_BAHIA)
            ++r.bahia;
        else
            tomadas.adicionar(chave);
    };
    const LeituraChaves leitura = leitor == LeitorArquivo::Excel ? extrair_chaves_excel(caminho, perfil, log, ao_achar)
                                                                 : extrair_chaves_texto(caminho, perfil, log, ao_achar);
    tomadas.concluir();
    r.incompleta = leitura.incompleta();
    r.duplicadas = lidas - r.bahia - tomadas.tamanho();
    if (lidas == 0) {
        r.caixa = {TipoCaixa::Aviso, std::string(perfil.titulo_sem_chave), std::string(perfil.texto_sem_chave)};
        return;
    }

    std::vector<ItemLote> lote;
    lote.reserve(tomadas.tamanho());
    for (std::size_t i = 0; i < tomadas.tamanho(); ++i) lote.push_back(novo_item_lote(ChaveAcesso(tomadas[i]), perfil));
    r.importadas = lote.size();

    if (lote.empty()) {
        if (r.bahia > 0) {
            r.caixa = {TipoCaixa::Info, "Aviso",
                       "Todas as " + std::to_string(r.bahia) +
                           " chaves encontradas são da Bahia (início 29).\n\n"
                           "Chaves da Bahia não são processadas pois não precisam consultar MDF-e."};
        } else {
            r.caixa = {TipoCaixa::Aviso, std::string(perfil.titulo_sem_chave), std::string(perfil.texto_sem_chave)};
        }
        return;
    }

    r.novo_lote = std::move(lote);
    const std::string arquivo = nome_arquivo_utf8(caminho);
    if (r.incompleta) {
        for (auto& linha : linhas_relatorio(perfil.log_parcial, r, arquivo, leitura.falha)) r.linhas_log.push_back(linha);
        r.caixa = {TipoCaixa::Aviso, std::string(perfil.titulo_parcial),
                   juntar_linhas(linhas_relatorio(perfil.texto_parcial, r, arquivo, leitura.falha))};
    } else {
        for (auto& linha : linhas_relatorio(perfil.log_sucesso, r, arquivo, {})) r.linhas_log.push_back(linha);
        r.caixa = {TipoCaixa::Info, std::string(perfil.titulo_sucesso),
                   juntar_linhas(linhas_relatorio(perfil.texto_sucesso, r, arquivo, {}))};
    }
}

}  // namespace

std::vector<FiltroArquivo> filtros_importacao(const PerfilConsulta& perfil) {
    std::vector<FiltroArquivo> filtros{
        {"Arquivos Excel", "*.xlsx *.xlsm"}, {"Arquivos CSV", "*.csv"}, {"Arquivos TXT", "*.txt"}};
    if (perfil.regras.importacao.filtro_todos_arquivos) filtros.push_back({"Todos os arquivos", "*.*"});
    return filtros;
}

std::optional<PastasImportacao> criar_pastas_importacao(const PerfilConsulta& perfil) {
    const std::filesystem::path downloads = config::CAMINHO_LEGADO() / "Downloads";
    PastasImportacao pastas;
    pastas.destinatario = downloads / caminho_utf8("Destinatário");
    if (perfil.regras.importacao.pergunta_origem) pastas.emitente = downloads / "Emitente";
    for (const auto* pasta : {&pastas.destinatario, &pastas.emitente}) {
        if (pasta->empty()) continue;
        std::error_code erro;
        std::filesystem::create_directories(*pasta, erro);
        if (erro || !std::filesystem::is_directory(*pasta, erro)) return std::nullopt;
    }
    return pastas;
}

LeitorArquivo escolher_leitor(const std::filesystem::path& caminho, const PerfilConsulta& perfil) {
    const std::string extensao = minusculas(utf8_caminho(caminho.extension()));
    if (extensao == ".xlsx" || extensao == ".xlsm") return LeitorArquivo::Excel;
    if (extensao == ".csv" || extensao == ".txt" || perfil.regras.importacao.outras_extensoes_como_texto) {
        return LeitorArquivo::Texto;
    }
    return LeitorArquivo::Recusado;
}

ResultadoImportacao importar_arquivo_chaves(const std::filesystem::path& caminho, const PerfilConsulta& perfil) {
    ResultadoImportacao r;
    try {
        importar(caminho, perfil, r);
    } catch (const std::exception& e) {
        // The box texts are built after the batch is stored, so a failure there could otherwise
        // leave a new batch beside an error box. The log lines collected so far are kept.
        r.novo_lote.reset();
        r.caixa = {TipoCaixa::Erro, "Erro", preencher_modelo(perfil.texto_erro_importacao, {{"{erro}", e.what()}})};
    }
    return r;
}

}  // namespace arbenta::consulta
