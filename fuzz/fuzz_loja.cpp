// The company store's JSON and the previous installation's file: a list that parses must come
// back the same through the store's text; nothing but the store's own errors may escape. An
// input that starts with "gAAAAA" is also tried as a Fernet token.
#include "comum.h"
#include "core/backup/legado.h"
#include "core/fernet.h"
#include "core/loja.h"

using namespace arbenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const std::string texto(reinterpret_cast<const char*>(dados), n);
    try {
        auto valor = loja::analisar_json(texto);
        if (valor.is_array()) {
            const nlohmann::ordered_json copia = valor;
            const auto lista = loja::mover_para_lista(std::move(valor));
            const auto relido = loja::analisar_json(loja::serializar(lista));
            if (relido != copia) fuzz::falhou("a lista não volta igual pelo texto da loja");
        }
    } catch (const loja::ErroLoja&) {
    }

    static const std::string chave = fernet::gerar_chave();
    if (texto.rfind("gAAAAA", 0) == 0) {
        try {
            (void)fernet::descriptografar(chave, texto);
        } catch (const fernet::ErroFernet&) {
        }
    }

    // The previous installation's file: any encoding, token or JSON, then the list it yields.
    const auto arquivo = fuzz::arquivo_de_trabalho("empresas.json");
    fuzz::gravar(arquivo, dados, n);
    try {
        if (auto lido = backup::ler_arquivo_empresas_legado(arquivo, chave, {"material-antigo"})) {
            if (auto lista = backup::lista_do_valor_legado(std::move(*lido))) (void)loja::serializar(*lista);
        }
    } catch (const loja::ErroLoja&) {
    }
    (void)backup::contar_empresas_legado(arquivo);
    return 0;
}
