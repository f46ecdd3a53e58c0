#pragma once
// Fixtures of the processor tests: Latin-1 spreadsheets written from UTF-8 text, and a scripted tab.
#include "core/caminhos.h"
#include "core/processador/motor.h"
#include "utilitarios_teste.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace arbenta::teste {

// UTF-8 text (characters up to U+00FF) as Latin-1 bytes.
inline std::string latin1(std::string_view utf8) {
    std::string r;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC2 && c <= 0xC3 && i + 1 < utf8.size()) {
            r += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            r += static_cast<char>(c);
        }
    }
    return r;
}

inline void escrever_latin1(const std::filesystem::path& caminho, std::string_view utf8) {
    escrever_arquivo(caminho, latin1(utf8));
}

// The tab of a test run: a fixed selection and options, a lookup over a small register.
class AbaFalsa : public processador::AbaProcessador {
public:
    processador::SelecaoProcessador selecao;
    bool txt = true, pdf = false, total = true;
    ListaEmpresas empresas;
    std::filesystem::path arquivo_definido;
    bool resultados = false;
    int buscas = 0;

    processador::SelecaoProcessador ler_selecao() override { return selecao; }
    bool gerar_txt() override { return txt; }
    bool gerar_pdf() override { return pdf; }
    bool gerar_total() override { return total; }
    std::vector<std::string> buscar_razoes_sociais(const std::vector<std::string>& cnpjs) override {
        ++buscas;
        std::vector<std::string> nomes;
        for (const auto& c : cnpjs) nomes.push_back(processador::buscar_razao_social_por_cnpj(empresas, c));
        return nomes;
    }
    void definir_arquivo_selecionado(const std::filesystem::path& a) override { arquivo_definido = a; }
    void resultados_disponiveis() override { resultados = true; }
};

}  // namespace arbenta::teste
