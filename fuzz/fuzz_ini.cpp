// The settings file. When it holds no [store] key, the program writes a fresh one into it: the
// file must then be the input with that one line added under [store] (and the section at the end
// when there was none), or the load must refuse it with ErroConfiguracoes and leave it as it was.
#include "comum.h"
#include "core/configuracoes.h"

#include <sstream>

using namespace arbenta;

namespace {

std::string ler(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The file without the inserted key line (and without the section header and line break the
// insertion added at the end, when it did).
bool so_a_chave_foi_inserida(const std::string& antes, const std::string& depois, const std::string& chave) {
    const std::string linha = "key=" + chave;
    const auto pos = depois.find(linha);
    if (pos == std::string::npos) return false;
    std::size_t fim = pos + linha.size();
    if (depois.compare(fim, 2, "\r\n") == 0) fim += 2;
    else if (fim < depois.size() && depois[fim] == '\n') fim += 1;
    const std::string sem = depois.substr(0, pos) + depois.substr(fim);
    if (sem == antes) return true;
    for (const char* cabecalho : {"[store]\n", "[store]\r\n"}) {
        const std::string c = cabecalho;
        if (sem.size() >= c.size() && sem.compare(sem.size() - c.size(), c.size(), c) == 0) {
            const std::string base = sem.substr(0, sem.size() - c.size());
            if (base == antes || base == antes + "\n" || base == antes + "\r\n") return true;
        }
    }
    // A header on the last line without a line break gets one before the key.
    return sem == antes + "\n" || sem == antes + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const auto arquivo = fuzz::arquivo_de_trabalho("arbenta.ini");
    const std::string antes(reinterpret_cast<const char*>(dados), n);
    fuzz::gravar(arquivo, dados, n);
    try {
        const Configuracoes c = carregar_configuracoes(arquivo);
        const std::string depois = ler(arquivo);
        if (!c.chave_loja_gerada && depois != antes) fuzz::falhou("o arquivo mudou sem chave nova");
        if (c.chave_loja_gerada && !so_a_chave_foi_inserida(antes, depois, c.chave_loja))
            fuzz::falhou("a chave nova mudou outros bytes do arquivo");
        for (const auto& [papel, host] : c.hosts) (void)c.host(papel);
    } catch (const ErroConfiguracoes&) {
        if (ler(arquivo) != antes) fuzz::falhou("um arquivo recusado foi alterado");
    }
    return 0;
}
