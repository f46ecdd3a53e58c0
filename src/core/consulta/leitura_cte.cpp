/*
 * Searches parsed NF-e and CT-e pages for the values a CT-e consultation needs. One path goes from
 * table row to link to protocol, and the protocol can then be turned into an XPath; the other goes
 * from label to value to a field of InfoCte, with a scan of the page text as the last resort for
 * the key. Protocols pass the same digit check when they are found and again when the XPath is
 * built.
 */
#include "core/consulta/leitura_cte.h"

#include "core/consulta/varredura_chaves.h"
#include "core/html/documento_html.h"
#include "core/texto.h"

#include <stdexcept>

namespace arbenta::consulta {

namespace {

bool digito(char c) { return c >= '0' && c <= '9'; }

bool contem(const std::string& texto, std::string_view trecho) { return texto.find(trecho) != std::string::npos; }

// The first run of exactly 44 digits that stands as a word of its own (the key-file rule).
std::optional<std::string> primeira_chave_isolada(std::string_view texto) {
    const auto chaves = chaves_do_texto(texto);
    if (chaves.empty()) return std::nullopt;
    return chaves.front();
}

// Fills the caller's object directly, so fields set before an exception survive in
// extrair_chave_cte_do_html.
void ler_rotulos(const html::DocumentoHtml& doc, InfoCte& info) {
    for (const html::Elemento rotulo : doc.elementos("label")) {
        const auto valor = doc.seguinte(rotulo, "p", "linha");
        if (!valor) continue;
        const std::string t = doc.texto_compacto(rotulo);
        std::string v = doc.texto_compacto(*valor);
        // Called only for "CNPJ" and "IE", labels too general to say whose number follows; the
        // text of the enclosing table row decides.
        const auto linha_do_emitente = [&] {
            const auto linha = doc.ancestral(rotulo, "tr");
            if (!linha) return false;
            const std::string texto_linha = doc.texto_compacto(*linha);
            return contem(texto_linha, "CT-e") || contem(texto_linha, "Emitente");
        };
        // The longer label must be tested first, since it also contains "Chave de Acesso". Its
        // value replaces one taken from the general label earlier, while the general label never
        // replaces a key that is already there.
        if (contem(t, "Chave de Acesso CT-e")) {
            info.chave_cte = std::move(v);
        } else if (contem(t, "Chave de Acesso") && info.chave_cte.empty()) {
            info.chave_cte = std::move(v);
        } else if (contem(t, "Data da autorização")) {
            info.data = std::move(v);
        } else if (contem(t, "Data Evento") && info.data.empty()) {
            info.data = std::move(v);
        } else if (contem(t, "Nome do Emitente")) {
            info.emitente = std::move(v);
        } else if (t == "CNPJ") {
            // An exact match, unlike the tests above: a longer label that merely contains "CNPJ"
            // is not taken.
            if (linha_do_emitente()) info.cnpj_emitente = std::move(v);
        } else if (t == "IE") {
            if (linha_do_emitente()) info.ie_emitente = std::move(v);
        } else if (contem(t, "Modal")) {
            info.modal = std::move(v);
        }
    }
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
    for (const html::Elemento linha : doc.elementos("tr")) {
        const std::string texto = maiusculas(doc.texto(linha, "table"));
        // The text was upper-cased, so the marks must be written in capitals: "CT-e" on the page
        // is found as "CT-E".
        if (!contem(texto, "CT-E") || !contem(texto, "AUTORIZADO") || !contem(texto, "610600")) continue;
        // A matching row without a valid link does not end the search; the next rows are still
        // tried.
        for (const html::Elemento link : doc.elementos(linha, "a", "table")) {
            std::string protocolo = doc.texto_compacto(link);
            if (protocolo_valido(protocolo)) return protocolo;
        }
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
