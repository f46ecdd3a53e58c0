#pragma once
// What an extraction from the NF-e detail page gives: the events it found (possibly none), or
// why the page could not be read. A failed extraction is never "nothing found": the caller
// records the key as "ERRO" (retried later), not as without MDF-e or CT-e.
#include "core/consulta/eventos.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace arbenta::consulta {

template <typename Evento>
class ResultadoExtracao {
public:
    static ResultadoExtracao com_eventos(std::vector<Evento> eventos) {
        ResultadoExtracao r;
        r.valor_ = std::move(eventos);
        return r;
    }
    static ResultadoExtracao com_erro(std::string motivo) {
        ResultadoExtracao r;
        r.valor_ = Erro{std::move(motivo)};
        return r;
    }

    bool falhou() const { return std::holds_alternative<Erro>(valor_); }
    // The events found; empty when the extraction failed.
    const std::vector<Evento>& eventos() const {
        static const std::vector<Evento> nenhum;
        const auto* lista = std::get_if<std::vector<Evento>>(&valor_);
        return lista ? *lista : nenhum;
    }
    // Why it failed; empty when it did not.
    const std::string& erro() const {
        static const std::string nenhum;
        const auto* e = std::get_if<Erro>(&valor_);
        return e ? e->motivo : nenhum;
    }

private:
    struct Erro {
        std::string motivo;
    };
    ResultadoExtracao() = default;
    std::variant<std::vector<Evento>, Erro> valor_;
};

using ExtracaoMdfe = ResultadoExtracao<EventoMdfe>;
using ExtracaoCte = ResultadoExtracao<EventoCte>;

}  // namespace arbenta::consulta
