#include "core/consulta/leitura_cte.h"

#include "core/consulta/varredura_chaves.h"
#include "core/html/documento_html.h"
#include "core/html/texto_indexado.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace arbenta::consulta {

namespace {

bool digito(char c) { return c >= '0' && c <= '9'; }

// The first run of exactly 44 digits that stands as a word of its own (the key-file rule).
std::optional<std::string> primeira_chave_isolada(std::string_view texto) {
    const auto chaves = chaves_do_texto(texto);
    if (chaves.empty()) return std::nullopt;
    return chaves.front();
}

// The values the labels give, as views into the page's compact text until the last label has
// been read: many labels may share one long value.
struct ValoresRotulos {
    std::string_view chave_cte, data, emitente, cnpj_emitente, ie_emitente, modal;

    void copiar_para(InfoCte& info) const {
        info.chave_cte = chave_cte;
        info.data = data;
        info.emitente = emitente;
        info.cnpj_emitente = cnpj_emitente;
        info.ie_emitente = ie_emitente;
        info.modal = modal;
    }
};

void ler_rotulos(const html::DocumentoHtml& doc, InfoCte& info) {
    // Every label's text, its value's and its row's are ranges of one compact text of the page,
    // so a label costs the same however long its row is (a row may hold thousands of labels).
    const html::TextoIndexado compacto = doc.textos(html::DocumentoHtml::Juncao::Nada);
    const auto chave_cte = compacto.localizar("Chave de Acesso CT-e");
    const auto chave = compacto.localizar("Chave de Acesso");
    const auto data_autorizacao = compacto.localizar("Data da autorização");
    const auto data_evento = compacto.localizar("Data Evento");
    const auto nome_emitente = compacto.localizar("Nome do Emitente");
    const auto modal = compacto.localizar("Modal");
    const auto linha_cte = compacto.localizar("CT-e");
    const auto linha_emitente = compacto.localizar("Emitente");
    ValoresRotulos v;
    try {
        for (const html::Elemento rotulo : doc.elementos("label")) {
            const auto valor = doc.seguinte(rotulo, "p", "linha");
            if (!valor) continue;
            const std::string_view t = compacto.de(rotulo);
            const std::string_view valor_texto = compacto.de(*valor);
            const auto linha_do_emitente = [&] {
                const auto linha = doc.ancestral(rotulo, "tr");
                return linha && (linha_cte.em(*linha) || linha_emitente.em(*linha));
            };
            if (chave_cte.em(rotulo)) {
                v.chave_cte = valor_texto;
            } else if (chave.em(rotulo) && v.chave_cte.empty()) {
                v.chave_cte = valor_texto;
            } else if (data_autorizacao.em(rotulo)) {
                v.data = valor_texto;
            } else if (data_evento.em(rotulo) && v.data.empty()) {
                v.data = valor_texto;
            } else if (nome_emitente.em(rotulo)) {
                v.emitente = valor_texto;
            } else if (t == "CNPJ") {
                if (linha_do_emitente()) v.cnpj_emitente = valor_texto;
            } else if (t == "IE") {
                if (linha_do_emitente()) v.ie_emitente = valor_texto;
            } else if (modal.em(rotulo)) {
                v.modal = valor_texto;
            }
        }
    } catch (...) {
        v.copiar_para(info);  // the fields found so far
        throw;
    }
    v.copiar_para(info);
}

}  // namespace

bool protocolo_valido(std::string_view protocolo) {
    if (protocolo.size() < 10) return false;
    for (char c : protocolo) {
        if (!digito(c)) return false;
    }
    return true;
}

std::optional<std::string> localizar_protocolo_cte(std::string_view fonte) {
    const html::DocumentoHtml doc(fonte);
    // A row's text and links are all beneath it, inner tables included. Its text is a range of
    // one upper-cased text of the page and its first protocol link a search in one list, so each
    // row is read once and a row inside rows costs no more than any other.
    const html::TextoIndexado textos = doc.textos(html::DocumentoHtml::Juncao::Blanco, html::DocumentoHtml::Caixa::Maiusculas);
    const html::TextoIndexado compacto = doc.textos(html::DocumentoHtml::Juncao::Nada);
    const auto cte = textos.localizar("CT-E");
    const auto autorizado = textos.localizar("AUTORIZADO");
    const auto codigo = textos.localizar("610600");
    std::vector<html::Elemento> protocolos;  // the links whose compact text is a protocol, in document order
    for (const html::Elemento link : doc.elementos("a")) {
        if (protocolo_valido(compacto.de(link))) protocolos.push_back(link);
    }
    for (const html::Elemento linha : doc.elementos("tr")) {
        if (!cte.em(linha) || !autorizado.em(linha) || !codigo.em(linha)) continue;
        const auto primeiro = std::upper_bound(protocolos.begin(), protocolos.end(), linha);
        if (primeiro != protocolos.end() && doc.dentro(*primeiro, linha)) return std::string(compacto.de(*primeiro));
    }
    return std::nullopt;
}

std::string xpath_link_protocolo(std::string_view protocolo, bool exato) {
    if (!protocolo_valido(protocolo)) throw std::invalid_argument("protocolo inválido para a busca do link");
    const std::string p(protocolo);
    return exato ? "//a[text()='" + p + "']" : "//a[contains(text(),'" + p + "')]";
}

InfoCte extrair_chave_cte_do_html(std::string_view fonte) {
    InfoCte info;
    try {
        const html::DocumentoHtml doc(fonte);
        ler_rotulos(doc, info);
        // Runs only after the labels, because a 44-digit run in the page text may be the key of
        // another document.
        if (info.chave_cte.empty()) {
            if (auto chave = primeira_chave_isolada(doc.texto_pagina())) info.chave_cte = std::move(*chave);
        }
    } catch (const std::exception&) {
        // the fields found so far
    }
    return info;
}

}  // namespace arbenta::consulta
