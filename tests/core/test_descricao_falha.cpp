// A caught failure as the user reads it: text and details by the kind of failure.
#include "core/arquivo_em_gravacao.h"
#include "core/descricao_falha.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace arbenta;

TEST(DescricaoFalha, TextoEDetalhesPorTipoDeFalha) {
    struct Caso {
        const char* nome;
        std::function<void()> lancar;
        std::string mensagem, detalhes;
    };
    const Caso casos[] = {
        {"com detalhes", [] { throw ErroComDetalhes("não coube", "gravar > relatorio.pdf"); }, "não coube",
         "gravar > relatorio.pdf"},
        {"derivada com detalhes", [] { throw ErroArquivo("disco cheio", "escrever a.txt"); }, "disco cheio",
         "escrever a.txt"},
        {"exceção padrão", [] { throw std::runtime_error("sem memória"); }, "sem memória", "exceção do sistema"},
        {"sem descrição", [] { throw 42; }, "falha desconhecida", "exceção sem descrição"},
    };
    for (const Caso& c : casos) {
        try {
            c.lancar();
            ADD_FAILURE() << c.nome << ": não lançou";
        } catch (...) {
            const DescricaoFalha d = descrever_falha(std::current_exception());
            EXPECT_EQ(d.mensagem, c.mensagem) << c.nome;
            EXPECT_EQ(d.detalhes, c.detalhes) << c.nome;
        }
    }
}

TEST(DescricaoFalha, TextoDaFalhaDesconhecidaDadoPeloChamador) {
    try {
        throw 42;
    } catch (...) {
        EXPECT_EQ(descrever_falha(std::current_exception(), "erro desconhecido").mensagem, "erro desconhecido");
    }
    // Only a failure that tells nothing of itself takes it.
    try {
        throw std::runtime_error("x");
    } catch (...) {
        EXPECT_EQ(descrever_falha(std::current_exception(), "erro desconhecido").mensagem, "x");
    }
}
