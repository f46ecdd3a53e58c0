#pragma once
// A failure that carries, beside the short text for the user (what()), the trail that says where
// it happened (the step, the path): the base of the errors whose details a report's log shows.
#include <stdexcept>
#include <string>

namespace arbenta {

class ErroComDetalhes : public std::runtime_error {
public:
    ErroComDetalhes(const std::string& mensagem, std::string detalhes);
    const std::string& detalhes() const noexcept { return detalhes_; }

private:
    std::string detalhes_;
};

}  // namespace arbenta
