// Hostile answers of a driver: nested without end, huge, with a huge error message, or stopping
// in the middle. Each command fails with a clear reason in bounded memory and time, and the
// program goes on. The commands run in a child process, so that a crash or a runaway allocation
// shows as a failed case instead of taking the test run down.
#include "mock_portal/servidor_http.h"
#include "robots/navegador.h"
#include "utilitarios_teste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace arbenta::robots {
namespace {

using namespace std::chrono_literals;
using teste::RespostaHttp;

constexpr long long MB = 1024 * 1024;

// A driver endpoint: a session opens at once, and every other command gets `resposta`.
class DriverHostil {
public:
    explicit DriverHostil(std::function<RespostaHttp()> resposta) : resposta_(std::move(resposta)) {
        servidor_.rota("*", "/session*", [this](const teste::RequisicaoHttp& r) {
            RespostaHttp a;
            a.tipo = "application/json; charset=utf-8";
            if (r.metodo == "POST" && r.caminho == "/session") {
                a.corpo = R"({"value":{"sessionId":"s1","capabilities":{}}})";
            } else if (r.metodo == "DELETE") {
                a.corpo = R"({"value":null})";
            } else {
                a = resposta_();
            }
            return a;
        });
    }
    std::shared_ptr<Navegador> navegador(milliseconds espera = 30000ms) {
        auto n = std::make_shared<Navegador>(nullptr, servidor_.url(""), false, espera);
        n->iniciar_sessao(json::object(), std::nullopt);
        return n;
    }

private:
    std::function<RespostaHttp()> resposta_;
    teste::ServidorHttp servidor_;
};

RespostaHttp json_de(std::string corpo, int status = 200) {
    RespostaHttp a;
    a.status = status;
    a.tipo = "application/json; charset=utf-8";
    a.corpo = std::move(corpo);
    return a;
}

std::string repetir(const std::string& pedaco, std::size_t vezes) {
    std::string r;
    r.reserve(pedaco.size() * vezes);
    for (std::size_t i = 0; i < vezes; ++i) r += pedaco;
    return r;
}

// {"value": [[[ ... ]]]} with that many levels under "value".
std::string aninhado(std::size_t niveis) {
    return R"({"value":)" + std::string(niveis, '[') + std::string(niveis, ']') + "}";
}

// {"value": [x,x,...,x]} of about `tamanho` bytes.
std::string muitos(const std::string& item, std::size_t tamanho) {
    const std::size_t n = tamanho / (item.size() + 1);
    std::string r = R"({"value":[)" + repetir(item + ",", n);
    r.back() = ']';
    return r + "}";
}

// A command in a child with its address space capped at 1.5 GB: 0 when it failed as an
// ErroWebDriver whose text holds `motivo`, 1 when it succeeded, 2 for another failure.
teste::MedidaFilho comando_em_filho(DriverHostil& driver, const std::string& motivo) {
    return teste::medir_em_filho(
        [&] {
            try {
                auto n = driver.navegador();
                (void)n->sessao().executar_script("return 1");
                return 1;
            } catch (const ErroWebDriver& e) {
                return std::string(e.what()).find(motivo) != std::string::npos ? 0 : 3;
            } catch (...) {
                return 2;
            }
        },
        static_cast<std::size_t>(1536 * MB));
}

TEST(RespostasDriver, AnswersBeyondTheBoundsFailClearlyInBoundedMemory) {
    struct Caso {
        const char* nome;
        std::function<std::string()> corpo;
        const char* motivo;
    };
    const std::vector<Caso> casos = {
        {"100.000 níveis sob value", [] { return aninhado(100000); }, "aninhado demais"},
        {"60 MB de listas vazias", [] { return muitos("[]", static_cast<std::size_t>(60 * MB)); }, "valores demais"},
        {"60 MB de objetos", [] { return muitos(R"({"a":0})", static_cast<std::size_t>(60 * MB)); }, "valores demais"},
        {"65 MB de texto",
         [] { return R"({"value":")" + std::string(static_cast<std::size_t>(65 * MB), 'x') + "\"}"; },
         "grande demais"},
    };
    for (const auto& c : casos) {
        const std::string corpo = c.corpo();
        DriverHostil driver([&] { return json_de(corpo); });
        // What the child holds before the command: this process as it was forked.
        const auto base = teste::medir_em_filho([] { return 0; });
        const auto m = comando_em_filho(driver, c.motivo);
        EXPECT_EQ(m.codigo, 0) << c.nome << " (-1: o processo morreu)";
        const long long usado = m.pico - base.pico;
        if (!teste::sob_sanitizador()) {
            EXPECT_LT(usado, 300 * MB) << c.nome << ": " << usado / MB << " MB";
        }
        std::cout << c.nome << ": resultado " << m.codigo << ", " << usado / MB << " MB além da base\n";
    }
}

TEST(RespostasDriver, ALargePageSourceWithinTheLimitIsRead) {
    const std::string fonte = "<html>" + std::string(static_cast<std::size_t>(60 * MB), 'a') + "</html>";
    DriverHostil driver([&] { return json_de(R"({"value":")" + fonte + "\"}"); });
    const auto base = teste::medir_em_filho([] { return 0; });
    const auto m = teste::medir_em_filho([&] {
        auto n = driver.navegador();
        return n->sessao().codigo_fonte() == fonte ? 0 : 1;
    });
    EXPECT_EQ(m.codigo, 0);
    std::cout << "fonte de 60 MB: " << (m.pico - base.pico) / MB << " MB além da base\n";
}

// A 50 MB error message reaches the log and the boxes as one short line.
TEST(RespostasDriver, AHugeErrorMessageIsCutToAReadableLine) {
    const std::string mensagem = std::string(static_cast<std::size_t>(50 * MB), 'm') + "\nstacktrace";
    DriverHostil driver([&] {
        return json_de(json{{"value", {{"error", "no such element"}, {"message", mensagem}}}}.dump(), 404);
    });
    auto n = driver.navegador();
    try {
        (void)n->sessao().encontrar(Localizador::Css, "#x");
        FAIL() << "o erro do driver não chegou";
    } catch (const ErroWebDriver& e) {
        const std::string texto = e.what();
        EXPECT_EQ(e.codigo(), "no such element");
        EXPECT_LE(texto.size(), 400u);
        // The reason in Portuguese, then the driver's own words, cut.
        EXPECT_EQ(texto.rfind("o elemento não foi encontrado na página (no such element: mmm", 0), 0u)
            << texto.substr(0, 80);
        EXPECT_EQ(texto.substr(texto.size() - 4), "…)");
    }
}

// A driver that stops in the middle of an answer: the call fails after the step's own limit
// (the run's explicit wait, here 1 s), not after the page-load limit of 300 s.
TEST(RespostasDriver, ADriverThatStopsMidAnswerFailsWithinTheStepsLimit) {
    DriverHostil driver([] {
        RespostaHttp a = json_de(R"({"value":)");
        a.pendurar = true;
        return a;
    });
    auto n = driver.navegador(1000ms);
    const auto inicio = std::chrono::steady_clock::now();
    std::string erro;
    try {
        n->sessao().abrir("http://127.0.0.1:9/");
    } catch (const ErroWebDriver& e) {
        erro = e.what();
    }
    const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_NE(erro.find("parou no meio"), std::string::npos) << erro;
    EXPECT_LT(segundos, 30.0);
    std::cout << "resposta parada: falhou em " << segundos << " s\n";
}

}  // namespace
}  // namespace arbenta::robots
