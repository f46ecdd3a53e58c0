#pragma once
// The batch reports' tests: the reports' root in a temporary folder, a log that keeps every line
// and every clickable saved-file line, companies and batch entries.
#include "chaves_teste.h"
#include "core/caminhos.h"
#include "core/configuracoes.h"
#include "core/consulta/item_lote.h"
#include "core/consulta/saida_relatorio.h"
#include "core/empresa.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arbenta::consulta::teste {

inline const std::string CNPJ = "12345678000190";

// A company of the register; the CNPJ as typed, with its punctuation.
inline Empresa empresa_acme(const std::string& nome = "ACME Transportes Ltda") {
    return nova_empresa(nome, "12.345.678/0001-90", "123456789", "usuario", "senha");
}

inline ItemLote item(const std::string& chave_nfe, std::string status, std::string mensagem = {},
                     Eventos eventos = std::vector<EventoMdfe>{}) {
    return ItemLote{chave_nfe, std::move(status), std::move(mensagem), std::move(eventos)};
}

// The authorised CT-e of an item, with its key as the portal printed it.
inline std::vector<EventoCte> evento_cte(const std::string& chave_cte, const std::string& protocolo = "135240000000001") {
    InfoCte info;
    info.chave_cte = chave_cte;
    return {montar_evento_cte(protocolo, info)};
}

// n pending MDF-e or CT-e entries of 07-2024, numbered from 1.
inline std::vector<ItemLote> lote_pendente(std::size_t n, const PerfilConsulta& perfil) {
    std::vector<ItemLote> lote;
    for (std::size_t i = 0; i < n; ++i) lote.push_back(novo_item_lote(chave("352407", static_cast<int>(i + 1)), perfil));
    return lote;
}

class AmbienteRelatorio : public ::testing::Test {
protected:
    arbenta::teste::PastaTemporaria pasta;
    std::filesystem::path raiz = pasta.caminho() / "raiz";
    // The settings given to the reports (also installed, for what reads them itself).
    Configuracoes cfg;

    void SetUp() override {
        cfg.legado_raiz = raiz;
        definir_configuracoes(cfg);
    }
    void TearDown() override { definir_configuracoes(Configuracoes{}); }

    // Root, "Downloads", "Destinatário", year, month, "Consultas_...".
    std::filesystem::path base(const std::string& ano, const std::string& mes, const PerfilConsulta& perfil) const {
        return raiz / "Downloads" / caminho_utf8("Destinatário") / ano / mes / std::string(perfil.pasta_consultas);
    }

    // Plain log lines, and the saved-file lines that came with a clickable line.
    std::vector<std::string> linhas;
    std::vector<std::pair<std::string, std::filesystem::path>> links;

    SaidaRelatorio saida() {
        return SaidaRelatorio{[this](const std::string& s) { linhas.push_back(s); },
                              [this](const std::string& s, const std::filesystem::path& p) { links.emplace_back(s, p); }};
    }
    void esquecer_log() {
        linhas.clear();
        links.clear();
    }
};

}  // namespace arbenta::consulta::teste
