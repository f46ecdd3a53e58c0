#pragma once
// The CT-e side of an NF-e consultation, read from page sources: the protocol of the authorised
// CT-e on the NF-e detail page, the XPath that finds its link in the live page, and the fields
// of the CT-e's own detail page.
#include "core/consulta/eventos.h"

#include <optional>
#include <string>
#include <string_view>

namespace arbenta::consulta {

// Ten or more ASCII digits and nothing else.
bool protocolo_valido(std::string_view protocolo);

// The protocol of the authorised CT-e: the first row (each row once, in document order; its
// text and links are everything beneath it, inner tables included) whose text, upper-cased,
// holds "CT-E", "AUTORIZADO" and "610600" and that has a link whose compact text is a valid
// protocol; the first such link's text. Nothing when no row gives one. Linear in the page.
// Throws only when the page cannot be parsed at all (no memory).
std::optional<std::string> localizar_protocolo_cte(std::string_view fonte);

// "//a[text()='P']" (exato) or "//a[contains(text(),'P')]". Built only from a valid protocol:
// throws std::invalid_argument for anything else, so no page text can shape the expression.
std::string xpath_link_protocolo(std::string_view protocolo, bool exato);

// The fields of a CT-e detail page: each label's value is the first <p class="linha"> after
// it; "Chave de Acesso CT-e", "Data da autorização", "Nome do Emitente", "CNPJ" and "IE" (in a
// table row that names "CT-e" or "Emitente") and "Modal" take theirs (the last such label
// wins), "Chave de Acesso" and "Data Evento" only fill what is still empty. Without a key from
// the labels, the first run of exactly 44 digits of the page text that no letter, digit or
// underscore touches. Never throws: a failure keeps the fields found so far. Linear in the page,
// however many labels share one row.
InfoCte extrair_chave_cte_do_html(std::string_view fonte);

}  // namespace arbenta::consulta
