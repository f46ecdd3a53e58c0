#include "core/descricao_falha.h"

#include "core/erro_com_detalhes.h"

namespace arbenta {

DescricaoFalha descrever_falha(const std::exception_ptr& falha, std::string_view desconhecida) {
    try {
        std::rethrow_exception(falha);
    } catch (const ErroComDetalhes& e) {
        return {e.what(), e.detalhes()};
    } catch (const std::exception& e) {
        return {e.what(), "exceção do sistema"};
    } catch (...) {
        return {std::string(desconhecida), "exceção sem descrição"};
    }
}

}  // namespace arbenta
